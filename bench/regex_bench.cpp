// The regular-expression engine against std::wregex on the scanner's kind
// of patterns and texts: compiled once, matched many times.
#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

#include "shell/Regex.h"

namespace {

struct Work {
  const wchar_t* pattern;
  const wchar_t* stdPattern;   // the same for ECMAScript, which wants literal braces escaped
  std::vector<std::wstring> texts;
};

// A function-local static is built on first use, so it is ready when the initialiser of kWork
// calls this before main.
const std::vector<std::wstring>& Texts() {
  static const std::vector<std::wstring> texts = {
      L"\"C:\\Program Files\\Common Files\\Vendor\\Shared\\helper.exe\" /background -k netsvcs",
      L"rundll32.exe C:\\Windows\\system32\\shell32.dll,Control_RunDLL desk.cpl",
      L"@%SystemRoot%\\system32\\shell32.dll,-21787",
      L"CLSID\\{00021401-0000-0000-C000-000000000046}\\InprocServer32",
      L"D:\\Games\\Some Game With A Long Name\\bin\\x64\\launcher.exe",
      L"just some display text without any path in it at all, quite long to scan",
  };
  return texts;
}

// The position in this array is the benchmark argument. The second form also uses lazy
// quantifiers, which change how far a match reaches but not whether there is one. With std::wregex
// the four patterns hit 1, 3, 1 and 1 of the six texts.
const Work kWork[] = {
    {L"{\\w{8}-\\w{4}-\\w{4}-\\w{4}-\\w{12}}", L"\\{\\w{8}-\\w{4}-\\w{4}-\\w{4}-\\w{12}\\}", Texts()},
    {L"([A-Za-z]:\\\\[^/:\\*\\?<>\\|]+\\.\\w*)[ |\\/\\,\\;\\\\]?",
     L"([A-Za-z]:\\\\[^/:\\*\\?<>\\|]+?\\.\\w*?)[ |\\/\\,\\;\\\\]??", Texts()},
    {L"^\\w:\\\\.*", L"^\\w:\\\\.*?", Texts()},
    {L"[\\/\\*\\?\"\"<>\\|\\^]", L"[\\/\\*\\?\"\"<>\\|\\^]", Texts()},
};

void BM_OwnEngine(benchmark::State& state) {
  const Work& w = kWork[state.range(0)];
  // Compiled before the loop, so only matching is timed.
  const hw::TRegex re(w.pattern);
  std::size_t hits = 0;
  for (auto _ : state)
    for (const auto& t : w.texts) hits += re.Matches(t);
  benchmark::DoNotOptimize(hits);
  // One item is one text, six per iteration, so the reported rate is texts per second.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.texts.size()));
}

void BM_StdWregex(benchmark::State& state) {
  const Work& w = kWork[state.range(0)];
  const std::wregex re(w.stdPattern, std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
  std::size_t hits = 0;
  // regex_search accepts a match anywhere in the text; regex_match would demand the whole text and
  // change the hits.
  for (auto _ : state)
    for (const auto& t : w.texts) hits += std::regex_search(t, re);
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.texts.size()));
}

void BM_OwnEngineCachedByText(benchmark::State& state) {
  const Work& w = kWork[state.range(0)];
  std::size_t hits = 0;
  for (auto _ : state)
    for (const auto& t : w.texts) hits += hw::RegexMatches(w.pattern, t);
  // The pattern goes in as text on each call, so the time includes whatever it costs to get from
  // that text to a usable expression.
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.texts.size()));
}

// The text has no c, so the match must fail. Twenty letters can be split into a and aa in 10,946
// ways, and a matcher that tried them all would never finish the longer texts.
void BM_PathologicalOwn(benchmark::State& state) {
  const hw::TRegex re(L"(a|aa)*c");
  const std::wstring text(static_cast<std::size_t>(state.range(0)), L'a');
  for (auto _ : state) benchmark::DoNotOptimize(re.Matches(text));
}

// The range 0 to 3 covers the four entries of kWork; a new entry needs a higher end here, and a
// higher end without one reads past the array.
BENCHMARK(BM_OwnEngine)->DenseRange(0, 3);
BENCHMARK(BM_StdWregex)->DenseRange(0, 3);
BENCHMARK(BM_OwnEngineCachedByText)->DenseRange(0, 3);
// Each length is ten times the one before, so time in proportion to length also grows about
// tenfold per step.
BENCHMARK(BM_PathologicalOwn)->Arg(20)->Arg(200)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
