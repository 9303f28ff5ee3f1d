/*
 * Checks how the program picks a language file and finds its texts. Tests write small ini files
 * below a temporary program folder, load a configuration, select a language with LoadLanguage and
 * then look texts up with Translate. A lookup tries the active file, then English.ini, then the
 * text built into the call. The active file is shared state behind Languages(), so the order of
 * writing, resetting and selecting matters. The Localize tests at the end cover formatting, key
 * names and font helpers.
 */
#include "ConfigFixture.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "shell/Localize.h"
#include "shell/Text.h"

using namespace hw;

namespace {

class LanguageTest : public hwtest::ConfigFixture {
 protected:
  // The folder must match the one that Path() leads to, since the code under test finds the file
  // by name below it.
  void WriteLang(std::wstring_view name, std::wstring_view text, TextEncoding enc = TextEncoding::Utf16Le) {
    dir.WriteText(L"prog\\Languages\\" + std::wstring(name) + L".ini", text, enc);
  }
  void WriteEnglish() {
    // OnlyEnglish is in no other file written here, so finding its text proves that the English
    // file answered.
    WriteLang(L"English",
              L"[Lang]\r\nNativeLanguage=English\r\n"
              L"[Message]\r\nNoNews=No unread messages (English file).\r\nOnlyEnglish=from English.ini\r\n");
  }
  std::wstring Path() const { return env.ProgramFolder + L"\\"; }
};

// The built-in wording differs from that in the English file, so a result shows which of the two
// sources supplied it.
const TText kNoNews{L"Message", L"NoNews", L"You have no unread message."};

TEST_F(LanguageTest, MissingKeysFallBackPerKey) {
  WriteLang(L"Deutsch", L"[Message]\r\nIsRunning=Bitte warten.\r\nEmptyOne=\r\n");
  const struct { const char* name; bool english; const wchar_t* key; const wchar_t* expected; } rows[] = {
      {"own text", true, L"IsRunning", L"Bitte warten."},
      {"key case", true, L"isrunning", L"Bitte warten."},
      {"English file", true, L"NoNews", L"No unread messages (English file)."},
      {"empty value is missing", true, L"EmptyOne", L"the default"},
      {"nowhere", true, L"Unknown", L"the default"},
      {"no English file", false, L"NoNews", L"the default"},
      {"no English file, own text", false, L"IsRunning", L"Bitte warten."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Comes before the files change, so that a row does not see texts loaded for an earlier one.
    Languages().Reset();
    if (r.english) WriteEnglish();
    else FileSystem().DeleteFile(dir / L"prog\\Languages\\English.ini");
    auto c = Load();
    LoadLanguage(*c, L"Deutsch");
    EXPECT_EQ(Translate(L"Message", r.key, L"the default"), r.expected);
  }
  // The last row removed the English file and the German one lacks this key, so just the built-in
  // text is left.
  EXPECT_EQ(Translate(kNoNews), L"You have no unread message.");
}

TEST_F(LanguageTest, EveryEncodingReads) {
  WriteEnglish();
  // The accented letters and the curly apostrophe exist in the Western single-byte code page too,
  // so one expected text serves each encoding.
  const std::wstring text = L"[Message]\r\nNoNews=Aucun message non lu \u00E0 l\u2019\u00E9cran\r\n";
  const std::wstring expected = L"Aucun message non lu \u00E0 l\u2019\u00E9cran";
  for (TextEncoding enc : {TextEncoding::Utf16Le, TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Ansi}) {
    SCOPED_TRACE(static_cast<int>(enc));
    // The same file name is reused with new bytes, so LoadLanguage has to read the file again for
    // each round.
    WriteLang(L"Francais", text, enc);
    auto c = Load();
    LoadLanguage(*c, L"Francais");
    EXPECT_EQ(Translate(kNoNews), expected);
  }
}

TEST_F(LanguageTest, TruncatedOrBinaryFilesFallBackWithoutACrash) {
  WriteEnglish();
  // Cutting 17 bytes from the end leaves "Rien de " and half a character. Keeping 41 bytes leaves
  // the mark and 19 and a half characters, which ends inside the key name IsRunning, before NoNews
  // is reached.
  Bytes good = EncodeText(L"[Message]\r\nIsRunning=Attendez\r\nNoNews=Rien de nouveau\r\n", TextEncoding::Utf16Le);
  Bytes noise(2048);
  std::uint32_t x = 7;
  for (auto& b : noise) { x = x * 22695477 + 1; b = static_cast<std::uint8_t>(x >> 16); }
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"cut in the last value", Bytes(good.begin(), good.end() - 17)},
      {"cut at an odd byte", Bytes(good.begin(), good.begin() + 41)},
      {"random bytes", noise},
      {"BOM and noise", [&] { Bytes b{0xFF, 0xFE}; b.insert(b.end(), noise.begin(), noise.end()); return b; }()},
      {"empty", Bytes{}},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    dir.Write(L"prog\\Languages\\Broken.ini", bytes);
    auto c = Load();
    LoadLanguage(*c, L"Broken");
    // A damaged file still counts as the chosen language; only its unreadable texts are replaced,
    // key by key.
    EXPECT_EQ(c->Lang, L"Broken");
    const std::wstring noNews = Translate(kNoNews);
    // Both outcomes are valid: the file cut in its last value still yields the start of its own
    // text, while the others lack the key and give the English one.
    EXPECT_TRUE(noNews == L"No unread messages (English file)." || noNews.rfind(L"Rien", 0) == 0) << Narrow(noNews);
    EXPECT_EQ(Translate(L"Message", L"OnlyEnglish", L"d"), L"from English.ini");
    EXPECT_EQ(Translate(L"Message", L"Nowhere", L"d"), L"d");
    (void)Languages().FontSize();
    (void)Languages().FontCharset();
  }
}

