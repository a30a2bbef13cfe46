/*
 * Writes through stdio and flushes at once, since an error may show only when the buffer is
 * emptied.
 */
#include "core/platform/standard_output.h"

#include <cerrno>
#include <cstdio>

namespace htmltitles {

bool WriteAnswerOnStandardOutput(std::string_view text, int& error) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return true;
  }
  error = errno;
  return error == EPIPE;
}

}  // namespace htmltitles
