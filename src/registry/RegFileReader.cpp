/*
 * Turns the text of a registration file into a list of operations and carries them out through a
 * RegistryPort. The bytes are decoded, split into lines and read from top to bottom by Parser,
 * which remembers the current key so that a value line knows where it belongs. A bad line adds a
 * numbered error and reading goes on, so an import applies whatever parsed, in file order, with
 * nothing rolled back. Without a recognised header nothing is applied.
 */
#include "registry/RegFileReader.h"

#include <algorithm>

#include "registry/RegPaths.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemPort.h"
#include "shell/SystemMessage.h"
#include "shell/Text.h"

namespace hw {
namespace {

constexpr std::wstring_view kHeader5 = L"Windows Registry Editor Version 5.00";
constexpr std::wstring_view kHeader4 = L"REGEDIT4";

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view TrimBlanks(std::wstring_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == L'\r')) s.remove_suffix(1);
  return s;
}

// Splits at CR LF, LF or CR, keeping each line's 1-based number.
std::vector<std::wstring_view> SplitLines(std::wstring_view text) {
  std::vector<std::wstring_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\n' || text[i] == L'\r') {
      lines.push_back(text.substr(start, i - start));
      // CR LF counts as one break; taken as two, it would add an empty line and push the later
      // line numbers up by one.
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool ParseRoot(std::wstring_view name, RegHandle& root) {
  struct R { const wchar_t* a; const wchar_t* b; RegHandle h; };
  static const R kRoots[] = {
      {L"HKEY_LOCAL_MACHINE", L"HKLM", HKEY_LOCAL_MACHINE_}, {L"HKEY_CURRENT_USER", L"HKCU", HKEY_CURRENT_USER_},
      {L"HKEY_CLASSES_ROOT", L"HKCR", HKEY_CLASSES_ROOT_},   {L"HKEY_USERS", L"HKU", HKEY_USERS_},
      {L"HKEY_CURRENT_CONFIG", L"HKCC", HKEY_CURRENT_CONFIG_}, {L"HKEY_DYN_DATA", nullptr, HKEY_DYN_DATA_}};
  for (const auto& r : kRoots)
    if (IEquals(name, r.a) || (r.b && IEquals(name, r.b))) { root = r.h; return true; }
  return false;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(std::wstring_view s, std::size_t& pos, std::wstring& out, std::wstring& error) {
  out.clear();
  ++pos;
  while (pos < s.size()) {
    const wchar_t c = s[pos];
    if (c == L'\0') { error = L"NUL character inside a quoted text"; return false; }
    if (c == L'"') { ++pos; return true; }
    // The system editor refuses "\0" rather than store a backslash and a zero.
    if (c == L'\\' && pos + 1 < s.size() && s[pos + 1] == L'0') { error = L"invalid escape \"\\0\""; return false; }
    // Only these two escapes are undone; a backslash before another character is kept as text, so
    // C:\new stays as written. Both characters are taken at once, so the second of a doubled
    // backslash cannot start an escape: \\0 reads as a backslash and a zero, not as the refused
    // \0.
    if (c == L'\\' && pos + 1 < s.size() && (s[pos + 1] == L'\\' || s[pos + 1] == L'"')) {
      out.push_back(s[pos + 1]);
      pos += 2;
      continue;
    }
    out.push_back(c);
    ++pos;
  }
  error = L"missing closing quote";
  return false;
}

// Appends the comma-separated bytes of one line's worth of hex data.
bool AppendHexBytes(std::wstring_view s, std::vector<std::uint8_t>& out, std::wstring& error) {
  std::size_t i = 0;
  while (true) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    // The end of the text is tested before a byte is asked for, so an empty piece or a trailing
    // comma is accepted: "0a,ff," gives two bytes, while "0a,,ff" fails at the second comma for
    // want of digits.
    if (i >= s.size()) return true;
    int digits = 0, value = 0;
    while (i < s.size() && HexDigit(s[i]) >= 0 && digits < 3) { value = value * 16 + HexDigit(s[i]); ++i; ++digits; }
    if (digits == 0 || digits > 2) { error = L"invalid hexadecimal data"; return false; }
    out.push_back(static_cast<std::uint8_t>(value));
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i >= s.size()) return true;
    if (s[i] != L',') { error = L"invalid hexadecimal data"; return false; }
    ++i;
  }
}