TEST_F(LanguageTest, ALanguageNameWithAPathGivesTheDefaultLanguage) {
  WriteEnglish();
  WriteLang(L"Deutsch", L"[Lang]\r\nNativeLanguage=Deutsch\r\n");
  dir.MakeFolder(L"prog\\Other");
  // This file really exists, so the relative names below would reach it if they were accepted.
  // Without it, the fallback to English could be explained by a missing file.
  dir.WriteText(L"prog\\Other\\Evil.ini", L"[Lang]\r\nNativeLanguage=Evil\r\n", TextEncoding::Utf16Le);
  auto c = Load();
  // Covers both slash directions, a drive path, a bare parent folder and a trailing backslash.
  for (const wchar_t* name : {L"..\\Other\\Evil", L"../Other/Evil", L"C:\\Other\\Evil", L"..", L"Evil\\"}) {
    LoadLanguage(*c, name);
    EXPECT_EQ(c->Lang, L"English") << Narrow(name);
    EXPECT_EQ(c->LanguageFile, Path() + L"Languages\\English.ini") << Narrow(name);
  }
  // A plain name still works after the refusals, on the same configuration object.
  LoadLanguage(*c, L"Deutsch");
  EXPECT_EQ(c->Lang, L"Deutsch");
}

TEST_F(LanguageTest, LoadingAMissingLanguageStartsInEnglish) {
  WriteEnglish();
  WriteLang(L"Deutsch", L"[Lang]\r\nNativeLanguage=Deutsch\r\n");
  auto c = Load();
  LoadLanguage(*c, L"Klingon");
  EXPECT_EQ(c->Lang, L"English");
  EXPECT_EQ(c->LanguageFile, Path() + L"Languages\\English.ini");
  EXPECT_EQ(Languages().ActiveFile(), c->LanguageFile);
  EXPECT_EQ(Translate(kNoNews), L"No unread messages (English file).");
  // The fallback is stored, not the name that was asked for, so the next start goes to English
  // directly.
  c->SaveConfig();
  EXPECT_EQ(Load()->Lang, L"English");
}

TEST_F(LanguageTest, TheDefaultLanguageFollowsTheInterfaceLanguage) {
  WriteEnglish();
  WriteLang(L"Chinese", L"[Lang]\r\nNativeLanguage=\u4E2D\u6587\r\n[Translation]\r\nLangCode=0804|1004\r\n");
  WriteLang(L"Deutsch", L"[Translation]\r\nLangCode=0407|0c07\r\n");
  // LangCode lists hexadecimal ids separated by bars, and case does not matter: 0x0C07 finds
  // "0c07". The id 0x0004 must match as four digits, since a bare "4" would be found inside
  // "0804|1004" and wrongly select Chinese.
  const struct { std::uint16_t id; const wchar_t* expected; } rows[] = {
      {0x0804, L"Chinese"}, {0x1004, L"Chinese"}, {0x0C07, L"Deutsch"}, {0x0409, L"English"}, {0x0004, L"English"}};
  for (const auto& r : rows) {
    sys->uiLanguage = r.id;
    EXPECT_EQ(DefaultLanguage(Path()), r.expected) << LanguageIdText(r.id).size();
    auto c = Load();
    // An empty name asks for the default language, so this must agree with DefaultLanguage above.
    LoadLanguage(*c, L"");
    EXPECT_EQ(c->Lang, r.expected);
  }
  EXPECT_EQ(LanguageIdText(0x0804), L"0804");
  EXPECT_EQ(LanguageIdText(0x0c07), L"0C07");
}

