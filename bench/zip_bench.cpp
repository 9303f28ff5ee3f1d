// The ZIP container on registration-file text: packing and checked
// extraction speed, and the peak memory of packing and extracting a 200 MB
// export (the process's peak resident size, which must stay near its size
// before the run: the file is streamed, never read whole).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/Codec.h"
#include "shell/zip/ZipReader.h"
#include "shell/zip/ZipWriter.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "hw-zip-bench";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// A registration file like the editor's export, written in pieces.
fs::path ExportOfSize(std::uint64_t bytes) {
  const fs::path p = Folder() / ("export-" + std::to_string(bytes >> 20) + "MB.reg");
  if (fs::exists(p) && fs::file_size(p) >= bytes) return p;
  std::FILE* f = std::fopen(p.c_str(), "wb");
  hw::Bytes chunk = hw::ToUtf16Le(L"Windows Registry Editor Version 5.00\r\n\r\n");
  std::fwrite(chunk.data(), 1, chunk.size(), f);
  std::uint64_t written = chunk.size();
  for (unsigned i = 0; written < bytes; ++i) {
    const std::wstring block =
        L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{" + std::to_wstring(100000 + i) +
        L"-0000-0000-C000-000000000046}\\InprocServer32]\r\n@=\"C:\\\\Windows\\\\System32\\\\ole32.dll\"\r\n"
        L"\"ThreadingModel\"=\"Both\"\r\n\"Data\"=hex:" + std::to_wstring(i % 97) + L",00,01,fe,ff,10,20\r\n\r\n";
    chunk = hw::ToUtf16Le(block);
    std::fwrite(chunk.data(), 1, chunk.size(), f);
    written += chunk.size();
  }
  std::fclose(f);
  return p;
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_PackExport(benchmark::State& state) {
  const std::uint64_t size = static_cast<std::uint64_t>(state.range(0)) << 20;
  const fs::path src = ExportOfSize(size);
  const std::wstring archive = (Folder() / "pack.rbk").wstring();
  for (auto _ : state) {
    std::wstring error;
    if (!hw::zip::ZipOneFile(archive, L"FullReg.rbk", src.wstring(), {}, error)) state.SkipWithError("pack failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["ratio_percent"] = 100.0 * static_cast<double>(fs::file_size(fs::path(archive))) / static_cast<double>(size);
}
BENCHMARK(BM_PackExport)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_ExtractExport(benchmark::State& state) {
  const std::uint64_t size = static_cast<std::uint64_t>(state.range(0)) << 20;
  const fs::path src = ExportOfSize(size);
  const std::wstring archive = (Folder() / "extract.rbk").wstring();
  std::wstring error;
  hw::zip::ZipOneFile(archive, L"FullReg.rbk", src.wstring(), {}, error);
  for (auto _ : state) {
    hw::zip::TZipReader r;
    if (!r.Open(archive) || !r.Extract(r.Entries()[0], (Folder() / "out.reg").wstring())) state.SkipWithError("extract failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ExtractExport)->Arg(20)->Unit(benchmark::kMillisecond);

// One pack and one checked extraction of a 200 MB export; the counters are
// the peak resident size before and after (kB) and its growth.
void BM_PeakMemory200MB(benchmark::State& state) {
  const fs::path src = ExportOfSize(200ull << 20);
  const std::wstring archive = (Folder() / "big.rbk").wstring();
  const long before = PeakRssKb();
  for (auto _ : state) {
    std::wstring error;
    if (!hw::zip::ZipOneFile(archive, L"FullReg.rbk", src.wstring(), {}, error)) state.SkipWithError("pack failed");
    hw::zip::TZipReader r;
    if (!r.Open(archive) || !r.Extract(r.Entries()[0], (Folder() / "big-out.reg").wstring()))
      state.SkipWithError("extract failed");
  }
  const long after = PeakRssKb();
  state.counters["peak_rss_before_kB"] = static_cast<double>(before);
  state.counters["peak_rss_after_kB"] = static_cast<double>(after);
  state.counters["peak_growth_kB"] = static_cast<double>(after - before);
}
BENCHMARK(BM_PeakMemory200MB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
