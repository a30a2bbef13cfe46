// The answer a program gives on standard output and then exits with, such as its help or its
// version, written whole.
#pragma once

#include <string_view>

namespace htmltitles {

// Writes text on standard output and flushes it. True also where the reader has gone away
// (EPIPE, once SIGPIPE is ignored): nobody is left to read the answer. False with error set
// where the write fails otherwise.
bool WriteAnswerOnStandardOutput(std::string_view text, int& error);

}  // namespace htmltitles