TEST_F(LanguageTest, TheListShowsNativeNames) {
  WriteEnglish();
  WriteLang(L"Chinese", L"[Lang]\r\nNativeLanguage=\u4E2D\u6587\r\n");
  WriteLang(L"Plain", L"[Message]\r\nX=1\r\n");
  dir.WriteText(L"prog\\Languages\\readme.txt", L"not a language", TextEncoding::Utf8);
  std::vector<std::wstring> lines;
  // A line has the form native name, "=", file name. Plain has no native name and shows its file
  // name in both places; the text file is left out for its extension.
  for (const auto& e : ListLanguages(Path())) lines.push_back(LanguageLine(e));
  // Sorting keeps the test independent of the order in which the folder is listed.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"English=English", L"Plain=Plain", L"\u4E2D\u6587=Chinese"}));
  EXPECT_TRUE(ListLanguages(dir / L"nowhere\\").empty());
}

TEST_F(LanguageTest, ReadingDirectionCharacterSetAndFont) {
  // A missing file and an empty one differ: the first gives the default character set, the second
  // ANSI, which is also the answer for an unknown name. The direction needs the full phrase in
  // whatever case, so "rtl" does not count. Font settings in Lang win over those in Translation,
  // and a size that is no number gives 8.
  const struct {
    const char* name;
    const wchar_t* text;   // nullptr: no file
    bool rtl;
    int charset;
    const wchar_t* face;
    int size;
  } rows[] = {
      {"no file", nullptr, false, kDefaultCharset, L"Tahoma", 8},
      {"empty file", L"", false, kAnsiCharset, L"Tahoma", 8},
      {"rtl any case", L"[Translation]\r\nReadHabit=Right-To-LEFT\r\nDefaultCharSet=arabic_charset\r\n", true, 178,
       L"Tahoma", 8},
      {"ltr text", L"[Translation]\r\nReadHabit=left-to-right\r\nDefaultCharSet=GB2312_CHARSET\r\n", false, 134,
       L"Tahoma", 8},
      {"unknown charset", L"[Translation]\r\nReadHabit=rtl\r\nDefaultCharSet=KLINGON\r\n", false, kAnsiCharset,
       L"Tahoma", 8},
      {"font from Translation", L"[Translation]\r\nDefaultFont=Arial\r\nDefaultFontSize=10\r\n", false, 0, L"Arial",
       10},
      {"Lang wins", L"[Lang]\r\nDefaultFont=Segoe UI\r\nDefaultFontSize=9\r\n[Translation]\r\nDefaultFont=Arial\r\n",
       false, 0, L"Segoe UI", 9},
      {"bad size", L"[Lang]\r\nDefaultFontSize=big\r\n", false, 0, L"Tahoma", 8},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Clears the file of the previous row; the result is ignored because there may be none yet.
    FileSystem().DeleteFile(dir / L"prog\\Languages\\Test.ini");
    if (r.text) WriteLang(L"Test", r.text);
    Languages().SetActiveFile(Path() + L"Languages\\Test.ini");
    EXPECT_EQ(Languages().IsRightToLeft(), r.rtl);
    // Asks about a file by path without relying on the active one, and both answers must agree.
    EXPECT_EQ(IsRightToLeftFile(Path() + L"Languages\\Test.ini"), r.rtl);
    EXPECT_EQ(Languages().FontCharset(), r.charset);
    EXPECT_EQ(Languages().FontFace(), r.face);
    EXPECT_EQ(Languages().FontSize(), r.size);
  }
}

TEST_F(LanguageTest, LoadconfigTakesTheDirectionOfTheLanguageFile) {
  WriteLang(L"Arabic", L"[Translation]\r\nReadHabit=right-to-left\r\n");
  auto c = std::make_unique<TConfig>(env);
  // Set before loadconfig, which takes the reading direction from this file.
  c->LanguageFile = Path() + L"Languages\\Arabic.ini";
  c->loadconfig();
  EXPECT_TRUE(c->IsRTL);
  LoadLanguage(*c, L"Nothing");   // falls back to a missing English.ini
  // The flag has to be cleared as well as set, or a right-to-left layout would outlast its
  // language.
  EXPECT_FALSE(c->IsRTL);
}

