// The clean benchmark on the Win32 registry (under Wine or on Windows), by
// hand: no benchmark library exists for the Windows build.
//   x86_64-w64-mingw32-g++ -std=c++20 -O2 -municode -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
//     -I src -I bench bench/win32/clean_bench_win32.cpp \
//     build/win64/libhwwin32.a build/win64/libhwcore.a -ladvapi32 -static -o build/win64/clean_bench.exe
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "CleanBenchData.h"
#include "cleaner/RegCleaner.h"
#include "registry/win32/Win32Registry.h"

int wmain() {
  using namespace hw;
  auto reg = std::make_shared<Win32Registry>();
  SetRegistry(reg);
  reg->DeleteTree(HKEY_CURRENT_USER_, bench::kBenchKey, 0);
  bench::Fill(*reg);
  const std::vector<TResultData> entries = bench::Entries();
  std::vector<const TResultData*> ptrs;
  for (const auto& e : entries) ptrs.push_back(&e);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  TRegCleaner cleaner;
  cleaner.SetEntriesList(ptrs);
  cleaner.SetBackupPath(std::wstring(temp) + L"hw-clean-bench\\");
  cleaner.SetAppPath(temp);
  cleaner.SetThreaded(false);
  const auto start = std::chrono::steady_clock::now();
  cleaner.Execute();
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const TCleanTimings& t = cleaner.Timings();
  const double sum = t.backup + t.verify + t.removal;
  std::printf("clean of %zu entries: %.3f s (backup %.0f%%, verification %.0f%%, removal %.0f%%), removed %d, failed %d%s\n",
              entries.size(), total, 100 * t.backup / sum, 100 * t.verify / sum, 100 * t.removal / sum,
              cleaner.DelInfo().SafeKeys, cleaner.DelInfo().FailRemove, cleaner.BackupError().empty() ? "" : " BACKUP FAILED");
  reg->DeleteTree(HKEY_CURRENT_USER_, bench::kBenchKey, 0);
  DeleteFileW((cleaner.BackupPath() + cleaner.BackupFile() + L".reg").c_str());
  return 0;
}
