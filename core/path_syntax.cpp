/*
 * Tells bytes of double-byte characters from single ones, and supplies the Linux and Windows path
 * rules.
 */
#include "path_syntax.h"

namespace htmltitles {

bool PathSyntax::IsTrailByte(std::string_view text, std::size_t index) const {
  if (delimiter_always_separates && IsPathDelimiter(text[index])) {
    return false;
  }
  std::size_t leads = 0;
  while (leads < index && IsLeadByte(text[index - leads - 1])) {
    ++leads;
  }
  // Lead bytes pair off from the left, so an odd run just before index claims this byte: one lead
  // gives true, two give false.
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

}  // namespace htmltitles
