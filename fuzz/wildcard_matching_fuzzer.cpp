// The wildcard and file mask matching against a plain recursive matcher. Input: a flag
// byte (bit 0: case-sensitive mask, bit 1: the start is a full 64-bit number), eight bytes
// of start position (little-endian; without bit 1 only the first, as a signed byte), then
// the mask, a NUL, and the name. MatchWildcard must give the plain matcher's answer or
// throw EJclError exactly where its contract says; MatchesFileMask must never throw.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/listing/file_listing.h"
#include "fuzz/fuzz_check.h"

namespace htmltitles::fuzz {
namespace {

// "*" any run of bytes, "?" one byte, any other byte itself; the whole name must match.
// Memoised on the two positions, so a mask full of stars stays quadratic.
class PlainMatcher {
 public:
  PlainMatcher(std::string_view mask, std::string_view name)
      : mask_(mask), name_(name), memo_((mask.size() + 1) * (name.size() + 1), kUnknown) {}

  bool Matches() { return From(0, 0); }

 private:
  static constexpr char kUnknown = 2;

  bool From(std::size_t m, std::size_t n) {
    char& known = memo_[m * (name_.size() + 1) + n];
    if (known == kUnknown) {
      known = Compute(m, n) ? 1 : 0;
    }
    return known == 1;
  }

  bool Compute(std::size_t m, std::size_t n) {
    if (m == mask_.size()) {
      return n == name_.size();
    }
    if (mask_[m] == '*') {
      return From(m + 1, n) || (n < name_.size() && From(m, n + 1));
    }
    if (n == name_.size()) {
      return false;
    }
    return (mask_[m] == '?' || mask_[m] == name_[n]) && From(m + 1, n + 1);
  }

  std::string_view mask_;
  std::string_view name_;
  std::vector<char> memo_;
};

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return upper;
}

bool PlainFileMaskMatch(std::string_view name, std::string_view mask, bool case_sensitive) {
  if (mask.empty() || mask == "*" || mask == "*.*") {
    return true;
  }
  std::string compared = case_sensitive ? std::string(name) : Upper(name);
  if (name.find('.') == std::string_view::npos) {
    compared += '.';
  }
  const std::string pattern = case_sensitive ? std::string(mask) : Upper(mask);
  return PlainMatcher(pattern, compared).Matches();
}

void Report(std::string_view mask, std::string_view name, std::int64_t start) {
  PrintEscaped("mask", mask);
  PrintEscaped("name", name);
  std::fprintf(stderr, "start %lld\n", static_cast<long long>(start));
}

}  // namespace
}  // namespace htmltitles::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace htmltitles;
  using namespace htmltitles::fuzz;
  if (size < 9) {
    return 0;
  }
  const bool case_sensitive = (data[0] & 1) != 0;
  std::int64_t start = static_cast<std::int8_t>(data[1]);
  if ((data[0] & 2) != 0) {
    std::memcpy(&start, data + 1, sizeof start);
  }
  const std::string_view rest(reinterpret_cast<const char*>(data) + 9, size - 9);
  const std::size_t split = rest.find('\0');
  const std::string_view mask = rest.substr(0, split);
  const std::string_view name =
      split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  // The plain matcher's table grows with the product of the lengths.
  if ((mask.size() + 2) * (name.size() + 2) > (1u << 20)) {
    return 0;
  }

  // MatchWildcard: blank mask first, then exactly "*", then an empty name, then the start.
  const bool must_throw =
      mask.empty() || (mask != "*" && !name.empty() &&
                       (start < 1 || start > static_cast<std::int64_t>(name.size())));
  bool threw = false;
  bool matched = false;
  try {
    matched = MatchWildcard(mask, name, start);
  } catch (const EJclError&) {
    threw = true;
  }
  if (threw != must_throw) {
    Report(mask, name, start);
    FUZZ_CHECK(threw == must_throw);
  }
  if (!threw) {
    const bool expected =
        mask == "*" ||
        (!name.empty() &&
         PlainMatcher(mask, name.substr(static_cast<std::size_t>(start - 1))).Matches());
    if (matched != expected) {
      Report(mask, name, start);
      FUZZ_CHECK(matched == expected);
    }
  }

  bool file_mask_matched = false;
  try {
    file_mask_matched = MatchesFileMask(name, mask, case_sensitive);
  } catch (const EJclError&) {
    Report(mask, name, 1);
    FUZZ_CHECK(!"MatchesFileMask threw EJclError");
  }
  if (file_mask_matched != PlainFileMaskMatch(name, mask, case_sensitive)) {
    Report(mask, name, 1);
    std::fprintf(stderr, "case-sensitive %d\n", case_sensitive);
    FUZZ_CHECK(file_mask_matched == PlainFileMaskMatch(name, mask, case_sensitive));
  }
  return 0;
}
