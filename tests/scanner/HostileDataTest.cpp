// A scan over registry data no well-behaved program writes must end
// normally: long names, huge values, deep nesting, broken strings.
#include "ScanFixture.h"
#include "scanner/CheckTypeManager.h"
#include "shell/Codec.h"

namespace hw::test {
namespace {

class HostileData : public ScanFixture {};

TEST_F(HostileData, FullDeepScanFinishes) {
  const std::wstring base = L"Software\\Hostile";
  const std::wstring longName(255, L'N');
  SetText(HKEY_CURRENT_USER_, base + L"\\" + longName, std::wstring(16383, L'v'), L"C:\\gone\\a.exe");
  // One megabyte values: text full of path fragments, and raw bytes.
  std::wstring big;
  while (big.size() < 512 * 1024) big += L"C:\\a:\\b.exe;\"D:\\x,y.dll' %TEMP%\\ ";
  SetText(HKEY_CURRENT_USER_, base + L"\\Big", L"Text", big);
  SetText(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Hostile\\Big", L"Text", big);
  std::vector<std::uint8_t> bytes(1 << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  SetRaw(HKEY_CURRENT_USER_, base + L"\\Big", L"Bytes", regtype::Binary, bytes);
  SetRaw(HKEY_CURRENT_USER_, base + L"\\Big", L"BytesAsText", regtype::Sz, bytes);
  // Strings without a terminator, of odd length, with lone surrogates.
  SetRaw(HKEY_CURRENT_USER_, base + L"\\Broken", L"NoNul", regtype::Sz, {'C', 0, ':', 0, '\\', 0, 'x', 0});
  SetRaw(HKEY_CURRENT_USER_, base + L"\\Broken", L"Odd", regtype::ExpandSz, {'C', 0, ':', 0, '\\'});
  SetRaw(HKEY_CURRENT_USER_, base + L"\\Broken", L"Surrogates", regtype::Sz,
         {0x00, 0xD8, 0x00, 0xD8, 'C', 0, ':', 0, '\\', 0, 0x00, 0xDC, 0, 0});
  SetRaw(HKEY_CURRENT_USER_, base + L"\\Broken", L"Multi", regtype::MultiSz, {'a', 0, 0, 0, 'b'});
  SetRaw(HKEY_CURRENT_USER_, base + L"\\Broken", L"Dword", regtype::Dword, {1});
  SetRaw(HKEY_CURRENT_USER_, base + L"\\Broken", L"", regtype::Sz, {});
  // 512 levels, a value naming a missing file at the bottom.
  std::wstring deep = base + L"\\Deep";
  for (int i = 0; i < 510; ++i) deep += (i % 2 ? L"\\b" : L"\\a");
  SetText(HKEY_CURRENT_USER_, deep, L"v", L"C:\\deep\\gone.exe");
  SetText(HKEY_CLASSES_ROOT_, L"Hostile\\" + longName, L"x", big);

  TCheckTypeManager table;
  TRegScanner s;
  Capture(s);
  s.SetThreaded(true);   // on the worker, with its own stack
  s.SetIsAdmin(true);
  s.SetScanLevel(slDeep);
  for (int i = 0; i < table.GetCount(); ++i) s.AddScanType(table.GetEntry(i).ScanID);
  s.Start();
  s.WaitForWorker();
  EXPECT_EQ(s.Status(), SStop);
  EXPECT_EQ(messenger->Notices(notice::kScanner).back(), notice::kScanEnded);
  bool deepFound = false;
  for (const auto& r : results) deepFound = deepFound || r.RegData.key == deep;
  EXPECT_TRUE(deepFound);
}

}  // namespace
}  // namespace hw::test
