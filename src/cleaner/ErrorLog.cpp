/*
 * Formats a failure as a text record and appends it in the encoding the log file already has. The
 * first Append reads the existing file to settle that encoding and whether its last line is still
 * open; later calls on the same object reuse both answers. AppendErrorRecord builds a fresh
 * TErrorLog, so it reads the file anew on each call.
 */
#include "cleaner/ErrorLog.h"

#include "shell/FileSystemPort.h"
#include "shell/SystemPort.h"

namespace hw {

std::wstring ErrorRecordText(std::wstring_view failedPath, std::wstring_view reason, const TStampParts& when) {
  std::wstring s;
  s += L"Time: " + FormatLogTime(when) + L" Problems:\r\n";
  s += std::wstring(71, L'=') + L"\r\n";
  s += L"Key: " + std::wstring(failedPath) + L"\r\n";
  s += L"Reason: " + std::wstring(reason) + L"\r\n";
  s += std::wstring(71, L'-') + L"\r\n";
  return s;
}

bool TErrorLog::Append(std::wstring_view failedPath, std::wstring_view reason, std::int32_t /*errorCode*/,
                       const TStampParts& when) {
  FileSystemPort& fs = FileSystem();
  if (!fProbed) {
    Bytes old;
    if (fs.Exists(fFile) && fs.ReadFile(fFile, old)) {
      if (old.size() >= 2 && old[0] == 0xFF && old[1] == 0xFE) {
        fEncoding = TextEncoding::Utf16Le;
        // A line feed in UTF-16 LE is the byte pair 0A 00, so the last two bytes are tested: FF FE
        // 41 00 needs a break, a bare FF FE does not.
        fNeedsBreak = old.size() > 2 && !(old.size() >= 4 && old[old.size() - 2] == L'\n' && old.back() == 0);
      } else {
        if (old.size() >= 3 && old[0] == 0xEF && old[1] == 0xBB && old[2] == 0xBF) fEncoding = TextEncoding::Utf8Bom;
        const std::size_t body = fEncoding == TextEncoding::Utf8Bom ? 3 : 0;
        fNeedsBreak = old.size() > body && old.back() != '\n';
      }
    }
    fProbed = true;
  }
  std::wstring text = ErrorRecordText(failedPath, reason, when);
  if (fNeedsBreak) text.insert(0, L"\r\n");
  Bytes bytes;
  switch (fEncoding) {
    case TextEncoding::Utf16Le: bytes = ToUtf16Le(text); break;
    case TextEncoding::Utf8Bom:
    case TextEncoding::Utf8: {
      const std::string u = ToUtf8(text);
      bytes.assign(u.begin(), u.end());
      break;
    }
    case TextEncoding::Ansi: bytes = EncodeSystemAnsi(text); break;
  }
  if (!fs.WriteFile(fFile, bytes, true)) return false;
  // Cleared only once the write succeeded, so after a failure the next record still brings the
  // break.
  fNeedsBreak = false;
  return true;
}

bool AppendErrorRecord(std::wstring_view logFile, std::wstring_view failedPath, std::wstring_view reason,
                       std::int32_t errorCode, const TStampParts& when) {
  TErrorLog log{std::wstring(logFile)};
  return log.Append(failedPath, reason, errorCode, when);
}

}  // namespace hw
