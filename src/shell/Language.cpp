/*
 * Finds the program's texts and font settings in INI files, and chooses which language file is
 * active. LoadLanguage resolves a name to a file, makes it active in the shared TLanguageFiles
 * object and copies the outcome into the configuration. Lookups then go from the active file to
 * the English one beside it and last to the caller's default. Loaded files are immutable and held
 * by shared pointers, so a lookup can finish with the old file while another becomes active. One
 * lock guards the paths, the pointers and the flags that say whether a load was tried.
 */
#include "shell/Language.h"

#include <cstdio>
#include <mutex>

#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {

struct CharsetName {
  const wchar_t* name;
  int value;
};

// Two spellings share the value 129, so a value cannot be turned back into a single name.
constexpr CharsetName kCharsets[] = {
    {L"ANSI_CHARSET", 0},         {L"DEFAULT_CHARSET", 1},      {L"SYMBOL_CHARSET", 2},
    {L"MAC_CHARSET", 77},         {L"SHIFTJIS_CHARSET", 128},   {L"HANGEUL_CHARSET", 129},
    {L"HANGUL_CHARSET", 129},     {L"JOHAB_CHARSET", 130},      {L"GB2312_CHARSET", 134},
    {L"CHINESEBIG5_CHARSET", 136}, {L"GREEK_CHARSET", 161},     {L"TURKISH_CHARSET", 162},
    {L"VIETNAMESE_CHARSET", 163}, {L"HEBREW_CHARSET", 177},     {L"ARABIC_CHARSET", 178},
    {L"BALTIC_CHARSET", 186},     {L"RUSSIAN_CHARSET", 204},    {L"THAI_CHARSET", 222},
    {L"EASTEUROPE_CHARSET", 238}, {L"OEM_CHARSET", 255},
};

// An empty value counts as missing at both steps, so a blank entry in "Lang" does not hide the one
// in "Translation".
std::wstring FontSetting(const TMemIniFile& ini, std::wstring_view key, std::wstring_view def) {
  std::wstring v = ini.ReadString(L"Lang", key, L"");
  if (v.empty()) v = ini.ReadString(L"Translation", key, L"");
  return v.empty() ? std::wstring(def) : v;
}

}  // namespace

// --- Loaded files -------------------------------------------------------

std::shared_ptr<const TMemIniFile> LoadLanguageFile(std::wstring_view path) {
  if (path.empty() || !FileSystem().Exists(path)) return nullptr;
  auto ini = std::make_shared<TMemIniFile>();
  ini->LoadFromFile(path);   // unreadable: an empty file, every key falls back
  return ini;
}

bool IsRightToLeftFile(std::wstring_view path) {
  const auto ini = LoadLanguageFile(path);
  return ini && IEquals(ini->ReadString(L"Translation", L"ReadHabit", L"left-to-right"), L"right-to-left");
}

void TLanguageFiles::SetActiveFile(std::wstring_view path) {
  // Loaded before the lock is taken, so lookups on other threads do not wait for the disk.
  auto loaded = LoadLanguageFile(path);
  std::unique_lock l(fLock);
  fActivePath = path;
  fActive = std::move(loaded);
  // Set even when the load gave null; otherwise each lookup would try the missing file again.
  fActiveTried = true;
}

std::wstring TLanguageFiles::ActiveFile() const {
  std::shared_lock l(fLock);
  return fActivePath;
}

void TLanguageFiles::Reset() {
  std::unique_lock l(fLock);
  fActivePath.clear();
  fActive.reset();
  fActiveTried = false;
  fEnglishPath.clear();
  fEnglish.reset();
  fEnglishTried = false;
}

std::shared_ptr<const TMemIniFile> TLanguageFiles::Active() const {
  {
    std::shared_lock l(fLock);
    // A null result is a valid answer here: it means the load was tried and there is no file.
    if (fActiveTried) return fActive;
  }
  std::unique_lock l(fLock);
  // Tested again because another thread may have done the load between the two locks. The flag is
  // false only while the path is empty, so this step just records that nothing is active.
  if (!fActiveTried) {
    fActive = LoadLanguageFile(fActivePath);
    fActiveTried = true;
  }
  return fActive;
}

