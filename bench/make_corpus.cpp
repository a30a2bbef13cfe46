// Writes a deterministic corpus of HTML pages into a folder for the whole-program
// benchmarks: make_corpus FOLDER COUNT SIZE [UNTITLED]. Every page has its title in its
// first kilobyte, except UNTITLED pages spread over the corpus, which have none and so are
// read whole; the rest is paragraphs of filler up to SIZE bytes. The same arguments always
// give the same bytes.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace {

bool ParseCount(std::string_view text, std::size_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

std::string Page(std::size_t index, std::size_t size, bool titled, std::mt19937_64& random) {
  static constexpr std::string_view kWords[] = {
      "lorem", "ipsum", "dolor", "sit",   "amet", "consectetur", "adipiscing", "elit",
      "sed",   "do",    "Title", "TITLE", "<b>",  "</b>",        "&amp;",      "caf\xC3\xA9"};
  std::string page =
      "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
      "<meta name=\"viewport\" content=\"width=device-width\">\r\n" +
      (titled ? "<title>Corpus Page " + std::to_string(index) + " Of The Benchmark</title>\r\n"
              : std::string()) +
      "</head>\r\n<body>\r\n";
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
  while (page.size() < size) {
    page += "<p>";
    for (int word = 0; word < 12; ++word) {
      page += kWords[pick(random)];
      page += ' ';
    }
    page += "</p>\r\n";
  }
  page.resize(std::max(size, page.find("</head>")));
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = 0;
  std::size_t size = 0;
  std::size_t untitled = 0;
  if ((argc != 4 && argc != 5) || !ParseCount(argv[2], count) || !ParseCount(argv[3], size) ||
      (argc == 5 && (!ParseCount(argv[4], untitled) || untitled > count))) {
    std::fputs("usage: make_corpus FOLDER COUNT SIZE [UNTITLED]\n", stderr);
    return 64;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  std::mt19937_64 random(count * 1'000'003 + size);
  for (std::size_t index = 0; index < count; ++index) {
    char name[32];
    std::snprintf(name, sizeof name, "page%06zu.html", index);
    // Page i is untitled when the count of untitled pages up to it grows there.
    const bool titled = (index + 1) * untitled / count == index * untitled / count;
    const std::string page = Page(index, size, titled, random);
    std::ofstream(folder / name, std::ios::binary)
        .write(page.data(), static_cast<std::streamsize>(page.size()));
  }
  return 0;
}
