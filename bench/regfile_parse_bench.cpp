// Reading registration files as a backup check and a restore do: bytes to
// text, the parse, and the content model. A 100 MB export of the kind the
// registry editor writes (hex data wrapped onto continuation lines), one
// value continued over many lines, and a file of [-key] lines: each should
// cost time in proportion to its size. Counters give the throughput and the
// peak memory the step added (Linux: VmHWM after clearing it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "cleaner/BackupCheck.h"
#include "registry/RegFileReader.h"
#include "shell/Codec.h"

namespace {

using namespace hw;

// Resident-set figures of this process, in kB (0 where /proc is missing).
long ProcStatus(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return 0;
}

void ResetPeak() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// A version 5 export of about `bytes` bytes (UTF-16LE with byte-order mark):
// keys with a string, a number, an expandable string and 200 bytes of
// binary data wrapped the editor's way.
Bytes MakeExport(std::size_t bytes) {
  std::wstring text = L"Windows Registry Editor Version 5.00\r\n";
  std::wstring hex;
  for (int i = 0; i < 200; ++i) {
    wchar_t b[4];
    std::swprintf(b, 4, L"%02x", (i * 37) & 0xFF);
    hex += b;
    if (i + 1 < 200) hex += (i % 25 == 24) ? L",\\\r\n  " : L",";
  }
  text.reserve(bytes / 2 + 4096);
  for (std::size_t k = 0; text.size() * 2 < bytes; ++k) {
    const std::wstring n = std::to_wstring(k);
    text += L"\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{" + n + L"-0000-0000-C000-000000000046}\\InprocServer32]\r\n";
    text += L"@=\"C:\\\\Windows\\\\System32\\\\component" + n + L".dll\"\r\n";
    text += L"\"ThreadingModel\"=\"Apartment\"\r\n\"Count\"=dword:0000001a\r\n";
    text += L"\"Path\"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,74,00,25,00,00,00\r\n";
    text += L"\"Blob\"=hex:" + hex + L"\r\n";
  }
  return EncodeText(text, TextEncoding::Utf16Le);
}

void Report(benchmark::State& state, std::size_t bytes, long peakKb, long baseKb) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_added_MB"] = static_cast<double>(peakKb - baseKb) / 1024.0;
}

void BM_Parse100MBExport(benchmark::State& state) {
  const Bytes file = MakeExport(100u * 1000u * 1000u);
  long peak = 0, base = 0;
  std::size_t keys = 0;
  for (auto _ : state) {
    base = ProcStatus("VmRSS");
    ResetPeak();
    const RegFileParse parse = ParseRegText(DecodeRegFile(file));
    const TRegFileContent content(parse);
    keys = content.Keys().size();
    peak = ProcStatus("VmHWM");
    benchmark::DoNotOptimize(keys);
  }
  state.counters["keys"] = static_cast<double>(keys);
  Report(state, file.size(), peak, base);
}
BENCHMARK(BM_Parse100MBExport)->Unit(benchmark::kMillisecond)->Iterations(1);

// One value continued over `range(0)` lines: the time per line stays flat.
void BM_ContinuedValue(benchmark::State& state) {
  std::wstring text = L"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\K]\r\n\"x\"=hex:00";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += L",\\\r\n  01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10";
  text += L"\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(ParseRegText(text).ops.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ContinuedValue)->Arg(2000)->Arg(16000)->Arg(128000)->Unit(benchmark::kMillisecond);

// `range(0)` keys, then a [-key] line for each: the content model visits
// only what each deletion removes.
void BM_KeysThenDeletions(benchmark::State& state) {
  std::wstring text = L"Windows Registry Editor Version 5.00\r\n";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += L"[HKEY_CURRENT_USER\\S\\K" + std::to_wstring(i) + L"]\r\n\"v\"=\"1\"\r\n";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += L"[-HKEY_CURRENT_USER\\S\\K" + std::to_wstring(i) + L"]\r\n";
  const RegFileParse parse = ParseRegText(text);
  for (auto _ : state) benchmark::DoNotOptimize(TRegFileContent(parse).Keys().size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeysThenDeletions)->Arg(16000)->Arg(128000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
