// The offline-scan options of the console front end.
#include <gtest/gtest.h>

#include "app/hwcli/HwcliHive.h"
#include "shell/Text.h"

namespace hw::cli {
namespace {

TEST(HwcliHive, OptionsAreTakenOutOfTheScanCommand) {
  std::vector<std::wstring> args{L"scan", L"--hive", L"NTUSER=D:\\u\\NTUSER.DAT", L"--level", L"deep",
                                 L"--hive",  L"usrclass=D:\\u\\UsrClass.dat", L"--root", L"D:\\"};
  TCliOffline o;
  std::wstring error;
  // The call edits args in place: both --hive pairs and the --root pair are removed, and the
  // remaining arguments keep their order for the ordinary scan parser.
  ASSERT_TRUE(TakeOfflineArgs(args, o, error)) << Narrow(error);
  EXPECT_EQ(args, (std::vector<std::wstring>{L"scan", L"--level", L"deep"}));
  ASSERT_EQ(o.hives.size(), 2u);
  EXPECT_EQ(o.hives[1].kind, L"USRCLASS");
  EXPECT_EQ(o.root, L"D:\\");

  // o still holds the two hives of the first call, yet it must come out inactive when the
  // arguments name none.
  std::vector<std::wstring> live{L"scan", L"--json", L"-"};
  ASSERT_TRUE(TakeOfflineArgs(live, o, error));
  EXPECT_FALSE(o.Active());
  EXPECT_EQ(live.size(), 3u);
}

TEST(HwcliHive, MisuseIsAUsageError) {
  struct Case {
    std::vector<std::wstring> args;
    const wchar_t* message;
  };
  const Case cases[] = {
      {{L"clean", L"--hive", L"NTUSER=x"}, L"only scanned"},
      {{L"scan", L"--hive"}, L"--hive needs a value"},
      {{L"scan", L"--hive", L"SAM=x"}, L"--hive needs SOFTWARE=FILE"},
      {{L"scan", L"--root", L"D:\\"}, L"--root is for scans of hive files"},
  };
  // Each row is copied, because TakeOfflineArgs needs a vector it can change and the table is
  // const.
  for (Case c : cases) {
    TCliOffline o;
    std::wstring error;
    EXPECT_FALSE(TakeOfflineArgs(c.args, o, error));
    EXPECT_NE(error.find(c.message), std::wstring::npos) << Narrow(error);
  }
}

}  // namespace
}  // namespace hw::cli
