// The full backup on Windows or under Wine, by hand (no benchmark library
// exists for the Windows build): the registry editor's export alone against
// the whole backup (the same export, then packed through our ZIP), and the
// peak working set of packing and extracting a 200 MB export.
//   x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
//     -I src bench/win32/full_backup_bench_win32.cpp build/win64/libhwwin32.a build/win64/libhwcore.a \
//     -lz -ladvapi32 -lshell32 -lshlwapi -lole32 -loleaut32 -luuid -lpsapi -static -o build/win64/full_backup_bench.exe
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "backup/FullBackup.h"
#include "registry/RegEditCommand.h"
#include "shell/Codec.h"
#include "shell/Processes.h"
#include "shell/SystemFlags.h"
#include "shell/win32/Win32System.h"
#include "shell/zip/ZipReader.h"
#include "shell/zip/ZipWriter.h"

namespace {

// Uses the steady clock, so a change of the system time during a run cannot distort the figure.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The peak is a high-water mark for the whole life of the process and never falls, so one reading
// means little: compare two readings to see what the work between them added.
std::size_t PeakWorkingSetKb() {
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
  return c.PeakWorkingSetSize / 1024;
}

// Writes whole records until the file holds at least the asked size, so it can end up to one
// record over. Each record is built and written by itself, which keeps the big text out of memory
// and out of the peak measured later.
void WriteExport(const std::wstring& path, std::uint64_t bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  hw::Bytes chunk = hw::ToUtf16Le(L"Windows Registry Editor Version 5.00\r\n\r\n");
  std::fwrite(chunk.data(), 1, chunk.size(), f);
  std::uint64_t written = chunk.size();
  for (unsigned i = 0; written < bytes; ++i) {
    // The running number makes each key different. A record is 162 characters, about 324 bytes in
    // UTF-16, so 200 MB takes some 647,000 records and the number keeps its six digits.
    chunk = hw::ToUtf16Le(L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{" + std::to_wstring(100000 + i) +
                          L"-0000-0000-C000-000000000046}\\InprocServer32]\r\n@=\"C:\\\\Windows\\\\System32\\\\ole32.dll\"\r\n"
                          L"\"ThreadingModel\"=\"Both\"\r\n\r\n");
    std::fwrite(chunk.data(), 1, chunk.size(), f);
    written += chunk.size();
  }
  std::fclose(f);
}

}  // namespace

int wmain() {
  using namespace hw;
  auto sys = std::make_shared<Win32System>();
  SetSystem(sys);
  SetFlags(ComputeFlags(*sys));
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW ends its path with a backslash, and this one does too, so names are simply
  // appended.
  const std::wstring dir = std::wstring(temp) + L"hw-full-backup-bench\\";
  CreateDirectoryW(dir.c_str(), nullptr);

  const int runs = 3;
  double exportOnly = 0, whole = 0;
  std::uint64_t exportBytes = 0, archiveBytes = 0;
  for (int i = 0; i < runs; ++i) {
    const std::wstring plain = dir + L"plain.reg";
    // From the second run on, the previous export would still be here.
    DeleteFileW(plain.c_str());
    auto t0 = std::chrono::steady_clock::now();
    RunHiddenPumping(RegEditFileCommand(L"/e", plain), 0);
    exportOnly += Seconds(t0);

    t0 = std::chrono::steady_clock::now();
    const TFullBackupResult r = MakeFullBackup(dir, L"bench", {});
    whole += Seconds(t0);
    if (!r.ok) {
      std::printf("backup failed: %s\n", ToUtf8(r.error).c_str());
      return 1;
    }
    // The sizes are those of the last run, while the times are summed over all runs.
    exportBytes = r.exportBytes;
    WIN32_FILE_ATTRIBUTE_DATA a{};
    GetFileAttributesExW(r.archive.c_str(), GetFileExInfoStandard, &a);
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
    archiveBytes = (static_cast<std::uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  }
  std::printf("export alone: %.2f s, full backup (export + pack): %.2f s, ratio %.2f (mean of %d)\n", exportOnly / runs,
              whole / runs, whole / exportOnly, runs);
  std::printf("export %llu bytes, archive %llu bytes (%.1f %%)\n", static_cast<unsigned long long>(exportBytes),
              static_cast<unsigned long long>(archiveBytes), 100.0 * archiveBytes / exportBytes);

  const std::wstring big = dir + L"big.reg";
  WriteExport(big, 200ull << 20);
  // Taken after the backup runs and the writing of the big file, so their peak is already
  // included. If packing and extracting stay below it, both printed figures are equal.
  const std::size_t before = PeakWorkingSetKb();
  auto t0 = std::chrono::steady_clock::now();
  std::wstring error;
  zip::ZipOneFile(dir + L"big.rbk", L"FullReg.rbk", big, {}, error);
  const double pack = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  zip::TZipReader reader;
  // The entry list is touched only once Open has succeeded.
  const bool ok = reader.Open(dir + L"big.rbk") && reader.Extract(reader.Entries()[0], dir + L"big-out.reg");
  const double extract = Seconds(t0);
  std::printf("200 MB export: pack %.2f s, checked extraction %.2f s (%s); peak working set %zu kB before, %zu kB after\n",
              pack, extract, ok ? "ok" : "FAILED", before, PeakWorkingSetKb());
  // The files go first, since RemoveDirectoryW removes only an empty folder.
  for (const wchar_t* f : {L"plain.reg", L"bench.rbk", L"big.reg", L"big.rbk", L"big-out.reg"}) DeleteFileW((dir + f).c_str());
  RemoveDirectoryW(dir.c_str());
  return 0;
}
