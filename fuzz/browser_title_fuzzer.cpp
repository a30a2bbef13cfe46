// The title as a browser shows it, read block by block with the quick scan for plain pages,
// against the HTML parser over the whole page in the encoding taken from its first bytes, as
// the read takes it. The input's first byte says how many of the bytes after it are read
// sizes (1 to 8, used in turn); the rest is the page. Both must give the same title, and it
// must be valid UTF-8. Pages past 64 KiB take the reads of later blocks, and of a page read
// anew.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decode/browser_title.h"
#include "core/decode/browser_title_read.h"
#include "core/decode/encoding_sniffing.h"
#include "core/decode/text_decoding.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/memory_file.h"

namespace htmltitles::fuzz {
namespace {

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Sequence sequence = Utf8SequenceAt(text, at);
    if (sequence.length == 0 || sequence.valid != sequence.length) {
      return false;
    }
    at += sequence.length;
  }
  return true;
}

void PrintTitle(const char* label, const std::optional<std::string>& title) {
  if (title) {
    PrintEscaped(label, *title);
  } else {
    std::fprintf(stderr, "%s: no title\n", label);
  }
}

}  // namespace
}  // namespace htmltitles::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace htmltitles;
  using namespace htmltitles::fuzz;
  if (size == 0) {
    return 0;
  }
  const auto [reads, page] = SplitInput(data, size);

  const std::optional<std::string> expected =
      BrowserTitle(page, SniffEncoding(page.substr(0, kBrowserTitleSniffedBytes))).title;
  MemoryFile file(page, reads);
  std::optional<std::string> title;
  int error = 0;
  FUZZ_CHECK(ReadBrowserTitle(file, title, error));
  if (title != expected) {
    PrintTitle("read block by block", title);
    PrintTitle("parsed whole", expected);
    FUZZ_CHECK(title == expected);
  }
  FUZZ_CHECK(!title || IsValidUtf8(*title));
  return 0;
}
