/*
 * Turns what the embedded page and the user do into decisions that the window carries out; nothing
 * here navigates, uploads or shows a box. Every address goes through DecideSupportNavigation, and
 * the session then adjusts the answer for frames and new windows. An upload runs through
 * OnFilePicked, OnUploadBegin and OnUploadEnd in that order, tied together by fUploadFileName: the
 * first sets it, the second reads it, the third clears it. Begin and end steps that arrive while
 * it is empty yield an empty step.
 */
#include "online/SupportSession.h"

#include <cstdio>

#include "online/ServiceUrls.h"
#include "shell/FileSystemPort.h"
#include "shell/Language.h"
#include "shell/Text.h"

namespace hw {
namespace {

// Everything but plain letters, digits and a few marks becomes \uXXXX: no
// quote, backslash, line break or "</script>" survives into the source.
std::wstring ScriptString(std::wstring_view text) {
  std::wstring out = L"'";
  for (wchar_t c : text) {
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L' ' ||
        c == L'.' || c == L'_' || c == L'-' || c == L'%') {
      out += c;
      continue;
    }
    const auto emit = [&out](unsigned unit) {
      wchar_t buf[8];
      std::swprintf(buf, 8, L"\\u%04X", unit & 0xFFFF);
      out += buf;
    };
    const auto code = static_cast<unsigned long>(c);
    if (code > 0xFFFF) {   // a code point beyond 16 bits (wide characters of 32 bits)
      emit(0xD800 + ((code - 0x10000) >> 10));
      emit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      emit(static_cast<unsigned>(code));
    }
  }
  return out + L"'";
}

// Keeps the dot: "a.tar.gz" gives ".gz", a name without a dot gives nothing. Pass a bare name, or
// a dot in a folder could match.
std::wstring Extension(const std::wstring& name) {
  const std::size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

}  // namespace

std::wstring ScriptCall(std::wstring_view function, const std::vector<std::wstring>& args) {
  std::wstring out(function);
  out += L'(';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += L',';
    out += ScriptString(args[i]);
  }
  return out + L");";
}

std::wstring TSupportSession::FirstPage(const std::vector<int>& unread) const {
  const std::wstring page = FirstSupportPage(unread);
  // The start page takes the same route as a navigation, because a Reopen decision carries the
  // address with the identity appended.
  const TSupportNavDecision d = DecideSupportNavigation(page, fIdentity);
  return d.action == TSupportNav::Reopen ? d.url : page;
}

TSupportNavDecision TSupportSession::OnBeforeNavigate(std::wstring_view url, bool topLevel) const {
  TSupportNavDecision d = DecideSupportNavigation(url, fIdentity);
  if (!topLevel && d.action == TSupportNav::OpenOutside) d = {TSupportNav::Block, {}};
  return d;
}

TSupportNavDecision TSupportSession::OnNewWindow(std::wstring_view url) const {
  TSupportNavDecision d = DecideSupportNavigation(url, fIdentity);
  switch (d.action) {
    case TSupportNav::Pass: return {TSupportNav::Reopen, std::wstring(url)};   // here, not in a new window
    case TSupportNav::Reopen:
    case TSupportNav::OpenOutside: return d;
    default: return {TSupportNav::Block, {}};   // the page's commands come only by navigation
  }
}

std::optional<TUploadStep> TSupportSession::OnFilePicked(const std::wstring& path) {
  // A cancelled dialog gives an empty path and so an empty step, not none, which would tell the
  // caller to start.
  if (Uploading() || path.empty()) return TUploadStep{};
  const std::int64_t size = FileSystem().FileSize(path);
  if (size < 0) return TUploadStep{{}, path + L" " + Translate(kUploadUnreadable)};
  // The negative size must be handled first, or the cast would turn it into a huge number. Exactly
  // 5242880 bytes still passes.
  if (static_cast<std::uint64_t>(size) > kMaxUploadBytes) return TUploadStep{{}, Translate(kUploadTooLarge)};
  fUploadFileName = path;
  return std::nullopt;
}

TUploadStep TSupportSession::OnUploadBegin() const {
  if (!Uploading()) return {};
  // The page learns the file's name, never the folder it lies in.
  const std::wstring name = ExtractFileName(fUploadFileName);
  return {ScriptCall(L"uploadBegain", {name, Extension(name)}), {}};
}

TUploadStep TSupportSession::OnUploadEnd(const TUploadResult& result) {
  if (!Uploading()) return {};
  const std::wstring path = fUploadFileName;
  // Cleared before the outcome is looked at, so a failed upload also frees the session for the
  // next one; the path is copied first for the messages.
  fUploadFileName.clear();
  switch (result.outcome) {
    case TUploadOutcome::TooLarge: return {{}, Translate(kUploadTooLarge)};
    case TUploadOutcome::Unreadable: return {{}, path + L" " + Translate(kUploadUnreadable)};
    case TUploadOutcome::Posted: break;
  }
  return {ScriptCall(L"uploadCallback", {ExtractFileName(path), Widen(UploadCallbackText(result.answer))}), {}};
}

}  // namespace hw
