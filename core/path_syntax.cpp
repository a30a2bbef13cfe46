#include "path_syntax.h"

namespace htmltitles {

bool PathSyntax::IsTrailByte(std::string_view text, std::size_t index) const {
  std::size_t leads = 0;
  while (leads < index && IsLeadByte(text[index - leads - 1])) {
    ++leads;
  }
  return leads % 2 == 1;
}

PathSyntax LinuxPathSyntax() {
  return PathSyntax{};
}

PathSyntax WindowsPathSyntax() {
  PathSyntax syntax;
  syntax.delimiter = '\\';
  syntax.drive_delimiter = ':';
  return syntax;
}

}  // namespace htmltitles