std::shared_ptr<const TMemIniFile> TLanguageFiles::English() const {
  {
    std::shared_lock l(fLock);
    // The path is compared too, since a newly active file in another folder has a different
    // English file beside it.
    if (fEnglishTried && fEnglishPath == ExtractFilePath(fActivePath) + kEnglishFile) return fEnglish;
  }
  std::unique_lock l(fLock);
  // For an active "C:\App\Languages\German.ini" this is "C:\App\Languages\English.ini". With no
  // active file the path is empty and the load below gives null.
  const std::wstring path = fActivePath.empty() ? std::wstring() : ExtractFilePath(fActivePath) + kEnglishFile;
  if (!fEnglishTried || fEnglishPath != path) {
    // The English file is kept for the rest of the run once loaded.
    fEnglish = (IEquals(path, fActivePath) && fActive) ? fActive : LoadLanguageFile(path);
    // Remembered together with the file, even when that is null, so the next call can tell whether
    // the result still fits the active folder.
    fEnglishPath = path;
    fEnglishTried = true;
  }
  return fEnglish;
}

std::wstring TLanguageFiles::Lookup(std::wstring_view section, std::wstring_view key, std::wstring_view def) const {
  if (const auto active = Active()) {
    std::wstring v = active->ReadString(section, key, L"");
    if (!v.empty()) return v;
  }
  if (const auto english = English()) {
    std::wstring v = english->ReadString(section, key, L"");
    if (!v.empty()) return v;
  }
  return std::wstring(def);
}

bool TLanguageFiles::IsRightToLeft() const {
  const auto ini = Active();
  return ini && IEquals(ini->ReadString(L"Translation", L"ReadHabit", L"left-to-right"), L"right-to-left");
}

int TLanguageFiles::FontCharset() const {
  const auto ini = Active();
  if (!ini) return kDefaultCharset;
  const int cs = CharsetFromName(ini->ReadString(L"Translation", L"DefaultCharSet", L"ANSI_CHARSET"));
  // An unknown name comes back as -1, which must not reach the font code as a character set.
  return cs < 0 ? kAnsiCharset : cs;
}

std::wstring TLanguageFiles::FontFace() const {
  const auto ini = Active();
  return ini ? FontSetting(*ini, L"DefaultFont", L"Tahoma") : L"Tahoma";
}

int TLanguageFiles::FontSize() const {
  const auto ini = Active();
  if (!ini) return 8;
  std::int64_t n = 0;
  // Accepts 1 to 999. Text that is no number, 0, a negative size or 1000 gives 8.
  return TryParseInteger(FontSetting(*ini, L"DefaultFontSize", L"8"), n) && n > 0 && n < 1000 ? static_cast<int>(n) : 8;
}

TLanguageFiles& Languages() {
  static TLanguageFiles files;
  return files;
}

std::wstring Translate(std::wstring_view section, std::wstring_view key, std::wstring_view def) {
  return Languages().Lookup(section, key, def);
}

// --- Formatting -----------------------------------------------------------

bool FormatPlaceholders(std::wstring_view pattern, const std::vector<std::wstring>& args, std::wstring& out) {
  // Built apart from `out`, so a failure halfway leaves the caller's text as it was.
  std::wstring result;
  std::size_t used = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != L'%') {
      result += pattern[i];
      continue;
    }
    // A single percent sign at the very end has no letter after it and fails the whole pattern.
    if (i + 1 >= pattern.size()) return false;
    const wchar_t spec = pattern[++i];
    if (spec == L'%') {
      result += L'%';
    } else if (spec == L's' || spec == L'd') {
      if (used >= args.size()) return false;
      // Both placeholders insert the argument as it is, and inserted text is not scanned again:
      // "%s of %d" with "50%" and "10" gives "50% of 10".
      result += args[used++];
    } else {
      return false;
    }
  }
  // Left-over arguments fail as well, which is how a translation that lost a placeholder is
  // noticed.
  if (used != args.size()) return false;
  out = std::move(result);
  return true;
}

