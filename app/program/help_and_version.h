// The window program's answers to --help and --version: written on standard output before
// anything of Qt's is made, so that they need no display. Every other argument is passed
// over, as it always is, and the window starts.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace htmltitles {

enum class ProgramAnswer { kHelp, kVersion };

// What the arguments (those after the program's name) ask for: the help where one of them is
// "--help", also beside "--version", as the driver has it; else the version where one is
// "--version"; else nothing.
std::optional<ProgramAnswer> AnswerAsked(std::span<const char* const> arguments);

// "htmltitles VERSION" and a newline; or the usage: what the window is, that it takes no
// other options, and where the driver and the manuals are.
std::string_view AnswerText(ProgramAnswer answer);

// Writes the answer on standard output and returns the exit status: 0, also where the reader
// has gone away; 74 with a line on standard error where the text cannot be written.
int WriteAnswer(ProgramAnswer answer);

}  // namespace htmltitles
