/*
 * Checks a console scan from its arguments to its report. ParseArgs turns words into options,
 * RunScan takes these and returns a result, and WriteText and WriteJson render that same result in
 * two forms. The scan reads process-wide state (registry, system, flags, user list, environment
 * strings), so the scan test installs fakes for it before running anything. The remaining tests
 * call the string helpers directly and need no such setup.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/hwcli/HwcliCore.h"
#include "registry/MemoryRegistry.h"
#include "registry/OrvaRegistry.h"
#include "registry/UserList.h"
#include "scanner/EnvironmentStrings.h"
#include "scanner/ScannerFacade.h"
#include "shell/FakeSystem.h"
#include "shell/Json.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"

namespace hw::cli {
namespace {

TEST(HwcliArgs, Table) {
  struct Case {
    std::vector<std::wstring> args;
    bool ok;
    TScanLevel level = slNormal;
    std::vector<TScanType> categories = {};
    std::wstring json = L"";
  };
  // A category is given by number or by section name in either case, and one --category takes
  // several values. Thus 1, mrulists and a second --category with 19 give three categories in the
  // order typed, while 20 is out of range. Fields left out of a row take the defaults above, which
  // are also what ParseArgs must produce.
  const Case cases[] = {
      {{L"scan"}, true},
      {{L"scan", L"--level", L"deep"}, true, slDeep},
      {{L"scan", L"--level", L"SAFE", L"--json", L"-"}, true, slSafe, {}, L"-"},
      {{L"scan", L"--category", L"1", L"mrulists", L"--category", L"19"}, true, slNormal, {_SoftWare, _MRU, _ContextMenu}},
      {{L"scan", L"--json", L"out.json", L"--category", L"Firewall"}, true, slNormal, {_FWALL}, L"out.json"},
      {{}, false},
      {{L"clean"}, false},
      {{L"scan", L"--level"}, false},
      {{L"scan", L"--level", L"extreme"}, false},
      {{L"scan", L"--category"}, false},
      {{L"scan", L"--category", L"20"}, false},
      {{L"scan", L"--category", L"Nope"}, false},
      // Digits of other scripts are not numbers here.
      {{L"scan", L"--category", L"\u00B2"}, false},
      {{L"scan", L"--category", L"1\u0663"}, false},
      {{L"scan", L"--category", L"\uFF11"}, false},
      {{L"scan", L"--json"}, false},
      {{L"scan", L"--verbose"}, false},
  };
  for (const Case& c : cases) {
    TCliOptions o;
    std::wstring error;
    const bool ok = ParseArgs(c.args, o, error);
    // The last argument labels a failing row; the empty row needs its own label because back() on
    // an empty vector is undefined.
    EXPECT_EQ(ok, c.ok) << Narrow(c.args.empty() ? L"" : c.args.back());
    if (!ok || !c.ok) continue;
    EXPECT_EQ(o.level, c.level);
    EXPECT_EQ(o.categories, c.categories);
    EXPECT_EQ(o.jsonTarget, c.json);
  }
}

TEST(HwcliJson, Escaping) {
  EXPECT_EQ(JsonString(L"a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  EXPECT_EQ(JsonString(L"\u00e9"), "\"\\u00e9\"");
  // Half a surrogate pair is not a character, so it is replaced by U+FFFD, and the x after it must
  // survive.
  EXPECT_EQ(JsonString(std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x"), "\"\\ufffdx\"");
}

TEST(HwcliScan, ReportsAPlantedEntry) {
  auto reg = std::make_shared<MemoryRegistry>();
  SetRegistry(reg);
  SetSystem(std::make_shared<FakeSystem>());
  SetFlags(SystemFlags{});
  UserList() = {TUserInfo{true, L"alice", L"", L"C:\\Users\\alice", true}};
  CreateEnvironmentStrings();
  {
    TOrvaRegistry r;
    r.SetRootKey(HKEY_CURRENT_USER_);
    ASSERT_TRUE(r.OpenKey(L"Software\\Planted\\Tool", true));
    // The value is a command line, not a bare path: the report below must name
    // C:\Planted\missing.exe without the quotes and without /quiet.
    r.WriteString(L"Exe", L"\"C:\\Planted\\missing.exe\" /quiet");
  }
  TCliOptions o;
  std::wstring error;
  ASSERT_TRUE(ParseArgs({L"scan", L"--category", L"SoftwareSection", L"--json", L"-"}, o, error));
  std::ostringstream progress, text, json;
  const TCliResult r = RunScan(o, progress);
  WriteText(r, text);
  WriteJson(r, o.level, json);
  EXPECT_FALSE(r.aborted);
  ASSERT_EQ(r.results.size(), 1u);
  EXPECT_NE(text.str().find("HKEY_CURRENT_USER\\Software\\Planted\\Tool\\Exe"), std::string::npos);
  EXPECT_NE(text.str().find("File(Folder) does not exist. C:\\Planted\\missing.exe [safe] (alice)"), std::string::npos);
  const auto doc = ParseJsonAnswer(json.str(), json.str().size());
  ASSERT_TRUE(doc.has_value()) << json.str();
  EXPECT_EQ((*doc)["status"], "finished");
  EXPECT_EQ((*doc)["level"], "normal");
  ASSERT_EQ((*doc)["categories"].size(), 1u);
  // The object is compared as a whole, so an added or renamed field fails here as well.
  EXPECT_EQ((*doc)["categories"][0],
            Json({{"id", 1}, {"section", "SoftwareSection"}, {"caption", "Software Section"}, {"count", 1}}));
  ASSERT_EQ((*doc)["results"].size(), 1u);
  const Json& row = (*doc)["results"][0];
  EXPECT_EQ(row["root"], "HKEY_CURRENT_USER");
  EXPECT_EQ(row["key"], "Software\\Planted\\Tool");
  EXPECT_EQ(row["value"], "Exe");
  EXPECT_EQ(row["reason"], "FileNotExist");
  EXPECT_EQ(row["safe"], true);
  EXPECT_EQ(row["removal"], "value");
  EXPECT_EQ(row["user"], "alice");
  FreeScanner();
  ClearEnvironmentStrings();
}

TEST(HwcliReport, ReasonWithParameters) {
  TResultData r;
  r.ErrorMsg = L"File(Folder) does not exist, but drive \"%s\" is %s, recommend you ignore this error.";
  // The parameters are one comma-separated string that fills the %s marks in order: D goes to the
  // first and CD\DVD-ROM to the second, with its backslash kept.
  r.StranPars = L"D,CD\\DVD-ROM";
  EXPECT_EQ(FormatReason(r), L"File(Folder) does not exist, but drive \"D\" is CD\\DVD-ROM, recommend you ignore this error.");
}

}  // namespace
}  // namespace hw::cli
