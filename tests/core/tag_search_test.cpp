// The byte searches under the title scan: the vector search must find exactly the byte the
// plain one finds, wherever it stands in a block of 16 or 32, for every start and end, and
// must read no byte beyond what its callers promise.
#include "core/title/tag_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace htmltitles {
namespace {

using namespace std::string_view_literals;

constexpr ByteSearch kSearches[] = {ByteSearch::kPlain, ByteSearch::kVector};

// The tag's ">" distances from its "<": 6 for "<title>", 7 for "</title>".
bool IsTagCandidate(const char* p) {
  return *p == '\0' || (*p == '<' && (p[6] == '>' || p[7] == '>'));
}

bool IsLineEnd(char byte) {
  return byte == '\r' || byte == '\n' || byte == '\0';
}

// Random bytes, mostly filler, with the bytes that matter and their look-alikes above 127
// ('<' | 0x80, '>' | 0x80, LF | 0x80) at the given share.
std::string RandomBytes(std::mt19937_64& random, std::size_t size, int special_percent) {
  static constexpr std::string_view kSpecial = "<<<>>>\0\r\n/\xBC\xBE\x8A"sv;
  std::string bytes(size, 'x');
  for (char& byte : bytes) {
    if (static_cast<int>(random() % 100) < special_percent) {
      byte = kSpecial[random() % kSpecial.size()];
    }
  }
  return bytes;
}

// A copy in memory of exactly its own size, so that a read past it is caught under ASan.
std::unique_ptr<char[]> ExactCopy(const std::string& bytes) {
  auto copy = std::make_unique<char[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), copy.get());
  return copy;
}

TEST(TagSearch, FindsTheFirstCandidateForEveryStartAndEnd) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 200; ++round) {
    const int special_percent = round % 2 == 0 ? 3 : 40;
    const std::size_t size = random() % 80;
    // Seven readable bytes past the last position searched.
    const std::string bytes = RandomBytes(random, size + 7, special_percent);
    const std::unique_ptr<char[]> copy = ExactCopy(bytes);
    const char* const data = copy.get();
    SCOPED_TRACE(testing::PrintToString(bytes));
    for (std::size_t from = 0; from <= size; ++from) {
      for (std::size_t last = from; last <= size; ++last) {
        const char* expected = std::find_if(data + from, data + last,
                                            [](const char& byte) { return IsTagCandidate(&byte); });
        for (ByteSearch search : kSearches) {
          ASSERT_EQ(NextTagCandidate(data + from, data + last, search), expected)
              << "from " << from << " last " << last << " search " << static_cast<int>(search);
        }
      }
    }
  }
}

TEST(TagSearch, FindsTheFirstLineEndForEveryStartAndEnd) {
  std::mt19937_64 random(11);
  for (int round = 0; round < 200; ++round) {
    const int special_percent = round % 2 == 0 ? 2 : 30;
    const std::string bytes = RandomBytes(random, random() % 80, special_percent);
    const std::unique_ptr<char[]> copy = ExactCopy(bytes);
    const char* const data = copy.get();
    SCOPED_TRACE(testing::PrintToString(bytes));
    for (std::size_t from = 0; from <= bytes.size(); ++from) {
      for (std::size_t end = from; end <= bytes.size(); ++end) {
        const char* expected = std::find_if(data + from, data + end, IsLineEnd);
        for (ByteSearch search : kSearches) {
          ASSERT_EQ(NextLineEnd(data + from, data + end, search), expected)
              << "from " << from << " end " << end << " search " << static_cast<int>(search);
        }
      }
    }
  }
}

TEST(TagSearch, FindsTheFirstNamedTagCandidateForEveryStartAndEnd) {
  static constexpr std::string_view kTags[] = {"<title", "</title"};
  static constexpr std::string_view kLetters = "<<</tTeEx\x0F\x94"sv;
  std::mt19937_64 random(13);
  for (int round = 0; round < 200; ++round) {
    const std::string_view tag = kTags[round % 2];
    const std::size_t size = random() % 80;
    std::string bytes(size + tag.size() - 1, 'x');
    for (char& byte : bytes) {
      byte = kLetters[random() % kLetters.size()];
    }
    const std::unique_ptr<char[]> copy = ExactCopy(bytes);
    const char* const data = copy.get();
    SCOPED_TRACE(testing::PrintToString(bytes));
    const auto lower = [](char byte) { return static_cast<char>(byte | 0x20); };
    const auto is_candidate = [&](const char& byte) {
      const char* p = &byte;
      return *p == '<' && lower(p[1]) == tag[1] && lower(p[tag.size() - 1]) == tag.back();
    };
    for (std::size_t from = 0; from <= size; ++from) {
      for (std::size_t last = from; last <= size; ++last) {
        const char* expected = std::find_if(data + from, data + last, is_candidate);
        for (ByteSearch search : kSearches) {
          ASSERT_EQ(NextNamedTagCandidate(data + from, data + last, tag, search), expected)
              << "from " << from << " last " << last << " search " << static_cast<int>(search);
        }
      }
    }
  }
}

}  // namespace
}  // namespace htmltitles
