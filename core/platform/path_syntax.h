// How paths are spelled: the path delimiter, the drive delimiter if the system has one,
// and which bytes begin a double-byte character in the system's 8-bit charset.
// The listing takes all three from here, so the same rules run in either syntax.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace htmltitles {

struct PathSyntax {
  char delimiter = '/';
  std::optional<char> drive_delimiter;
  // Where the system splits paths at every delimiter byte, whatever stands before it, the
  // delimiter is never the second byte of a double-byte character (Linux: "/" always
  // separates). Where it is false, a lead byte takes the delimiter byte after it as its
  // partner.
  bool delimiter_always_separates = true;
  // lead_bytes[b] is true when byte b begins a double-byte character.
  std::array<bool, 256> lead_bytes{};

  bool IsLeadByte(char byte) const { return lead_bytes[static_cast<unsigned char>(byte)]; }
  bool IsPathDelimiter(char byte) const { return byte == delimiter; }
  bool IsDirectorySeparator(char byte) const {
    return byte == delimiter || (drive_delimiter && byte == *drive_delimiter);
  }
  // A byte is a trail byte when an odd number of consecutive lead bytes stand right before it,
  // unless it is a delimiter that always separates.
  bool IsTrailByte(std::string_view text, std::size_t index) const;
  // Whether the byte at index begins a two-byte character: a lead byte with a partner.
  bool BeginsDoubleByteCharacter(std::string_view text, std::size_t index) const;
};

// "/" and no drive, single-byte charset.
PathSyntax LinuxPathSyntax();
// "\" and ":", single-byte charset unless lead bytes are set afterwards.
PathSyntax WindowsPathSyntax();

// Folds ".", ".." and repeated "/" of an absolute Linux path without looking at the disk.
std::string NormalizeAbsolutePath(std::string_view path);

}  // namespace htmltitles
