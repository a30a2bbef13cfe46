// Moments a real directory cannot make, made inside the built driver by a small library that
// the test preloads into it (driver_seams.cpp, through RunOptions::seams): each is set by an
// environment variable of the driver's.
#pragma once

#include <string>

namespace htmltitles::test {

// "NAME": a read of a file whose name is NAME waits for ever, on whichever thread reads it.
inline constexpr char kStallReadingOf[] = "HTMLTITLES_SEAM_STALL_READING_OF";
// A path: the file is made once a read has begun to wait, so that a test knows the driver is
// stuck there.
inline constexpr char kStallCue[] = "HTMLTITLES_SEAM_STALL_CUE";
// "SIGNAL:FD:N": the driver sends itself SIGNAL, on the writing thread, just before its N-th
// write to the descriptor FD (counted from 1).
inline constexpr char kSignalBeforeWrite[] = "HTMLTITLES_SEAM_SIGNAL_BEFORE_WRITE";

inline std::string Seam(const char* name, const std::string& value) {
  return std::string(name) + "=" + value;
}

}  // namespace htmltitles::test
