// Micro-benchmarks of the title path: line splitting, the per-line search, and mask matching.
#include <benchmark/benchmark.h>

#include <string>

#include "core/file_listing.h"
#include "core/string_list.h"
#include "core/title_extraction.h"

namespace htmltitles {
namespace {

std::string SamplePage(std::size_t size) {
  std::string page = "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n";
  page += "<title>A Sample Page Of The Benchmark</title>\r\n</head>\r\n<body>\r\n";
  while (page.size() < size) {
    page += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod.</p>\r\n";
  }
  return page;
}

void BM_SplitTextLines(benchmark::State& state) {
  const std::string page = SamplePage(static_cast<std::size_t>(state.range(0)));
  TStringList lines;
  for (auto _ : state) {
    SplitTextLines(lines, page);
    benchmark::DoNotOptimize(lines.Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_SplitTextLines)->Arg(2 << 10)->Arg(100 << 10)->Arg(10 << 20);

void BM_MatchesFileMask(benchmark::State& state) {
  const std::string name = "Some-Longer-Page-Name.html";
  for (auto _ : state) {
    benchmark::DoNotOptimize(MatchesFileMask(name, "*.htm*", false));
  }
}
BENCHMARK(BM_MatchesFileMask);

}  // namespace
}  // namespace htmltitles
