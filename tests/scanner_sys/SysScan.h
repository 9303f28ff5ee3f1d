#pragma once
// Tables of registry fixtures for one category: each case loads its
// registration-file text into a fresh memory registry, plants its files,
// scans the category and compares every field of what is reported.
#include <optional>
#include <string>
#include <vector>

#include "registry/RegFileReader.h"
#include "registry/RegPaths.h"
#include "scanner/ScanFixture.h"
#include "shell/Text.h"

namespace hw::test {

// One expected report. `user` empty: the current user ("alice").
struct Want {
  const wchar_t* reason;
  const wchar_t* text;
  RegHandle root;
  const wchar_t* key;
  const wchar_t* value;
  const wchar_t* params;
  const wchar_t* data;
  TTrashType removal;
  bool safe;
  const wchar_t* user = L"alice";
};

struct Case {
  const char* name;
  const wchar_t* reg;                 // registration-file text, without the header line
  std::vector<std::wstring> files;    // files that exist; a trailing "\" makes a folder
  std::vector<Want> want;             // in report order; empty: nothing reported
};

inline const wchar_t* kFileNotExistText = L"File(Folder) does not exist.";
inline const wchar_t* kDriveHintText =
    L"File(Folder) does not exist, but drive \"%s\" is %s, recommend you ignore this error.";

class SysScan : public ScanFixture {
 protected:
  void Fresh() {
    reg = std::make_shared<MemoryRegistry>();
    SetRegistry(reg);
    sys = std::make_shared<FakeSystem>();
    sys->SetDrive(L'D', 5);   // CD drive
    sys->SetDrive(L'E', 3);   // second hard disk
    SetSystem(sys);
    results.clear();
  }
  void Load(std::wstring_view text) {
    const RegImportResult r = ImportRegText(*reg, L"Windows Registry Editor Version 5.00\n" + std::wstring(text));
    ASSERT_TRUE(r.Ok()) << Narrow(r.Describe());
  }
  void Plant(const std::vector<std::wstring>& files) {
    for (const std::wstring& f : files) {
      if (!f.empty() && f.back() == L'\\') {
        sys->AddFolder(f.substr(0, f.size() - 1));
      } else {
        sys->AddFile(f);
      }
    }
  }
  // Scans the categories on the calling thread and returns what was reported.
  std::vector<TResultData> Scan(std::vector<TScanType> ids, TScanLevel level = slNormal, bool admin = true) {
    results.clear();
    TRegScanner s;
    Capture(s);
    s.SetIsAdmin(admin);
    s.SetScanLevel(level);
    for (TScanType id : ids) s.AddScanType(id);
    s.Execute();
    messenger->handler = nullptr;
    return results;
  }
  static void Compare(const Want& w, const TResultData& r, TScanType id, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(Narrow(r.StranSection), Narrow(w.reason));
    EXPECT_EQ(Narrow(r.ErrorMsg), Narrow(w.text));
    EXPECT_EQ(Narrow(RootKeyName(r.RegData.root)), Narrow(RootKeyName(w.root)));
    EXPECT_EQ(Narrow(r.RegData.key), Narrow(w.key));
    EXPECT_EQ(Narrow(r.RegData.value), Narrow(w.value));
    EXPECT_EQ(Narrow(r.StranPars), Narrow(w.params));
    EXPECT_EQ(Narrow(r.RegData.Data), Narrow(w.data));
    EXPECT_EQ(r.RegData.RemoveType, w.removal);
    EXPECT_EQ(r.SafeToFix, w.safe);
    EXPECT_EQ(Narrow(r.User), Narrow(w.user));
    EXPECT_EQ(r.ScanSection, id);
  }
  void RunTable(TScanType id, const std::vector<Case>& cases, TScanLevel level = slNormal) {
    for (const Case& c : cases) {
      Fresh();
      Load(c.reg);
      Plant(c.files);
      const std::vector<TResultData> got = Scan({id}, level);
      std::string listing;
      for (const auto& r : got) listing += Narrow(r.StranSection + L" " + r.RegData.key + L"|" + r.RegData.value) + "\n";
      ASSERT_EQ(got.size(), c.want.size()) << c.name << "\n" << listing;
      for (std::size_t i = 0; i < got.size(); ++i) Compare(c.want[i], got[i], id, c.name);
    }
  }
};

}  // namespace hw::test
