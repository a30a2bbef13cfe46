// Micro-benchmarks of the title path: line splitting, lowering and searching one line,
// the title of a page held in memory (block-wise scan and whole-file steps), and mask
// matching.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/decode/browser_title.h"
#include "core/decode/browser_title_read.h"
#include "core/listing/file_listing.h"
#include "core/listing/string_list.h"
#include "core/title/text_operations.h"
#include "core/title/title_by_lines.h"
#include "core/title/title_scanner.h"

namespace htmltitles {
namespace {

// Where SamplePage puts the title: after a head of typical length, on the last line (so
// every byte must be examined), or nowhere. The values are the benchmarks' second argument.
enum TitleWhere { kTitleAtTop = 0, kTitleAtEnd = 1, kNoTitle = 2 };

// A page of the given size with its title at the given place.
std::string SamplePage(std::size_t size, std::int64_t place = kTitleAtTop) {
  std::string page =
      "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n";
  const std::string title = "<title>A Sample Page Of The Benchmark</title>\r\n";
  if (place == kTitleAtTop) {
    page += title;
  }
  page += "</head>\r\n<body>\r\n";
  while (page.size() < size) {
    page += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod.</p>\r\n";
  }
  if (place == kTitleAtEnd) {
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
BENCHMARK(BM_ScanTitle)->ArgsProduct({{2 << 10, 100 << 10, 10 << 20}, {0, 1, 2}});

// The title as a browser shows it, parsed from the page's first bytes up to the end of the
// first title end tag, as the driver's reading gives them, and from the whole page.
void BM_BrowserTitle(benchmark::State& state) {
  const std::string page = SamplePage(static_cast<std::size_t>(state.range(0)), state.range(1));
  const std::size_t end = page.find("</title>");
  const std::string_view head = state.range(2) == 0 || end == std::string::npos
                                    ? std::string_view(page)
                                    : std::string_view(page).substr(0, end + 8);
  for (auto _ : state) {
    benchmark::DoNotOptimize(BrowserTitle(head));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * head.size()));
}
BENCHMARK(BM_BrowserTitle)->ArgsProduct({{2 << 10, 100 << 10}, {0, 2}, {0, 1}});

// A page held in memory, read as a file.
class PageInMemory final : public OpenedFile {
 public:
  explicit PageInMemory(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t Read(char* buffer, std::size_t count, int& /*error*/) override {
    const std::size_t got = std::min(count, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, got);
    position_ += got;
    return got;
  }
  bool Rewind(int& /*error*/) override {
    position_ = 0;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

// A page read for its title as a browser shows it, by the quick scan or, with a script
// first, by the parser; without and with where the title begins.
void BM_ReadBrowserTitle(benchmark::State& state) {
  const std::string sample = SamplePage(static_cast<std::size_t>(state.range(0)), state.range(1));
  const std::string page = state.range(2) == 0 ? sample : "<script></script>" + sample;
  TitlePlace place;
  TitlePlace* const wanted = state.range(3) == 0 ? nullptr : &place;
  for (auto _ : state) {
    PageInMemory file(page);
    std::optional<std::string> title;
    int error = 0;
    benchmark::DoNotOptimize(ReadBrowserTitle(file, title, error, kMostBrowserTitleHead, wanted));
    benchmark::DoNotOptimize(title);
  }
}
BENCHMARK(BM_ReadBrowserTitle)->ArgsProduct({{2 << 10, 100 << 10}, {0, 1}, {0, 1}, {0, 1}});

// The same scan fed in the 64 KiB blocks that ExtractTitle reads.
void BM_ScanTitleInBlocks(benchmark::State& state) {
  const std::string page = SamplePage(static_cast<std::size_t>(state.range(0)), state.range(1));
  const std::string_view bytes = page;
  constexpr std::size_t kBlock = 64 << 10;
  for (auto _ : state) {
    TitleScanner scanner;
    std::size_t at = 0;
    while (at < bytes.size() && scanner.Feed(bytes.substr(at, kBlock))) {
      at += kBlock;
    }
    benchmark::DoNotOptimize(scanner.Finish());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ScanTitleInBlocks)->Args({10 << 20, kNoTitle});

// The plain byte search that builds without SSE2 use.
void BM_ScanTitlePlainSearch(benchmark::State& state) {
  const std::string page = SamplePage(static_cast<std::size_t>(state.range(0)), state.range(1));
  for (auto _ : state) {
    TitleScanner scanner(ByteSearch::kPlain);
    scanner.Feed(page);
    benchmark::DoNotOptimize(scanner.Finish());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ScanTitlePlainSearch)->Args({10 << 20, kNoTitle});

void BM_TitleByLines(benchmark::State& state) {
  const std::string page = SamplePage(static_cast<std::size_t>(state.range(0)), state.range(1));
  TStringList lines;
  for (auto _ : state) {
    SplitTextLines(lines, page);
    benchmark::DoNotOptimize(TitleOfLines(lines));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_TitleByLines)->ArgsProduct({{2 << 10, 100 << 10, 10 << 20}, {0, 1, 2}});

void BM_MatchesFileMask(benchmark::State& state) {
  const std::string name = "Some-Longer-Page-Name.html";
  for (auto _ : state) {
    benchmark::DoNotOptimize(MatchesFileMask(name, "*.htm*", false));
  }
}
BENCHMARK(BM_MatchesFileMask);

}  // namespace
}  // namespace htmltitles
