#include "file_listing.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "exceptions.h"
#include "text_operations.h"

namespace htmltitles {

Text MakeDirectoryPrefix(std::string_view directory, const PathSyntax& syntax) {
  Text prefix(directory);
  if (directory.empty()) {
    return Text(1, syntax.delimiter);
  }
  const std::size_t last = directory.size() - 1;
  // In a double-byte charset the last byte may have the delimiter's value and yet be the second
  // half of a character; such a text still needs its delimiter.
  const bool ends_in_delimiter =
      syntax.IsPathDelimiter(directory[last]) && !syntax.IsTrailByte(directory, last);
  if (!ends_in_delimiter) {
    prefix += syntax.delimiter;
  }
  return prefix;
}

Text DirectoryPartOf(std::string_view path, const PathSyntax& syntax) {
  // One pass from the front keeps track of where characters begin, so that a trail byte
  // with the value of a delimiter is never taken for one.
  std::size_t length = 0;  // bytes up to and including the last separator; 0 for none
  bool last_follows_separator = false;
  bool previous_is_separator = false;
  for (std::size_t pos = 0; pos < path.size();) {
    if (syntax.BeginsDoubleByteCharacter(path, pos)) {
      previous_is_separator = false;
      pos += 2;
      continue;
    }
    const bool separator = syntax.IsDirectorySeparator(path[pos]);
    if (separator) {
      length = pos + 1;
      last_follows_separator = previous_is_separator;
    }
    previous_is_separator = separator;
    ++pos;
  }
  // With "/" as the delimiter, "/a/b" gives "/a", but "/b" keeps its lone "/" and "a//b" gives
  // "a//".
  if (length > 1 && syntax.IsPathDelimiter(path[length - 1]) && !last_follows_separator) {
    --length;
  }
  return Text(path.substr(0, length));
}

void SplitMaskList(std::string_view text, char separator, TStringList& masks) {
  masks.Clear();
  // An empty piece between two separators is kept as a mask, but none follows a final separator:
  // "a;;b" gives "a", "" and "b", while "a;" gives only "a". An empty text gives no masks at all.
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
  // The added period lets "*." match "README" but not "a.txt". It also means that compared is
  // never empty below, so start position 1 is always in range.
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
  // Tested before the range check, so an empty name is a mismatch for any start rather than an
  // error.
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
      // The star first stands for no bytes; its place and the name position are kept for a retry.
      star = m++;
      star_name = n;
    } else if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (star != kNone) {
      // Lets the latest star take one more byte and retries the mask after it. For "*ab" on "aab",
      // "b" fails against the second "a", so the star takes the first "a" and "ab" matches the
      // rest.
      m = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  // The name is used up, so only stars, which can stand for nothing, may remain in the mask.
  while (m < mask.size() && mask[m] == '*') {
    ++m;
  }
  return m == mask.size();
}

bool BuildFileList(std::string_view path, std::uint32_t attribute_mask, TStringList& list,
                   FileSystem& file_system) {
  ListedDirectory listed;
  return BuildFileList(path, attribute_mask, list, file_system, listed);
}

bool BuildFileList(std::string_view path, std::uint32_t attribute_mask, TStringList& list,
                   FileSystem& file_system, ListedDirectory& listed, ListingProgress* progress) {
  const PathSyntax& syntax = file_system.Syntax();
  const Text directory_part = DirectoryPartOf(path, syntax);
  Text directory;
  std::string_view mask_text = path;
  if (!directory_part.empty()) {
    directory = MakeDirectoryPrefix(directory_part, syntax);
    const std::size_t at = UpperAscii(path).find(UpperAscii(directory));
    mask_text =
        at == std::string_view::npos ? std::string_view() : path.substr(at + directory.size());
  }
  TStringList masks;
  SplitMaskList(mask_text, ';', masks);
  std::vector<FileMaskMatcher> matchers;
  matchers.reserve(masks.Count());
  for (const Text& mask : masks) {
    matchers.emplace_back(mask);
  }

  int& error = listed.error;
  error = 0;
  const bool need_directory_bit = (attribute_mask & kAttrDirectory) == 0;
  listed.search = file_system.OpenSearch(directory, need_directory_bit, error);
  DirectorySearch* const search = listed.search.get();
  if (search == nullptr) {
    return false;
  }
  DirectoryEntry entry;
  if (const auto first = search->Next(entry, error); first != DirectorySearch::Step::kEntry) {
    // A directory lists at least "." and "..": one that lists nothing at all was removed
    // while it was read, and is reported as not found rather than without a reason.
    if (first == DirectorySearch::Step::kNoMoreEntries) {
      error = ENOENT;
    }
    return false;
  }
  for (;;) {
    // Only the six attribute bits take part; any higher bits are ignored.
    const std::uint32_t attributes = entry.attributes & kAttrAll;
    const bool attributes_requested = (attributes & attribute_mask) == attributes;
    if (entry.name != "." && entry.name != ".." && attributes_requested) {
      for (FileMaskMatcher& matcher : matchers) {
        if (matcher.Matches(entry.name)) {
          list.Add(entry.name);
          listed.regular_files.push_back(entry.regular_file);
          if (progress != nullptr && list.Count() % ListingProgress::kNamesBetweenProgress == 0) {
            progress->Listed(list.Count());
          }
          break;
        }
      }
    }
    switch (search->Next(entry, error)) {
      case DirectorySearch::Step::kEntry:
        break;
      case DirectorySearch::Step::kNoMoreEntries:
        return true;
      case DirectorySearch::Step::kFailed:
        return false;
    }
  }
}

}  // namespace htmltitles
