// SplitTextLines on any bytes: no line holds CR, LF or NUL; the lines with their breaks
// (CR LF, then CR or LF) give back the text up to its first NUL, a last line without a
// break included; and the lines are those of another way of splitting: every CR LF, then
// every lone CR, made a LF, and the text cut at each LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/listing/string_list.h"
#include "core/title/title_by_lines.h"
#include "fuzz/fuzz_check.h"

namespace htmltitles::fuzz {
namespace {

std::vector<std::string> SplitByReplacing(std::string_view text) {
  std::string unified;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;  // the LF that follows stands for both
    }
    unified += text[i] == '\r' ? '\n' : text[i];
  }
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < unified.size()) {
    std::size_t end = unified.find('\n', begin);
    if (end == std::string::npos) {
      end = unified.size();
    }
    lines.emplace_back(unified, begin, end - begin);
    begin = end + 1;
  }
  return lines;
}

}  // namespace
}  // namespace htmltitles::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace htmltitles;
  using namespace htmltitles::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view text = input.substr(0, input.find('\0'));

  TStringList lines;
  lines.Add("from an earlier file");
  SplitTextLines(lines, text);

  std::size_t pos = 0;
  for (std::size_t index = 0; index < lines.Count(); ++index) {
    const Text& line = lines[index];
    FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == Text::npos);
    FUZZ_CHECK(text.substr(pos, line.size()) == line);
    pos += line.size();
    // Each line but a last one that reaches the end of the text has its break.
    if (pos == text.size()) {
      FUZZ_CHECK(index + 1 == lines.Count());
      FUZZ_CHECK(!line.empty());
      break;
    }
    if (text.substr(pos, 2) == "\r\n") {
      pos += 2;
    } else {
      FUZZ_CHECK(text[pos] == '\r' || text[pos] == '\n');
      ++pos;
    }
  }
  FUZZ_CHECK(pos == text.size());

  const std::vector<std::string> expected = SplitByReplacing(text);
  FUZZ_CHECK(lines.Count() == expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    FUZZ_CHECK(lines[index] == expected[index]);
  }
  return 0;
}