std::wstring TranslateFormat(const TText& t, const std::vector<std::wstring>& args) {
  std::wstring out;
  if (FormatPlaceholders(Translate(t), args, out)) return out;
  if (FormatPlaceholders(t.English, args, out)) return out;
  // Last resort: the English text with its placeholders still in it.
  return std::wstring(t.English);
}

// --- Character sets ---------------------------------------------------------

int CharsetFromName(std::wstring_view name) {
  const std::wstring n = Trim(name);
  for (const auto& c : kCharsets)
    if (IEquals(c.name, n)) return c.value;
  return -1;
}

// --- Language list and default language ---------------------------------------

std::vector<TLanguageEntry> ListLanguages(std::wstring_view programPath) {
  // The parts are simply joined, so programPath must end with a separator.
  const std::wstring folder = std::wstring(programPath) + kLanguageFolder;
  std::vector<TLanguageEntry> out;
  for (const FileEntry& f : FileSystem().List(folder, L"*.ini")) {
    if (f.isDirectory) continue;
    TLanguageEntry e;
    // Drops the four characters of ".ini": "German.ini" gives "German".
    e.BaseName = f.name.substr(0, f.name.size() - 4);
    const auto ini = LoadLanguageFile(folder + f.name);
    e.NativeName = ini ? ini->ReadString(L"Lang", L"NativeLanguage", L"") : L"";
    if (e.NativeName.empty()) e.NativeName = e.BaseName;
    out.push_back(std::move(e));
  }
  return out;
}

std::wstring LanguageLine(const TLanguageEntry& e) { return e.NativeName + L"=" + e.BaseName; }

std::wstring LanguageIdText(std::uint16_t id) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(id));
  return Widen(buf);
}

std::wstring DefaultLanguage(const std::vector<TLanguageEntry>& list, std::wstring_view programPath,
                             std::uint16_t uiLanguage) {
  // Compared as text, so a file must write all four digits: for 0x0804, "0409|0804" matches but
  // "804" does not. Upper-casing the file's codes lets "040c" match "040C".
  const std::wstring id = LanguageIdText(uiLanguage);
  const std::wstring folder = std::wstring(programPath) + kLanguageFolder;
  for (const auto& e : list) {
    const auto ini = LoadLanguageFile(folder + e.BaseName + L".ini");
    if (!ini) continue;
    for (const auto& part : Split(ToUpper(ini->ReadString(L"Translation", L"LangCode", L"")), L'|'))
      if (Trim(part) == id) return e.BaseName;
  }
  return L"English";
}

std::wstring DefaultLanguage(std::wstring_view programPath) {
  return DefaultLanguage(ListLanguages(programPath), programPath, System().UserUiLanguage());
}

bool IsPlainLanguageName(std::wstring_view name) {
  return !name.empty() && name.find_first_of(L"\\/:") == std::wstring_view::npos &&
         name.find(L"..") == std::wstring_view::npos;
}

void LoadLanguage(TConfig& config, std::wstring_view name) {
  // The name comes from the configuration file: anything but a plain file
  // name could point the program at a file outside its language folder.
  std::wstring lang = IsPlainLanguageName(name) ? std::wstring(name) : DefaultLanguage(config.Path);
  std::wstring file = config.Path + kLanguageFolder + lang + L".ini";
  // Also catches a default language whose file is absent. If the English file is missing too,
  // nothing is loaded and callers' defaults are shown.
  if (!FileSystem().Exists(file)) {
    file = config.Path + kLanguageFolder + kEnglishFile;
    lang = L"English";
  }
  // Stores the name really used, which may differ from the one asked for.
  config.Lang = lang;
  config.LanguageFile = file;
  Languages().SetActiveFile(file);
  // Must follow SetActiveFile, because the reading direction is taken from the active file.
  config.IsRTL = Languages().IsRightToLeft();
}

}  // namespace hw
