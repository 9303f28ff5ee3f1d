#pragma once
// Language files: INI files in "Languages\" beside the program, one of them
// active. A text is looked up in the active file, then in "English.ini"
// beside it, then the caller's English default; an empty value counts as
// missing. Lookups may run on any thread (the scanner's worker asks for
// category captions and reasons); the active file is changed only on the
// window thread.
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/IniFile.h"
#include "shell/LangText.h"

namespace hw {

class TConfig;

inline constexpr wchar_t kLanguageFolder[] = L"Languages\\";
inline constexpr wchar_t kEnglishFile[] = L"English.ini";

class TLanguageFiles {
 public:
  // Makes a file active and loads it (window thread). A missing file leaves
  // nothing loaded: every lookup then falls back to English.
  void SetActiveFile(std::wstring_view path);
  std::wstring ActiveFile() const;
  // Forgets every loaded file (tests, and the end of the run).
  void Reset();

  std::wstring Lookup(std::wstring_view section, std::wstring_view key, std::wstring_view def) const;

  // From the active file. Right to left: "ReadHabit" of "Translation" is
  // "right-to-left" in any case. The font's face and size come from "Lang",
  // else "Translation"; defaults "Tahoma" and 8. The character set falls back
  // to DEFAULT_CHARSET when no file is active, and to ANSI_CHARSET for a
  // missing or unknown name.
  bool IsRightToLeft() const;
  int FontCharset() const;
  std::wstring FontFace() const;
  int FontSize() const;

 private:
  std::shared_ptr<const TMemIniFile> Active() const;
  std::shared_ptr<const TMemIniFile> English() const;

  mutable std::shared_mutex fLock;
  std::wstring fActivePath;
  mutable bool fActiveTried = false;
  mutable std::shared_ptr<const TMemIniFile> fActive;
  mutable std::wstring fEnglishPath;
  mutable bool fEnglishTried = false;
  mutable std::shared_ptr<const TMemIniFile> fEnglish;
};

// The process-wide language state.
TLanguageFiles& Languages();

std::wstring Translate(std::wstring_view section, std::wstring_view key, std::wstring_view def);
inline std::wstring Translate(const TText& t) { return Translate(t.Section, t.Key, t.English); }

// "%s" and "%d" in `pattern` replaced by the arguments in order ("%%" is a
// percent sign). False, with the text unchanged, when the placeholders and
// the arguments do not match in number or a placeholder is unknown.
bool FormatPlaceholders(std::wstring_view pattern, const std::vector<std::wstring>& args, std::wstring& out);
// The translation formatted with the arguments; when that fails, the English
// default formatted instead (a translation may have lost a placeholder).
std::wstring TranslateFormat(const TText& t, const std::vector<std::wstring>& args);

// A file read as a language file: null when it does not exist.
std::shared_ptr<const TMemIniFile> LoadLanguageFile(std::wstring_view path);
bool IsRightToLeftFile(std::wstring_view path);

// Windows font character set for its name ("GB2312_CHARSET" -> 134); -1 when unknown.
int CharsetFromName(std::wstring_view name);
inline constexpr int kAnsiCharset = 0, kDefaultCharset = 1;

struct TLanguageEntry {
  std::wstring NativeName;   // "NativeLanguage" of "Lang", else the base name
  std::wstring BaseName;     // file name without ".ini"
};
// Every "*.ini" of `programPath` + "Languages\", in the order the folder listing gives.
std::vector<TLanguageEntry> ListLanguages(std::wstring_view programPath);
std::wstring LanguageLine(const TLanguageEntry& e);   // "native=base"

// The user interface language as 4 upper-case hexadecimal digits (0x0804 -> "0804").
std::wstring LanguageIdText(std::uint16_t id);
// The first language whose "LangCode" (parts split at "|") names the
// interface language; "English" when none does.
std::wstring DefaultLanguage(const std::vector<TLanguageEntry>& list, std::wstring_view programPath,
                             std::uint16_t uiLanguage);
std::wstring DefaultLanguage(std::wstring_view programPath);   // from the system's interface language

// Makes a language active: the default language for an empty name; the
// file Path + "Languages\" + name + ".ini", or "English.ini" (and the name
// "English") when it is missing. Sets the configuration's Lang,
// LanguageFile and IsRTL. Retranslating open windows is the caller's.
void LoadLanguage(TConfig& config, std::wstring_view name);
// A language name that is a plain file name: not empty, no folder separators, no drive, no "..".
bool IsPlainLanguageName(std::wstring_view name);

}  // namespace hw
