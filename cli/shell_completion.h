// The driver's completion scripts for bash, zsh and fish, made from an option table
// (option_table.h), so that the shells offer the spellings that the parsing takes, each with
// its summary, and zsh none that the parsing refuses beside those already given. The build
// writes the scripts with completion_generator.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/option_table.h"

namespace htmltitles::cli {

enum class Shell { kBash, kZsh, kFish };

// The shell named "bash", "zsh" or "fish"; nothing for any other name.
std::optional<Shell> ShellNamed(std::string_view name);

// What a completion menu shows beside the option: its summary; for an option without one, its
// help with its numbers filled in, up to the end of its first clause or sentence (";", ". "
// or a line break).
std::string CompletionDescription(const Option& option);

// A script for the shell that completes the options' spellings, nothing where a number is due,
// and paths, files and directories, as the operands.
std::string CompletionScript(Shell shell, std::span<const Option> options);

}  // namespace htmltitles::cli
