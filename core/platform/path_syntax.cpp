/*
 * Tells the halves of double-byte characters apart from delimiters, and folds absolute paths by
 * cutting them at each "/" and keeping the surviving parts on a stack.
 */
#include "core/platform/path_syntax.h"

#include <vector>

namespace htmltitles {

bool PathSyntax::IsTrailByte(std::string_view text, std::size_t index) const {
  if (delimiter_always_separates && IsPathDelimiter(text[index])) {
    return false;
  }
  // Lead bytes pair up from the left: in the Windows syntax with lead byte 0x81, a "\" after one
  // 0x81 is a trail byte, after two it stands alone.
  std::size_t leads = 0;
  while (leads < index && IsLeadByte(text[index - leads - 1])) {
    ++leads;
  }
  return leads % 2 == 1;
}

bool PathSyntax::BeginsDoubleByteCharacter(std::string_view text, std::size_t index) const {
  return IsLeadByte(text[index]) && index + 1 < text.size() &&
         !(delimiter_always_separates && IsPathDelimiter(text[index + 1]));
}

PathSyntax LinuxPathSyntax() {
  return PathSyntax{};
}

PathSyntax WindowsPathSyntax() {
  PathSyntax syntax;
  syntax.delimiter = '\\';
  syntax.drive_delimiter = ':';
  syntax.delimiter_always_separates = false;
  return syntax;
}

std::string NormalizeAbsolutePath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    const std::string_view part = path.substr(pos, end - pos);
    // At the root ".." drops nothing: "/../a" gives "/a".
    if (part == "..") {
      if (!parts.empty()) {
        parts.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  std::string result;
  for (std::string_view part : parts) {
    result += '/';
    result += part;
  }
  // A closing "/" is kept: "/a/./b/../c/" gives "/a/c/", while "/a/.." gives "/".
  if (result.empty() || path.ends_with('/')) {
    result += '/';
  }
  return result;
}

}  // namespace htmltitles