// Cuts at the first semicolon with no regard for quotes, so it suits hex data and the lone "-" but
// not quoted text, where ParseValue looks for a comment after the closing quote.
std::wstring_view CutComment(std::wstring_view s) {
  const std::size_t sc = s.find(L';');
  return TrimBlanks(sc == std::wstring_view::npos ? s : s.substr(0, sc));
}

bool IsStringType(std::uint32_t type) {
  return type == regtype::Sz || type == regtype::ExpandSz || type == regtype::MultiSz;
}

// The system editor stores string data with a terminating NUL when the
// file's bytes lack one. Data of an odd size holds no whole last character
// to terminate and is kept byte for byte.
void TerminateString(std::vector<std::uint8_t>& bytes) {
  const std::size_t n = bytes.size();
  // Empty data gets a terminator as well: no bytes become 00 00, and 41 00 becomes 41 00 00 00.
  // Data already ending in a zero pair is left alone, so multi-string data gains at most one NUL
  // here.
  if (n % 2 != 0 || (n >= 2 && bytes[n - 2] == 0 && bytes[n - 1] == 0)) return;
  bytes.push_back(0);
  bytes.push_back(0);
}

// ANSI string data of a REGEDIT4 file becomes UTF-16 as the editor stores
// it: through the system's ANSI code page, as the editor reads it.
std::vector<std::uint8_t> AnsiToWideData(const std::vector<std::uint8_t>& bytes) {
  const std::string s(bytes.begin(), bytes.end());
  return ToUtf16Le(System().FromAnsiCodePage(s), false);
}

// Good for one Run, which moves the result out. fLines holds views into the caller's text, so that
// text must stay alive until Run returns.
class Parser {
 public:
  explicit Parser(std::wstring_view text) : fLines(SplitLines(text)) {}

  RegFileParse Run() {
    std::size_t i = 0;
    while (i < fLines.size() && TrimBlanks(fLines[i]).empty()) ++i;
    if (i >= fLines.size()) return Fail(0, L"empty file: no registration-file header");
    const std::wstring_view head = TrimBlanks(fLines[i]);
    // The header must match exactly, letter case included, with only blanks around it. It also
    // decides how string data given as hex is read further down: as UTF-16 or as ANSI.
    if (head == kHeader5) fOut.unicode = true;
    else if (head == kHeader4) fOut.unicode = false;
    else return Fail(i + 1, L"not a registration file: the first line must be \"" + std::wstring(kHeader5) + L"\" or \"REGEDIT4\"");
    fOut.headerOk = true;
    // ParseLine hands back the last line it used, so the increment moves past a value's
    // continuation lines.
    for (++i; i < fLines.size(); ++i) i = ParseLine(i);
    return std::move(fOut);
  }

 private:
  RegFileParse Fail(std::size_t line, std::wstring msg) {
    fOut.errors.push_back({line, std::move(msg)});
    return std::move(fOut);
  }
  void Error(std::size_t line, std::wstring msg) { fOut.errors.push_back({line, std::move(msg)}); }

  // Returns the index of the last line consumed.
  std::size_t ParseLine(std::size_t i) {
    std::wstring_view line = TrimBlanks(fLines[i]);
    if (line.empty() || line.front() == L';' || line.front() == L'#') return i;
    if (line.front() == L'[') { ParseKey(i, line); return i; }
    if (line.front() == L'@' || line.front() == L'"') return ParseValue(i);
    Error(i + 1, L"unrecognised line");
    return i;
  }

