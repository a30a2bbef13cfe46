// Writes a deterministic corpus of HTML pages into a folder for the whole-program
// benchmarks. The same arguments always give the same bytes.
//
//   make_corpus FOLDER COUNT SIZE [UNTITLED]
//     Every page has its title in its first kilobyte, except UNTITLED pages spread over the
//     corpus, which have none and so are read whole; the rest is paragraphs of filler up to
//     SIZE bytes.
//   make_corpus --title-lines FOLDER COUNT SMALLEST [LARGEST]
//     Every page is one title line of SMALLEST bytes, or of a size drawn from SMALLEST to
//     LARGEST: each title is about as large as its file, for the memory a run holds.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace {

constexpr char kUsage[] =
    "usage: make_corpus FOLDER COUNT SIZE [UNTITLED]\n"
    "       make_corpus --title-lines FOLDER COUNT SMALLEST [LARGEST]\n";

constexpr std::string_view kWords[] = {
    "lorem", "ipsum", "dolor", "sit",   "amet", "consectetur", "adipiscing", "elit",
    "sed",   "do",    "Title", "TITLE", "<b>",  "</b>",        "&amp;",      "caf\xC3\xA9"};

constexpr std::string_view kHead =
    "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
    "<meta name=\"viewport\" content=\"width=device-width\">\r\n";

bool ParseCount(std::string_view text, std::size_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

std::string_view Word(std::mt19937_64& random) {
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
  return kWords[pick(random)];
}

std::string Page(std::size_t index, std::size_t size, bool titled, std::mt19937_64& random) {
  std::string page =
      std::string(kHead) +
      (titled ? "<title>Corpus Page " + std::to_string(index) + " Of The Benchmark</title>\r\n"
              : std::string()) +
      "</head>\r\n<body>\r\n";
  while (page.size() < size) {
    page += "<p>";
    for (int word = 0; word < 12; ++word) {
      page += Word(random);
      page += ' ';
    }
    page += "</p>\r\n";
  }
  page.resize(std::max(size, page.find("</head>")));
  return page;
}

// A page of about size bytes, nearly all of them one title line.
std::string TitleLinePage(std::size_t index, std::size_t size, std::mt19937_64& random) {
  constexpr std::string_view kTail =
      "</title>\r\n</head>\r\n<body>\r\n<p>One long title line.</p>\r\n</body>\r\n</html>\r\n";
  std::string page = std::string(kHead) + "<title>Long Title " + std::to_string(index) + ": ";
  page.reserve(size + 16);
  while (page.size() + kTail.size() < size) {
    page += Word(random);
    page += ' ';
  }
  page += kTail;
  return page;
}

void Write(const std::filesystem::path& folder, std::size_t index, const std::string& page) {
  char name[32];
  std::snprintf(name, sizeof name, "page%06zu.html", index);
  std::ofstream(folder / name, std::ios::binary)
      .write(page.data(), static_cast<std::streamsize>(page.size()));
}

int TitleLines(const std::filesystem::path& folder, std::size_t count, std::size_t smallest,
               std::size_t largest) {
  std::filesystem::create_directories(folder);
  std::mt19937_64 random(count * 1'000'003 + smallest + largest);
  std::uniform_int_distribution<std::size_t> pick_size(smallest, largest);
  for (std::size_t index = 0; index < count; ++index) {
    Write(folder, index, TitleLinePage(index, pick_size(random), random));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = 0;
  std::size_t size = 0;
  if (argc > 1 && std::string_view(argv[1]) == "--title-lines") {
    std::size_t largest = 0;
    if ((argc != 5 && argc != 6) || !ParseCount(argv[3], count) || !ParseCount(argv[4], size) ||
        (argc == 6 && (!ParseCount(argv[5], largest) || largest < size))) {
      std::fputs(kUsage, stderr);
      return 64;
    }
    return TitleLines(argv[2], count, size, argc == 6 ? largest : size);
  }
  std::size_t untitled = 0;
  if ((argc != 4 && argc != 5) || !ParseCount(argv[2], count) || !ParseCount(argv[3], size) ||
      (argc == 5 && (!ParseCount(argv[4], untitled) || untitled > count))) {
    std::fputs(kUsage, stderr);
    return 64;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  std::mt19937_64 random(count * 1'000'003 + size);
  for (std::size_t index = 0; index < count; ++index) {
    // Page i is untitled when the count of untitled pages up to it grows there.
    const bool titled = (index + 1) * untitled / count == index * untitled / count;
    Write(folder, index, Page(index, size, titled, random));
  }
  return 0;
}
