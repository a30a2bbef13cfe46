#include "core/listing/file_masks.h"

#include <algorithm>

#include "core/failures/exceptions.h"
#include "core/title/text_operations.h"

namespace htmltitles {

void SplitMaskList(std::string_view text, char separator, TStringList& masks) {
  masks.Clear();
  while (!text.empty()) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) {
      masks.Add(text);
      break;
    }
    masks.Add(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
}

namespace {

// The mask test with the mask already in its compared form (upper-cased for the
// case-insensitive test). compared is scratch space for the name, reused across calls so
// that a listing allocates nothing per entry.
bool MatchesPreparedMask(std::string_view name, std::string_view mask, bool case_sensitive,
                         Text& compared) {
  if (mask.empty() || mask == "*" || mask == "*.*") {
    return true;
  }
  compared.assign(name);
  if (!case_sensitive) {
    std::transform(compared.begin(), compared.end(), compared.begin(), UpperAsciiByte);
  }
  if (name.find('.') == std::string_view::npos) {
    compared += '.';
  }
  return MatchWildcard(mask, compared, 1);
}

}  // namespace

bool MatchesFileMask(std::string_view name, std::string_view mask, bool case_sensitive) {
  Text compared;
  return MatchesPreparedMask(name, case_sensitive ? Text(mask) : UpperAscii(mask), case_sensitive,
                             compared);
}

FileMaskMatcher::FileMaskMatcher(std::string_view mask) : upper_mask_(UpperAscii(mask)) {}

bool FileMaskMatcher::Matches(std::string_view name) {
  return MatchesPreparedMask(name, upper_mask_, false, compared_);
}

bool MatchWildcard(std::string_view mask, std::string_view name, std::int64_t start) {
  if (mask.empty()) {
    throw EJclError("Search string cannot be blank");
  }
  if (mask == "*") {
    return true;
  }
  if (name.empty()) {
    return false;
  }
  if (start < 1 || start > static_cast<std::int64_t>(name.size())) {
    throw EJclError("Argument out of range");
  }
  name.remove_prefix(static_cast<std::size_t>(start - 1));

  // Greedy matching that backtracks only to the latest "*": linear for the usual masks.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t m = 0;
  std::size_t n = 0;
  std::size_t star = kNone;
  std::size_t star_name = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      star_name = n;
    } else if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (star != kNone) {
      m = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') {
    ++m;
  }
  return m == mask.size();
}

}  // namespace htmltitles