TEST_F(LanguageTest, LookupsFromSeveralThreadsWhileEnglishLoads) {
  WriteEnglish();
  WriteLang(L"Deutsch", L"[Message]\r\nIsRunning=Bitte warten.\r\n");
  // No text is looked up before the threads start, so the English file can be needed for the first
  // time by several of them at once.
  Languages().SetActiveFile(Path() + L"Languages\\Deutsch.ini");
  std::vector<std::thread> workers;
  // Threads only count mismatches in an atomic, and the check follows after the joins.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        // The German file lacks this key, so the lookup goes on to English, while the next one is
        // answered by the active file. Each round therefore uses both.
        if (Translate(kNoNews) != L"No unread messages (English file).") ++wrong;
        if (Translate(L"Message", L"IsRunning", L"") != L"Bitte warten.") ++wrong;
      }
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(Localize, FormattingFallsBackToTheEnglishPattern) {
  // The number of placeholders must equal the number of arguments, and "%%" gives one percent
  // sign. A percent sign that starts no known placeholder, or ends the pattern, makes the call
  // fail.
  const struct { const wchar_t* pattern; std::vector<std::wstring> args; bool ok; const wchar_t* out; } rows[] = {
      {L"%s has been hijacked by %s.", {L"a.exe", L"b.exe"}, true, L"a.exe has been hijacked by b.exe."},
      {L"%d items, 100%%", {L"5"}, true, L"5 items, 100%"},
      {L"%s only", {L"a", L"b"}, false, nullptr},
      {L"%s and %s", {L"a"}, false, nullptr},
      {L"50% off", {}, false, nullptr},
      {L"trailing %", {}, false, nullptr},
  };
  for (const auto& r : rows) {
    // The preset text shows that a failed call leaves the output untouched.
    std::wstring out = L"unchanged";
    EXPECT_EQ(FormatPlaceholders(r.pattern, r.args, out), r.ok) << Narrow(r.pattern);
    EXPECT_EQ(out, r.ok ? r.out : L"unchanged");
  }
  // Forgets the language of earlier tests, so that the pattern comes from the TText itself.
  Languages().Reset();
  const TText hijack{L"ErrorMessage", L"Hijacking", L"%s has been hijacked by %s."};
  EXPECT_EQ(TranslateFormat(hijack, {L"x", L"y"}), L"x has been hijacked by y.");
}

TEST(Localize, ControlKeysFollowTheNamingScheme) {
  EXPECT_EQ(WindowCaptionKey(L"FrmHWD"), L"FrmHWD.Caption");
  // The third argument decides the spelling of the suffix: "Caption" when true, "caption" when it
  // is left out.
  EXPECT_EQ(ControlCaptionKey(L"FrmOptimizer", L"btnoptimize", true), L"FrmOptimizer.btnoptimize.Caption");
  EXPECT_EQ(ControlCaptionKey(L"FrmRegClean", L"lblstat"), L"FrmRegClean.lblstat.caption");
  EXPECT_EQ(ControlHintKey(L"FrmHWD", L"btnMenu"), L"FrmHWD.btnMenu.Hint");
  EXPECT_EQ(MenuItemCaptionKey(L"FrmHWD", L"pmLang"), L"FrmHWD.pmLang.caption");
  EXPECT_EQ(MessageBoxTitle(0).Key, L"Warning");
  EXPECT_EQ(MessageBoxTitle(1).Key, L"Error");
  EXPECT_EQ(MessageBoxTitle(2).Key, L"Information");
  EXPECT_EQ(MessageBoxTitle(3).Key, L"Confirm");
  EXPECT_EQ(ScaleFontSize(8, 96), 8);
  EXPECT_EQ(ScaleFontSize(8, 144), 12);
  // Sizes scale by dpi over 96 and are rounded: 9 * 120 / 96 is 11.25, which gives 11.
  EXPECT_EQ(ScaleFontSize(9, 120), 11);
  EXPECT_EQ(CharsetFromName(L"shiftjis_charset"), 128);
  // A negative result marks an unknown name, as real character sets are not negative; zero would
  // be ANSI.
  EXPECT_EQ(CharsetFromName(L"nonsense"), -1);
}

}  // namespace