  void ParseKey(std::size_t i, std::wstring_view line) {
    // Cleared first, so after a bad or deleting key line the values that follow are refused
    // instead of landing in the previous key.
    fKeyValid = false;
    // The last bracket closes the key, so a name may hold brackets itself: [HKCU\a]b] gives the
    // sub-key a]b. Whatever follows that bracket is ignored.
    const std::size_t close = line.rfind(L']');
    if (close == std::wstring_view::npos || close == 0) { Error(i + 1, L"key line without closing bracket"); return; }
    std::wstring_view name = line.substr(1, close - 1);
    bool remove = false;
    if (!name.empty() && name.front() == L'-') { remove = true; name.remove_prefix(1); }
    const std::size_t slash = name.find(L'\\');
    RegHandle root = 0;
    if (!ParseRoot(name.substr(0, slash), root)) { Error(i + 1, L"unknown root key in \"" + std::wstring(name) + L"\""); return; }
    std::wstring path = slash == std::wstring_view::npos ? L"" : std::wstring(name.substr(slash + 1));
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    if (path.find(L'\0') != std::wstring::npos) { Error(i + 1, L"NUL character in a key name"); return; }
    RegFileOp op;
    op.line = i + 1;
    op.root = root;
    op.key = path;
    if (remove) {
      // Tested after a trailing backslash is dropped, so [-HKCU\] is refused as well as [-HKCU].
      if (path.empty()) { Error(i + 1, L"a root key cannot be deleted"); return; }
      op.kind = RegFileOp::DeleteKey;
      fOut.ops.push_back(std::move(op));
      return;
    }
    op.kind = RegFileOp::CreateKey;
    fOut.ops.push_back(op);
    fKeyValid = true;
    fRoot = root;
    fKey = std::move(path);
  }

  // Reads the name, the equals sign and then the data, whose form is chosen by how it starts. The
  // returned index lies beyond `first` only for hex data that continues. A failure records one
  // error and adds no operation.
  std::size_t ParseValue(std::size_t first) {
    std::wstring_view line = TrimBlanks(fLines[first]);
    std::size_t pos = 0;
    std::wstring name, error;
    if (line.front() == L'@') {
      pos = 1;
    } else if (!ReadQuoted(line, pos, name, error)) {
      Error(first + 1, L"value name: " + error);
      return first;
    }
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos >= line.size() || line[pos] != L'=') { Error(first + 1, L"missing \"=\" after the value name"); return first; }
    ++pos;
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    std::wstring_view data = line.substr(pos);

    RegFileOp op;
    op.line = first + 1;
    op.name = std::move(name);
    std::size_t last = first;

