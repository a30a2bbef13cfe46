// Micro-benchmarks of the title path: line splitting, lowering and searching one line,
// the title of a page held in memory (block-wise scan and whole-file steps), and mask
// matching.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "core/file_listing.h"
#include "core/string_list.h"
#include "core/text_operations.h"
#include "core/title_extraction.h"
#include "core/title_scanner.h"

namespace htmltitles {
namespace {

// A page of the given size whose title follows a head of typical length; with
// title_at_end the title is on the last line instead, so every byte must be examined.
std::string SamplePage(std::size_t size, bool title_at_end = false) {
  std::string page =
      "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n";
  const std::string title = "<title>A Sample Page Of The Benchmark</title>\r\n";
  if (!title_at_end) {
    page += title;
  }
  page += "</head>\r\n<body>\r\n";
  while (page.size() < size) {
    page += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod.</p>\r\n";
  }
  if (title_at_end) {
    page += title;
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

void BM_LowerAndSearchLine(benchmark::State& state) {
  const std::string line =
      "<meta name=\"description\" content=\"A Line Of Typical Length In The Head Of A Page\">";
  Text low;
  for (auto _ : state) {
    low.resize(line.size());
    std::transform(line.begin(), line.end(), low.begin(), LowerAsciiByte);
    benchmark::DoNotOptimize(PositionOf(kOpeningTag, low));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_LowerAndSearchLine);

void BM_ScanTitle(benchmark::State& state) {
  const std::string page = SamplePage(static_cast<std::size_t>(state.range(0)), state.range(1));
  for (auto _ : state) {
    TitleScanner scanner;
    scanner.Feed(page);
    benchmark::DoNotOptimize(scanner.Finish());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ScanTitle)->ArgsProduct({{2 << 10, 100 << 10, 10 << 20}, {0, 1}});

void BM_TitleByLines(benchmark::State& state) {
  const std::string page = SamplePage(static_cast<std::size_t>(state.range(0)), state.range(1));
  TStringList lines;
  for (auto _ : state) {
    SplitTextLines(lines, page);
    benchmark::DoNotOptimize(TitleOfLines(lines));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_TitleByLines)->ArgsProduct({{2 << 10, 100 << 10, 10 << 20}, {0, 1}});

void BM_MatchesFileMask(benchmark::State& state) {
  const std::string name = "Some-Longer-Page-Name.html";
  for (auto _ : state) {
    benchmark::DoNotOptimize(MatchesFileMask(name, "*.htm*", false));
  }
}
BENCHMARK(BM_MatchesFileMask);

}  // namespace
}  // namespace htmltitles
