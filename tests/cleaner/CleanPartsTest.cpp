// Backup names, grouping of entries, the scan report and the error log.
#include <gtest/gtest.h>

#include "cleaner/BackupPlan.h"
#include "cleaner/CleanStamp.h"
#include "cleaner/ErrorLog.h"
#include "cleaner/ScanReport.h"
#include "cleaner/CleanFixture.h"
#include "registry/RegPaths.h"

namespace hw::test {
namespace {

// The name is the computer, a space and the stamp. The stamp's numbers are not padded, while the
// log time pads each part to two digits: 9, 5, 2 becomes 9-5-2 in a name and 09:05:02 in the log.
TEST(CleanStamp, BackupNames) {
  const TStampParts t{2024, 3, 7, 9, 5, 2, 45};
  struct Case { std::wstring computer, name; };
  // One unsuitable character drops the whole computer name together with its space; it is not
  // replaced. Letters beyond ASCII are kept.
  const Case cases[] = {
      {L"DESKTOP-1", L"DESKTOP-1 2024-3-7 9-5-2-45"},
      {L"", L"2024-3-7 9-5-2-45"},
      {L"A,B", L"2024-3-7 9-5-2-45"},
      {L"A;B", L"2024-3-7 9-5-2-45"},
      {L"A\\B", L"2024-3-7 9-5-2-45"},
      {L"A/B", L"2024-3-7 9-5-2-45"},
      {L"A*", L"2024-3-7 9-5-2-45"},
      {L"A?", L"2024-3-7 9-5-2-45"},
      {L"C:evil", L"2024-3-7 9-5-2-45"},   // would name a stream, not a file
      {L"A|B", L"2024-3-7 9-5-2-45"},
      {L"\u00c9T\u00c9", L"\u00c9T\u00c9 2024-3-7 9-5-2-45"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupBaseName(c.computer, t), c.name) << Narrow(c.computer);
  EXPECT_EQ(FormatStampParts({2025, 12, 31, 23, 59, 59, 999}), L"2025-12-31 23-59-59-999");
  EXPECT_EQ(FormatStampParts({2024, 1, 1, 0, 0, 0, 0}), L"2024-1-1 0-0-0-0");
  EXPECT_EQ(FormatLogTime(t), L"09:05:02");
}

// The plan as text: "root|path|*" for a whole key, "root|path|A,B" for values.
std::vector<std::wstring> PlanText(const std::vector<TBackupRoot>& plan) {
  std::vector<std::wstring> out;
  for (const auto& r : plan)
    for (const auto& k : r.keys) {
      std::wstring v = k.wholeKey ? L"*" : L"";
      // The comma goes before the second and later values only. The default value has an empty
      // name, so a plan with it alone ends in a bare "|".
      for (std::size_t i = 0; i < k.values.size(); ++i) v += (i ? L"," : L"") + k.values[i];
      // Skips "HKEY_" and keeps four letters, so HKEY_CURRENT_USER becomes CURR and
      // HKEY_LOCAL_MACHINE becomes LOCA.
      out.push_back(RootKeyName(r.root).substr(5, 4) + L"|" + k.path + L"|" + v);
    }
  return out;
}

TEST(BackupPlan, GroupsPerRootFromLastToFirst) {
  const RegHandle CU = HKEY_CURRENT_USER_, LM = HKEY_LOCAL_MACHINE_;
  using E = TResultData;
  struct Case {
    const char* name;
    std::vector<E> entries;
    std::vector<std::wstring> plan;
  };
  E unticked = TickedEntry(CU, L"S\\U", L"", ttRegKey);
  unticked.Checked = false;
  // The entries are walked from last to first, so values A, B come out as B,A, and a path keeps
  // the spelling of the last entry that names it. A whole key replaces values already collected
  // and absorbs those met later. In the case with two roots the walk meets B, Y, A, X: the user's
  // root comes first because B is met first, and A joins it ahead of Y.
  const Case cases[] = {
      {"two values of one key",
       {TickedEntry(CU, L"S\\K", L"A", ttRegValue), TickedEntry(CU, L"S\\K", L"B", ttRegValue)},
       {L"CURR|S\\K|B,A"}},
      {"a whole key after its values",
       {TickedEntry(CU, L"S\\K", L"", ttRegKey), TickedEntry(CU, L"S\\K", L"A", ttRegValue), TickedEntry(CU, L"S\\K", L"B", ttRegValue)},
       {L"CURR|S\\K|*"}},
      {"values after the whole key add nothing",
       {TickedEntry(CU, L"S\\K", L"A", ttRegValue), TickedEntry(CU, L"s\\k", L"", ttRegKey)},
       {L"CURR|s\\k|*"}},
      {"paths compare without case and trailing backslash",
       {TickedEntry(CU, L"S\\K\\", L"A", ttRegValue), TickedEntry(CU, L"s\\K", L"B", ttRegValue)},
       {L"CURR|s\\K|B,A"}},
      {"roots in walk order, paths last to first",
       {TickedEntry(LM, L"X", L"", ttRegKey), TickedEntry(CU, L"A", L"", ttRegKey), TickedEntry(LM, L"Y", L"", ttRegKey),
        TickedEntry(CU, L"B", L"v", ttRegValue)},
       {L"CURR|B|v", L"CURR|A|*", L"LOCA|Y|*", L"LOCA|X|*"}},
      {"unticked entries are left out", {unticked, TickedEntry(CU, L"S\\K", L"", ttRegKey)}, {L"CURR|S\\K|*"}},
      {"default value", {TickedEntry(CU, L"S\\K", L"", ttRegValue)}, {L"CURR|S\\K|"}},
  };
  for (const Case& c : cases) {
    // The pointers refer to the case's own entries, which stay unchanged until the plan has been
    // compared.
    std::vector<const TResultData*> ptrs;
    for (const auto& e : c.entries) ptrs.push_back(&e);
    std::vector<TCleanItem> items = CopyTickedEntries(ptrs);
    // The places are filled in between copying and grouping, so the grouping gets items that
    // already know their real keys.
    for (TCleanItem& i : items) i.places = ResolvePlaces(i.reg);
    TRegData cur;
    EXPECT_EQ(PlanText(GroupForBackup(items, &cur)), c.plan) << c.name;
  }
}

TEST(ScanReport, Lines) {
  // Adds the data and the message, which TickedEntry does not take.
  auto entry = [](RegHandle root, std::wstring key, std::wstring value, std::wstring data, std::wstring msg) {
    TResultData r = TickedEntry(root, std::move(key), std::move(value), ttRegValue);
    r.RegData.Data = std::move(data);
    r.ErrorMsg = std::move(msg);
    return r;
  };
  struct Case { TResultData e; std::wstring line; };
  // A line is the path, the value name, a space, the data, then " : " and the message. An empty
  // value name leaves the path ending in a backslash, and empty data leaves two spaces before the
  // colon. A key that already ends in a backslash does not get a second one.
  const Case cases[] = {
      {entry(HKEY_CURRENT_USER_, L"Software\\X", L"Run", L"C:\\a.exe", L"File(Folder) does not exist."),
       L"HKEY_CURRENT_USER\\Software\\X\\Run C:\\a.exe : File(Folder) does not exist."},
      {entry(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Empty", L"", L"", L"Empty key."),
       L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Empty\\  : Empty key."},
      {entry(HKEY_CLASSES_ROOT_, L"CLSID\\{1}\\", L"", L"x", L"Invalid."), L"HKEY_CLASSES_ROOT\\CLSID\\{1}\\ x : Invalid."},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportEntryLine(c.e), c.line);

  std::vector<TResultData> four(4, cases[0].e);
  TReportCategory full{L"File Types", {}};
  // The pointers are taken once the vector is complete, so they stay valid.
  for (const auto& e : four) full.Entries.push_back(&e);
  const std::wstring text = ScanReportText({full, TReportCategory{L"Fonts", {}}});
  const std::wstring rule(39, L'-');
  // Each heading stands between two rules, and a category without entries still gets its heading
  // with a count of 0. The string of 4 * 0 spaces is empty: entries are not indented.
  EXPECT_EQ(text, rule + L"\r\n" + L"File Types - count: 4\r\n" + rule + L"\r\n" +
                      std::wstring(4 * 0, L' ') + cases[0].line + L"\r\n" + cases[0].line + L"\r\n" + cases[0].line +
                      L"\r\n" + cases[0].line + L"\r\n" + rule + L"\r\nFonts - count: 0\r\n" + rule + L"\r\n");
}

class ReportFile : public CleanFixture {};

TEST_F(ReportFile, WritesAnsiAndReportsAFolderThatIsMissing) {
  TResultData e = Entry(HKEY_CURRENT_USER_, L"Software\\\u00c9t\u00e9", L"v", ttRegValue);
  e.ErrorMsg = L"Invalid.";
  std::wstring error;
  const std::wstring file = Dir() + L"report.txt";
  ASSERT_TRUE(WriteScanReport(file, {TReportCategory{L"Sound", {&e}}}, error));
  Bytes b;
  StdFileSystem().ReadFile(file, b);
  // The accented letters must come out as one byte each. Only the end of the file is compared,
  // because the category heading comes before it.
  const std::string expected = "HKEY_CURRENT_USER\\Software\\\xC9t\xE9\\v  : Invalid.\r\n";
  ASSERT_GE(b.size(), expected.size());
  EXPECT_EQ(std::string(b.end() - expected.size(), b.end()), expected);

  // The folder is not created for the caller; the write fails, and the error text names the file.
  EXPECT_FALSE(WriteScanReport(Dir("missing") + L"report.txt", {}, error));
  EXPECT_NE(error.find(L"report.txt"), std::wstring::npos);
}

// Windows-1251 for the Cyrillic letters, "?" for anything else beyond ASCII.
std::string Cp1251(std::wstring_view text) {
  std::string out;
  for (wchar_t c : text)
    out += c < 0x80 ? static_cast<char>(c) : (c >= 0x410 && c <= 0x44F) ? static_cast<char>(0xC0 + (c - 0x410)) : '?';
  return out;
}

TEST_F(ReportFile, ReportAndErrorLogUseTheSystemsCodePage) {
  // Set before anything is written, so both files go through this conversion and not through the
  // fake's default.
  sys->toAnsi = Cp1251;
  TResultData e = Entry(HKEY_CURRENT_USER_, L"Software\\\u0424\u0430\u0439\u043b", L"v", ttRegValue);
  e.ErrorMsg = L"Invalid.";
  std::wstring error;
  const std::wstring report = Dir() + L"report.txt";
  ASSERT_TRUE(WriteScanReport(report, {TReportCategory{L"Sound", {&e}}}, error));
  const std::wstring log = Dir() + L"Errorlog.txt";
  ASSERT_TRUE(AppendErrorRecord(log, L"HKEY_CURRENT_USER\\\u0424", kRemoveKeyFailed, 5, {}));
  // Each text is a fragment searched for anywhere in its file, so rules, headings and times do not
  // matter here.
  const std::pair<std::wstring, std::string> files[] = {{report, "Software\\\xD4\xE0\xE9\xEB\\v"},
                                                        {log, "Key: HKEY_CURRENT_USER\\\xD4\r\n"}};
  for (const auto& [file, expected] : files) {
    Bytes b;
    StdFileSystem().ReadFile(file, b);
    EXPECT_NE(std::string(b.begin(), b.end()).find(expected), std::string::npos) << Narrow(file);
  }
}

class ErrorLogFile : public CleanFixture {};

TEST_F(ErrorLogFile, RecordsAreAppendedInTheFilesOwnEncoding) {
  const TStampParts t{2024, 3, 7, 14, 5, 9, 0};
  // A record has five lines: time, a rule of 71 "=", key, reason, and a rule of 71 "-". The line
  // numbers checked further down rest on this.
  const std::wstring rec = ErrorRecordText(L"HKEY_CURRENT_USER\\S\\K", kRemoveKeyFailed, t);
  EXPECT_EQ(rec, L"Time: 14:05:09 Problems:\r\n" + std::wstring(71, L'=') + L"\r\nKey: HKEY_CURRENT_USER\\S\\K\r\n" +
                     L"Reason: Remove Key failed.\r\n" + std::wstring(71, L'-') + L"\r\n");
  struct Case {
    const char* name;
    Bytes before;          // empty: no file
    Bytes prefix;          // what must stay at the start
    TextEncoding enc;
  };
  // The first record must begin on a new line here; glued to "old" it would leave one line fewer
  // than expected.
  const Bytes oldAnsi = {'o', 'l', 'd'};   // no line break at its end
  Bytes oldUtf16 = EncodeText(L"old\r\n", TextEncoding::Utf16Le);
  const Case cases[] = {
      {"new file", {}, {}, TextEncoding::Ansi},
      {"ANSI file without a final line break", oldAnsi, oldAnsi, TextEncoding::Ansi},
      {"UTF-16 file", oldUtf16, oldUtf16, TextEncoding::Utf16Le},
  };
  for (const Case& c : cases) {
    const std::wstring file = Dir() + Widen(c.name) + L".txt";
    if (!c.before.empty()) StdFileSystem().WriteFile(file, c.before);
    // One log object appends twice, so the second record meets a file that already holds the
    // first.
    TErrorLog log(file);
    ASSERT_TRUE(log.Append(L"HKEY_CURRENT_USER\\S\\K", kRemoveKeyFailed, 5, t)) << c.name;
    ASSERT_TRUE(log.Append(L"HKEY_CURRENT_USER\\S\\K\\v", kRemoveValueFailed, 5, t)) << c.name;
    Bytes after;
    StdFileSystem().ReadFile(file, after);
    ASSERT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), after.begin())) << c.name;
    TextEncoding found;
    const std::wstring text = DecodeText(after, &found);
    // Only the UTF-16 case checks the encoding found; the ANSI cases rely on the kept prefix and
    // the lines.
    if (c.enc == TextEncoding::Utf16Le) {
      EXPECT_EQ(found, TextEncoding::Utf16Le) << c.name;
    }
    const std::vector<std::wstring> lines = ReadLines(file);
    const std::size_t oldLines = c.before.empty() ? 0 : 1;
    ASSERT_EQ(lines.size(), oldLines + 10) << c.name;
    EXPECT_EQ(lines[oldLines + 3], L"Reason: Remove Key failed.") << c.name;
    EXPECT_EQ(lines[oldLines + 7], L"Key: HKEY_CURRENT_USER\\S\\K\\v") << c.name;
  }
}

TEST_F(ErrorLogFile, AFailedAppendKeepsTheLog) {
  const std::wstring file = Dir() + L"Errorlog.txt";
  const Bytes old(100000, 'x');
  StdFileSystem().WriteFile(file, old);
  // Only appends fail, so a fallback that rewrote the file would go through and show as a
  // difference from the old bytes.
  files->failAppend = true;
  EXPECT_FALSE(AppendErrorRecord(file, L"HKEY_CURRENT_USER\\S", kRemoveKeyFailed, 5, {}));
  Bytes after;
  StdFileSystem().ReadFile(file, after);
  EXPECT_EQ(after, old);
}

}  // namespace
}  // namespace hw::test