    // A quoted "-" keeps its quotes here, so it still reads as a string further down.
    if (CutComment(data) == L"-") {
      op.kind = RegFileOp::DeleteValue;
    } else if (!data.empty() && data.front() == L'"') {
      std::size_t p = 0;
      std::wstring text;
      if (!ReadQuoted(data, p, text, error)) { Error(first + 1, L"string data: " + error); return first; }
      std::wstring_view rest = TrimBlanks(data.substr(p));
      if (!rest.empty() && rest.front() != L';') { Error(first + 1, L"unexpected text after the closing quote"); return first; }
      op.kind = RegFileOp::SetValue;
      op.type = regtype::Sz;
      op.data = ToUtf16Le(text, true);
    } else if (IStartsWith(data, L"dword:")) {
      std::wstring_view digits = TrimBlanks(data.substr(6));
      if (const std::size_t sc = digits.find(L';'); sc != std::wstring_view::npos) digits = TrimBlanks(digits.substr(0, sc));
      if (digits.empty() || digits.size() > 8) { Error(first + 1, L"dword data must have 1 to 8 hexadecimal digits"); return first; }
      // The digits form one number, stored low byte first: dword:1f4 gives 500 and the bytes F4 01
      // 00 00. The limit of eight digits keeps v within 32 bits.
      std::uint32_t v = 0;
      for (wchar_t c : digits) {
        const int d = HexDigit(c);
        if (d < 0) { Error(first + 1, L"invalid dword data"); return first; }
        v = v * 16 + static_cast<std::uint32_t>(d);
      }
      op.kind = RegFileOp::SetValue;
      op.type = regtype::Dword;
      op.data = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                 static_cast<std::uint8_t>(v >> 24)};
    } else if (IStartsWith(data, L"hex")) {
      std::size_t p = 3;
      std::uint32_t type = regtype::Binary;
      if (p < data.size() && data[p] == L'(') {
        const std::size_t close = data.find(L')', p);
        // The type in brackets is hexadecimal too: hex(7) is type 7 and hex(b) is type 11. Eight
        // digits at most keep it within 32 bits, and empty brackets are refused.
        if (close == std::wstring_view::npos || close == p + 1 || close - p - 1 > 8) { Error(first + 1, L"invalid hex(type) prefix"); return first; }
        type = 0;
        for (std::size_t k = p + 1; k < close; ++k) {
          const int d = HexDigit(data[k]);
          if (d < 0) { Error(first + 1, L"invalid hex(type) prefix"); return first; }
          type = type * 16 + static_cast<std::uint32_t>(d);
        }
        p = close + 1;
      }
      if (p >= data.size() || data[p] != L':') { Error(first + 1, L"missing \":\" after hex"); return first; }
      std::vector<std::uint8_t> bytes;
      // On failure `last` may already be past `first`; returning it keeps used continuation lines
      // from being read again as lines of their own. The error names the line where the value
      // began.
      if (!ReadHexData(first, data.substr(p + 1), bytes, last, error)) { Error(first + 1, error); return last; }
      // Widening comes before termination because TerminateString counts in 16-bit characters: the
      // three ANSI bytes 61 62 63 would pass for data of an odd size and be left without a NUL.
      if (!fOut.unicode && IsStringType(type)) bytes = AnsiToWideData(bytes);
      if (IsStringType(type)) TerminateString(bytes);
      op.kind = RegFileOp::SetValue;
      op.type = type;
      op.data = std::move(bytes);
    } else {
      Error(first + 1, L"unrecognised value data");
      return first;
    }
    // Checked only now so that a value without a key still takes its continuation lines with it;
    // refused earlier, those lines would be reported as unrecognised too.
    if (!fKeyValid) { Error(first + 1, L"value outside a valid key"); return last; }
    op.root = fRoot;
    op.key = fKey;
    fOut.ops.push_back(std::move(op));
    return last;
  }

  // Hex data from the first line on, with its continuation lines. Bytes are
  // appended line by line (no joined copy), so long values parse in linear
  // time. A line goes on when it ends in "\" after a comma (a comment may
  // follow the "\"); blank and comment lines inside are skipped; the end
  // of the file ends the value with what came before. A value broken in
  // any other way is dropped, and a following line that is not hex data is
  // left to be read as a line of its own. `last` is the last line used.
  bool ReadHexData(std::size_t first, std::wstring_view text, std::vector<std::uint8_t>& bytes, std::size_t& last,
                   std::wstring& error) {
    last = first;
    std::wstring_view seg = CutComment(text);
    for (;;) {
      const bool goesOn = !seg.empty() && seg.back() == L'\\';
      if (goesOn) {
        // The "\" goes but the comma stays, and AppendHexBytes accepts it: "0a,ff,\" becomes
        // "0a,ff," and yields two bytes.
        seg = TrimBlanks(seg.substr(0, seg.size() - 1));
        if (seg.empty() || seg.back() != L',') {
          error = L"a line of hexadecimal data goes on without a comma before the \"\\\"";
          return false;
        }
      }
      if (!AppendHexBytes(seg, bytes, error)) return false;
      if (!goesOn) return true;
      std::size_t next = last + 1;
      while (next < fLines.size()) {
        const std::wstring_view t = TrimBlanks(fLines[next]);
        if (!t.empty() && t.front() != L';') break;
        ++next;
      }
      if (next >= fLines.size()) return true;
      const std::wstring_view t = TrimBlanks(fLines[next]);
      if (t.front() == L',' || t == L"\\") {
        last = next;
        error = t.front() == L',' ? L"a continuation line starts with a comma" : L"a continuation line holds only \"\\\"";
        return false;
      }
      // Here `last` stays put, so a key line or a new value that follows a cut-off value is still
      // read normally.
      if (HexDigit(t.front()) < 0) {
        error = L"hexadecimal data goes on into a line that is not hexadecimal data";
        return false;
      }
      last = next;
      seg = CutComment(t);
    }
  }

  std::vector<std::wstring_view> fLines;
  RegFileParse fOut;
  // True only after a key line that creates a key; fRoot and fKey hold that key's place and must
  // not be used while this is false.
  bool fKeyValid = false;
  RegHandle fRoot = 0;
  std::wstring fKey;
};

}  // namespace

std::wstring RegImportResult::Describe() const {
  std::wstring s;
  for (const auto& e : errors) s += L"line " + std::to_wstring(e.line) + L": " + e.message + L"\n";
  return s;
}

RegFileParse ParseRegText(std::wstring_view text) {
  // A leading byte order mark would otherwise stick to the header and make its comparison fail.
  if (!text.empty() && text.front() == 0xFEFF) text.remove_prefix(1);
  return Parser(text).Run();
}

