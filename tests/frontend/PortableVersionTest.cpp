// "Create a portable version": what goes beside the program for the
// archive, what is removed again, and each failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "frontend/PortableVersion.h"
#include "shell/ConfigFixture.h"
#include "shell/FileSystemPort.h"
#include "shell/IniFile.h"
#include "shell/StdFileSystem.h"

using namespace hw;

namespace {

class PortableVersionTest : public hwtest::ConfigFixture {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    dir.WriteText(L"prog\\hivewarden.exe", L"MZ", TextEncoding::Ansi);
    zip = dir / L"out\\HWDPortable.zip";
    dir.MakeFolder(L"out");
  }
  // An archiver that records the program folder's files as it found them.
  TFolderArchiver Recorder(bool ok = true) {
    return [this, ok](const std::wstring& folder, const std::wstring& file, const std::wstring& skip,
                      std::wstring& error) {
      packedFolder = folder;
      EXPECT_EQ(file, skip);
      seen.clear();
      for (const auto& f : FileSystem().List(folder)) seen.insert(f.name);
      TMemIniFile ini;
      ini.LoadFromFile(folder + L"config.ini");
      packedConfig = ini.GetText();
      if (!ok) error = L"disk full";
      return ok;
    };
  }
  std::wstring zip, packedFolder, packedConfig;
  std::set<std::wstring> seen;
};

TEST_F(PortableVersionTest, TakesTheUsersSettingsAlongAndRemovesThemAgain) {
  WriteConfig(L"[General]\r\nStyle=Dark\r\n");
  dir.WriteText(L"appdata\\Hivewarden\\Exclusion.dat", L"HKEY_CURRENT_USER\\Software\\Keep", TextEncoding::Utf16Le);
  auto c = Load();
  const auto r = MakePortableVersion(*c, zip, Recorder());
  EXPECT_EQ(r.Outcome, TPortableOutcome::Done);
  EXPECT_EQ(packedFolder, c->Path);
  EXPECT_EQ(seen, (std::set<std::wstring>{L"hivewarden.exe", L"config.ini", L"Exclusion.dat"}));
  EXPECT_NE(packedConfig.find(L"Style=Dark"), std::wstring::npos);
  EXPECT_FALSE(dir.Exists(L"prog\\config.ini"));
  EXPECT_FALSE(dir.Exists(L"prog\\Exclusion.dat"));
  EXPECT_TRUE(dir.Exists(kConfigName));   // the user's own files stay
  EXPECT_EQ(ExplorerSelectArguments(zip), L"/e, /select, \"" + zip + L"\"");
}

TEST_F(PortableVersionTest, WithoutAConfigurationTheCopyChecksForUpdates) {
  auto c = Load();   // no configuration file written yet
  ASSERT_FALSE(dir.Exists(kConfigName));
  const auto r = MakePortableVersion(*c, zip, Recorder());
  EXPECT_EQ(r.Outcome, TPortableOutcome::Done);
  EXPECT_EQ(seen, (std::set<std::wstring>{L"hivewarden.exe", L"config.ini"}));
  EXPECT_NE(packedConfig.find(L"[General]"), std::wstring::npos);
  EXPECT_NE(packedConfig.find(L"CheckNewVer=1"), std::wstring::npos);
  EXPECT_FALSE(dir.Exists(L"prog\\config.ini"));
}

TEST_F(PortableVersionTest, APortableInstallationKeepsItsFiles) {
  dir.WriteText(L"prog\\config.ini", L"[General]\r\nStyle=Dark\r\n", TextEncoding::Utf16Le);
  dir.WriteText(L"prog\\Exclusion.dat", L"x", TextEncoding::Utf16Le);
  auto c = Load();
  ASSERT_EQ(c->ConfigFile, c->Path + L"config.ini");
  const auto r = MakePortableVersion(*c, zip, Recorder());
  EXPECT_EQ(r.Outcome, TPortableOutcome::Done);
  EXPECT_TRUE(r.Added.empty());
  EXPECT_TRUE(dir.Exists(L"prog\\config.ini"));
  EXPECT_TRUE(dir.Exists(L"prog\\Exclusion.dat"));
}

TEST_F(PortableVersionTest, Failures) {
  WriteConfig(L"[General]\r\nStyle=Dark\r\n");
  auto c = Load();

  // The archiver's message comes back; the added files go all the same.
  auto r = MakePortableVersion(*c, zip, Recorder(false));
  EXPECT_EQ(r.Outcome, TPortableOutcome::PackFailed);
  EXPECT_EQ(r.Error, L"disk full");
  EXPECT_FALSE(dir.Exists(L"prog\\config.ini"));

  // An existing archive that cannot be deleted stops the command first.
  dir.WriteText(L"out\\HWDPortable.zip\\inside.txt", L"x", TextEncoding::Ansi);
  seen.clear();
  r = MakePortableVersion(*c, zip, Recorder());
  EXPECT_EQ(r.Outcome, TPortableOutcome::DeleteFailed);
  EXPECT_TRUE(seen.empty());

  // A configuration that cannot be copied ends the command.
  c->ConfigFile = dir / L"appdata\\Hivewarden";   // a folder: exists, cannot be read as a file
  r = MakePortableVersion(*c, dir / L"out\\other.zip", Recorder());
  EXPECT_EQ(r.Outcome, TPortableOutcome::CopyFailed);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(dir.Exists(L"prog\\config.ini"));
}

#if !defined(_WIN32)
// The program's own archiver, with the archive saved inside the program
// folder, checked by independent readers.
TEST_F(PortableVersionTest, ZipWriterArchiveInsideTheProgramFolderPassesPythonAndUnzip) {
  if (std::system("command -v python3 >/dev/null 2>&1 && command -v unzip >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 or unzip missing";
  dir.WriteText(L"prog\\Languages\\English.ini", L"[Lang]\r\n", TextEncoding::Utf16Le);
  auto c = Load();
  const std::wstring inside = c->Path + L"HWDPortable.zip";
  ASSERT_EQ(MakePortableVersion(*c, inside, FolderArchiver()).Outcome, TPortableOutcome::Done);
  const std::string file = std::filesystem::path(HostPath(inside)).string();
  EXPECT_EQ(std::system(("unzip -tq '" + file + "' >/dev/null").c_str()), 0);
  const std::string py =
      "python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; "
      "print(','.join(sorted(z.namelist())))\" '" + file + "' > '" + file + ".names'";
  ASSERT_EQ(std::system(py.c_str()), 0);
  std::ifstream names(file + ".names");
  std::string listed;
  std::getline(names, listed);
  EXPECT_EQ(listed, "Languages/English.ini,config.ini,hivewarden.exe");
  EXPECT_FALSE(dir.Exists(L"prog\\config.ini"));   // put there for the archive only
}
#endif

}  // namespace
