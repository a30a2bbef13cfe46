// The block-wise title scan against the plain steps. The input's first byte says how many
// of the bytes after it are piece sizes (1 to 8, used in turn; 0 is an empty piece); the
// rest is the file. The same text goes through TitleScanner fed in those pieces (with the
// vector byte search and with the plain one), through ExtractTitle and ExtractTitleByLines
// on a file whose reads return those sizes, and through SplitTextLines + TitleOfLines on
// the whole text: all must agree. The two byte searches must also agree on the text itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/listing/string_list.h"
#include "core/title/tag_search.h"
#include "core/title/title_by_lines.h"
#include "core/title/title_extraction.h"
#include "core/title/title_scanner.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/memory_file.h"

namespace htmltitles::fuzz {
namespace {

class MemoryFileSystem final : public FileSystem {
 public:
  MemoryFileSystem(std::string_view bytes, const std::vector<std::size_t>& reads)
      : bytes_(bytes), reads_(reads) {}

  const PathSyntax& Syntax() const override { return syntax_; }
  std::unique_ptr<DirectorySearch> OpenSearch(const Text&, bool, int& error) override {
    error = 2;
    return nullptr;
  }
  std::unique_ptr<OpenedFile> OpenFile(const Text&, int&) override {
    return std::make_unique<MemoryFile>(bytes_, reads_);
  }
  Text FullPathName(const Text& path) override { return path; }
  Text ErrorMessage(int) override { return {}; }

 private:
  PathSyntax syntax_ = LinuxPathSyntax();
  std::string_view bytes_;
  const std::vector<std::size_t>& reads_;
};

std::optional<Text> ByScanner(std::string_view text, const std::vector<std::size_t>& pieces,
                              ByteSearch search) {
  TitleScanner scanner(search);
  std::size_t next = 0;
  while (!text.empty()) {
    const std::size_t length = std::min(pieces[next++ % pieces.size()], text.size());
    if (!scanner.Feed(text.substr(0, length))) {
      break;
    }
    text.remove_prefix(length);
  }
  return scanner.Finish();
}

void ExpectSame(const char* route, const std::optional<Text>& got,
                const std::optional<Text>& expected) {
  if (got == expected) {
    return;
  }
  std::fprintf(stderr, "%s disagrees with the line search\n", route);
  if (got) {
    PrintEscaped("got", *got);
  } else {
    std::fprintf(stderr, "got no title\n");
  }
  if (expected) {
    PrintEscaped("expected", *expected);
  } else {
    std::fprintf(stderr, "expected no title\n");
  }
  FUZZ_CHECK(got == expected);
}

}  // namespace
}  // namespace htmltitles::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace htmltitles;
  using namespace htmltitles::fuzz;
  if (size == 0) {
    return 0;
  }
  const auto [pieces, text] = SplitInput(data, size);

  TStringList lines;
  SplitTextLines(lines, text);
  const std::optional<Text> expected = TitleOfLines(lines);
  if (expected) {
    // Lowered, trimmed and from one line.
    FUZZ_CHECK(expected->find_first_of(std::string_view("\r\n\0", 3)) == Text::npos);
    FUZZ_CHECK(std::none_of(expected->begin(), expected->end(),
                            [](char c) { return c >= 'A' && c <= 'Z'; }));
    FUZZ_CHECK(expected->empty() || (static_cast<unsigned char>(expected->front()) > 32 &&
                                     static_cast<unsigned char>(expected->back()) > 32));
  }

  ExpectSame("TitleScanner", ByScanner(text, pieces, ByteSearch::kVector), expected);
  ExpectSame("TitleScanner (plain search)", ByScanner(text, pieces, ByteSearch::kPlain), expected);

  // The text is the end of the input buffer, so a read past it is caught under ASan.
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* const last = end - std::min<std::size_t>(text.size(), 7);
  FUZZ_CHECK(NextTagCandidate(begin, last, ByteSearch::kVector) ==
             NextTagCandidate(begin, last, ByteSearch::kPlain));
  FUZZ_CHECK(NextLineEnd(begin, end, ByteSearch::kVector) ==
             NextLineEnd(begin, end, ByteSearch::kPlain));

  MemoryFileSystem file_system(text, pieces);
  ExpectSame("ExtractTitle", ExtractTitle("page.htm", file_system), expected);
  TStringList scratch;
  scratch.Add("left over from the previous file");
  ExpectSame("ExtractTitleByLines", ExtractTitleByLines("page.htm", scratch, file_system),
             expected);
  return 0;
}