RegImportResult ImportRegText(RegistryPort& port, std::wstring_view text) {
  RegFileParse parse = ParseRegText(text);
  RegImportResult r;
  r.headerOk = parse.headerOk;
  r.unicode = parse.unicode;
  r.errors = std::move(parse.errors);
  if (!r.headerOk) return r;
  // Keys that could not be created take their values with them.
  std::size_t failedKeyLine = 0;
  for (const auto& op : parse.ops) {
    switch (op.kind) {
      case RegFileOp::CreateKey: {
        RegHandle h = 0;
        bool created = false;
        const RegStatus st = port.CreateKey(op.root, op.key, regaccess::AllAccess, h, &created);
        if (st != regstatus::Success) {
          failedKeyLine = op.line;
          r.errors.push_back({op.line, L"cannot create key: " + SystemMessage(st)});
        } else {
          failedKeyLine = 0;
          if (created) ++r.keysCreated;
          port.CloseKey(h);
        }
        break;
      }
      case RegFileOp::DeleteKey: {
        const RegStatus st = port.DeleteTree(op.root, op.key, 0);
        // A key that is already gone is the wanted result, so it is neither counted nor reported.
        // The same holds below for deleting a missing value.
        if (st == regstatus::Success) ++r.keysDeleted;
        else if (st != regstatus::FileNotFound) r.errors.push_back({op.line, L"cannot delete key: " + SystemMessage(st)});
        break;
      }
      case RegFileOp::SetValue:
      case RegFileOp::DeleteValue: {
        // Holds until the next key that can be created; a deletion in between does not clear it.
        // The values are passed over without errors of their own, since the key's error already
        // stands for them.
        if (failedKeyLine) break;
        RegHandle h = 0;
        RegStatus st = port.OpenKey(op.root, op.key, regaccess::AllAccess, h);
        if (st == regstatus::Success) {
          st = op.kind == RegFileOp::SetValue
                   ? port.SetValue(h, op.name, op.type, op.data.data(), static_cast<std::uint32_t>(op.data.size()))
                   : port.DeleteValue(h, op.name);
          port.CloseKey(h);
        }
        if (st == regstatus::Success) (op.kind == RegFileOp::SetValue ? r.valuesSet : r.valuesDeleted)++;
        else if (!(op.kind == RegFileOp::DeleteValue && st == regstatus::FileNotFound))
          r.errors.push_back({op.line, L"cannot write value: " + SystemMessage(st)});
        break;
      }
    }
  }
  return r;
}

// A file without a byte order mark that begins with REGEDIT4 is read through the system's ANSI
// code page; everything else goes to DecodeText. The size test must come before std::equal, which
// reads as many bytes as the header has.
std::wstring DecodeRegFile(const Bytes& fileBytes) {
  const bool bom = (fileBytes.size() >= 2 && fileBytes[0] == 0xFF && fileBytes[1] == 0xFE) ||
                   (fileBytes.size() >= 3 && fileBytes[0] == 0xEF && fileBytes[1] == 0xBB && fileBytes[2] == 0xBF);
  constexpr std::string_view kAnsiHeader = "REGEDIT4";
  if (!bom && fileBytes.size() >= kAnsiHeader.size() &&
      std::equal(kAnsiHeader.begin(), kAnsiHeader.end(), fileBytes.begin()))
    return System().FromAnsiCodePage(std::string_view(reinterpret_cast<const char*>(fileBytes.data()), fileBytes.size()));
  return DecodeText(fileBytes);
}

RegImportResult ImportRegBytes(RegistryPort& port, const Bytes& fileBytes) {
  // The decoded text is a temporary that lives until ImportRegText returns, long enough for the
  // parser's views into it.
  return ImportRegText(port, DecodeRegFile(fileBytes));
}

RegImportResult LoadRegFile(RegistryPort& port, std::wstring_view path) {
  Bytes bytes;
  std::uint32_t err = 0;
  if (!FileSystem().ReadFile(path, bytes, &err)) {
    RegImportResult r;
    r.errors.push_back({0, L"cannot read \"" + std::wstring(path) + L"\": " + SystemMessage(static_cast<std::int32_t>(err))});
    return r;
  }
  return ImportRegBytes(port, bytes);
}

}  // namespace hw
