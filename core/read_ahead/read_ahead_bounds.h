// What reading ahead of the caller may hold, in bytes, and how long the caller looks for an
// outcome before it sleeps: the same for every run, whatever its files come from.
#pragma once

#include <cstddef>

namespace htmltitles {

// The most of one title line a worker reads before it counts the line among the bytes held
// ahead, and the most bytes held ahead of the caller: far above any real title, far below
// what a machine runs out of.
inline constexpr std::size_t kMostTitleLineAhead = std::size_t{1} << 20;
inline constexpr std::size_t kMostBytesAhead = std::size_t{32} << 20;
// Titles up to this long are not counted among the bytes held ahead: the bound in files
// bounds them, and counting each would make every worker change one counter for every file.
inline constexpr std::size_t kUncountedTitle = 4 * 1024;

// A caller whose next outcome is about to be ready looks again this often before it sleeps:
// waking a sleeping thread costs more than reading a small file.
inline constexpr int kLooksBeforeSleeping = 256;

}  // namespace htmltitles
