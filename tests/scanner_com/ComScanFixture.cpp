/*
 * Runs checks against a registry loaded from text and a fake file system, and flattens each result
 * into a bar-separated row that tests compare directly. RunCases loads a case's registry and
 * files, then RunCheck puts the single check in place of the category's own work and executes the
 * scan. Scan takes the same path without that replacement. Both clear the shared results list
 * before they start, and Collect turns it into rows afterwards, so it holds the last run's entries
 * only.
 */
#include "ComScanFixture.h"

#include "shell/Text.h"

namespace hw::test {

std::wstring Row(std::wstring_view root, std::wstring_view key, std::wstring_view value, std::wstring_view data,
                 std::wstring_view removal, std::wstring_view safety, const TReason& reason,
                 std::wstring_view params, std::wstring_view user) {
  const std::wstring_view parts[] = {root,    key,  value, data, removal, safety, reason.id, reason.text,
                                      params};
  std::wstring r;
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    if (i > 0) r += L'|';
    r.append(parts[i]);
  }
  if (!user.empty()) r.append(L"|").append(user);
  return r;
}

ClassesScope::ClassesScope(std::wstring_view regText) : MemoryRegistryScope(regText) {
  Load(L"[HKEY_CLASSES_ROOT\\Wow6432Node]\n\"Marker\"=\"1\"\n");
}

void ComScan::SetUp() {
  ScanFixture::SetUp();
  UseFiles({});
}

void ComScan::UseFiles(const std::vector<std::wstring>& files) {
  sys = std::make_shared<FakeSystem>();
  // 5 and 3 are the Windows drive types for a CD-ROM and a fixed disk.
  sys->SetDrive(L'D', 5);
  sys->SetDrive(L'E', 3);
  for (const auto& f : files) sys->AddFile(f);
  SetSystem(sys);
}

Rows ComScan::Collect(TScanType expectedSection) {
  Rows rows;
  for (const TResultData& d : results) {
    const std::wstring root = d.RegData.root == HKEY_CLASSES_ROOT_    ? L"HKCR"
                              : d.RegData.root == HKEY_LOCAL_MACHINE_ ? L"HKLM"
                              : d.RegData.root == HKEY_CURRENT_USER_  ? L"HKCU"
                              : d.RegData.root == HKEY_USERS_         ? L"HKU"
                                                                      : L"?";
    // Borrows the strings of d, so it must not outlive this pass of the loop.
    const TReason reason{d.StranSection.c_str(), d.ErrorMsg.c_str()};
    // Entries of alice lose their user name, so that only another profile's rows end in one.
    rows.push_back(Row(root, d.RegData.key, d.RegData.value, d.RegData.Data,
                       d.RegData.RemoveType == ttRegKey ? L"key" : L"value", d.SafeToFix ? L"safe" : L"unsafe",
                       reason, d.StranPars, d.User == L"alice" ? L"" : d.User));
    if (expectedSection != _None) {
      EXPECT_EQ(d.ScanSection, expectedSection) << Narrow(rows.back());
    }
  }
  return rows;
}

Rows ComScan::RunCheck(TScanType category, const std::function<void(TRegScanner&)>& check, TScanLevel level) {
  TRegScanner s;
  results.clear();
  Capture(s);
  s.SetIsAdmin(true);
  s.SetScanLevel(level);
  // The replacement must set the current type itself, since Collect compares each result's section
  // with the category.
  s.SetCategoryRunner([&](TRegScanner& sc, TScanType id) {
    sc.SetCurType(id);
    check(sc);
  });
  s.AddScanType(category);
  s.Execute();
  return Collect(category);
}

Rows ComScan::Scan(std::initializer_list<TScanType> categories, TScanLevel level, bool admin) {
  TRegScanner s;
  results.clear();
  Capture(s);
  s.SetIsAdmin(admin);
  s.SetScanLevel(level);
  for (TScanType id : categories) s.AddScanType(id);
  s.Execute();
  return Collect(_None);
}

void ComScan::RunCases(TScanType category, const std::function<void(TRegScanner&)>& check,
                       const std::vector<TCheckCase>& cases, TScanLevel level) {
  for (const TCheckCase& c : cases) {
    // Declared inside the loop so that no case sees the keys of the one before.
    ClassesScope scope(c.reg);
    UseFiles(c.files);
    EXPECT_EQ(RunCheck(category, check, level), c.expected) << c.name;
  }
}

}  // namespace hw::test
