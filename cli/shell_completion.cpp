#include "cli/shell_completion.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "cli/usage_text.h"

namespace htmltitles::cli {
namespace {

constexpr std::string_view kProgram = "htmltitles-cli";

constexpr std::string_view kMadeFromTheTable =
    "# Made from the driver's option table when it is built: changes belong in the table.\n";

// Each character of text that is one of special, preceded by escape.
std::string Escaped(std::string_view text, std::string_view special, char escape = '\\') {
  std::string escaped;
  for (const char character : text) {
    if (special.find(character) != std::string_view::npos) {
      escaped += escape;
    }
    escaped += character;
  }
  return escaped;
}

// Text as one word in single quotes for bash and zsh, which take no escape inside them: a
// quote ends them, comes escaped, and they begin again.
std::string SingleQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char character : text) {
    if (character == '\'') {
      quoted += "'\\''";
    } else {
      quoted += character;
    }
  }
  return quoted + "'";
}

// The pieces one after another. Appending, rather than adding a literal to a string, keeps
// GCC 12's overlap warning quiet at -O2.
std::string Concatenated(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) {
    text += piece;
  }
  return text;
}

// Text as one word in single quotes for fish, which takes \' and \\ inside them.
std::string FishQuoted(std::string_view text) {
  return Concatenated({"'", Escaped(text, "\\'"), "'"});
}

std::string ShortSpelling(const Option& option) {
  return std::string{'-', option.short_name};
}

std::string LongSpelling(const Option& option) {
  return "--" + std::string(option.long_name);
}

// The spellings of the option as a command line gives them: "-H", "--with-filename"; "--".
std::vector<std::string> Spellings(const Option& option) {
  std::vector<std::string> spellings;
  if (option.short_name != '\0') {
    spellings.push_back(ShortSpelling(option));
  }
  spellings.push_back(LongSpelling(option));
  return spellings;
}

// The spellings of the option itself, where it has two, and of those it does not combine
// with: zsh offers none of them once the option is on the line.
std::vector<std::string> Excluded(const Option& option, std::span<const Option> options) {
  std::vector<std::string> excluded;
  if (option.short_name != '\0') {
    excluded = Spellings(option);
  }
  for (const std::string_view refused : option.refused_with) {
    const auto other = std::find_if(options.begin(), options.end(), [&](const Option& candidate) {
      return !refused.empty() && candidate.long_name == refused;
    });
    if (other != options.end()) {
      const std::vector<std::string> spellings = Spellings(*other);
      excluded.insert(excluded.end(), spellings.begin(), spellings.end());
    }
  }
  return excluded;
}

std::string Joined(const std::vector<std::string>& words, std::string_view separator) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) {
      joined += separator;
    }
    joined += word;
  }
  return joined;
}

// A number (or a pattern, which is not completed either) is due after a word that is the
// spelling of an option that takes one, or a bundle of short options that ends with one ("-Hj");
// bash splits "--threads=" into "--threads" and "=". What follows "--" is operands. Paths are
// completed with bash's own file completion, so that bash-completion is not needed.
std::string BashScript(std::span<const Option> options) {
  std::vector<std::string> words;
  std::vector<std::string> before_number;
  std::vector<std::string> before_file;
  std::string short_numbers;
  for (const Option& option : options) {
    const std::vector<std::string> spellings = Spellings(option);
    words.insert(words.end(), spellings.begin(), spellings.end());
    if (option.TakesFile()) {
      before_file.insert(before_file.end(), spellings.begin(), spellings.end());
    }
    if (option.TakesNumber() || option.TakesPattern()) {
      before_number.insert(before_number.end(), spellings.begin(), spellings.end());
      if (option.short_name != '\0') {
        short_numbers += option.short_name;
      }
    }
  }
  if (!short_numbers.empty()) {
    before_number.push_back("-[!-]*[" + short_numbers + "]");
  }

  std::string script =
      "# bash completion for htmltitles-cli: its options, and paths as operands.\n";
  script += kMadeFromTheTable;
  script +=
      "_htmltitles_cli() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]}\n"
      "  local prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
      "  if [[ $prev == = && $COMP_CWORD -gt 1 ]]; then\n"
      "    prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
      "  fi\n"
      "  COMPREPLY=()\n";
  if (!before_number.empty() || !before_file.empty()) {
    script += "  case $prev in\n";
    if (!before_number.empty()) {
      script += "    " + Joined(before_number, " | ") + ") return 0 ;;\n";
    }
    if (!before_file.empty()) {
      script += "    " + Joined(before_file, " | ") +
                ")\n"
                "      compopt -o filenames 2>/dev/null\n"
                "      mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
                "      return 0 ;;\n";
    }
    script += "  esac\n";
  }
  script +=
      "  local word options_ended=\n"
      "  for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
      "    if [[ $word == -- ]]; then\n"
      "      options_ended=1\n"
      "    fi\n"
      "  done\n"
      "  if [[ $cur == -* && -z $options_ended ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -W " +
      SingleQuoted(Joined(words, " ")) +
      " -- \"$cur\")\n"
      "    return 0\n"
      "  fi\n"
      "  compopt -o filenames 2>/dev/null\n"
      "  mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
      "}\n"
      "complete -F _htmltitles_cli " +
      std::string(kProgram) + "\n";
  return script;
}

// _arguments: -s takes bundled short options, -S "--" as the end of the options. An option's
// spellings exclude each other and those of the options it does not combine with; one that
// may be given more than once (a pattern) is offered again. A number follows its short
// spelling attached or as the next word, its long one after "=" or as the next word, and is
// not completed.
std::string ZshScript(std::span<const Option> options) {
  std::string script = "#compdef htmltitles-cli\n";
  script += "# zsh completion for htmltitles-cli: its options, and paths as operands.\n";
  script += kMadeFromTheTable;
  script += "_arguments -s -S \\\n";
  for (const Option& option : options) {
    // What zsh shows of the option, and the value it takes, after its spellings.
    std::string described = Concatenated({"[", Escaped(CompletionDescription(option), "\\]"), "]"});
    if (option.TakesValue()) {
      described += Concatenated(
          {":", Escaped(option.value_name, "\\:"), option.TakesFile() ? ":_files" : ": "});
    }
    const std::vector<std::string> excluded = Excluded(option, options);
    const std::string group =
        excluded.empty() ? std::string() : Concatenated({"(", Joined(excluded, " "), ")"});
    const std::string before = Concatenated({group, option.TakesPattern() ? "*" : ""});
    script += "  ";
    if (option.EndsOptions()) {
      script += SingleQuoted("--" + described);
    } else if (option.short_name == '\0') {
      script += SingleQuoted(before + LongSpelling(option) + (option.TakesValue() ? "=" : "") +
                             described);
    } else {
      const std::string short_spelling = ShortSpelling(option) + (option.TakesValue() ? "+" : "");
      const std::string long_spelling = LongSpelling(option) + (option.TakesValue() ? "=" : "");
      script += SingleQuoted(before);
      script += Concatenated({"{", short_spelling, ",", long_spelling, "}"});
      script += SingleQuoted(described);
    }
    script += " \\\n";
  }
  script += "  '*:path:_files'\n";
  return script;
}

// fish completes paths wherever no option's value is due, and knows "--" as the end of the
// options; "--" itself is offered where an option could stand.
std::string FishScript(std::span<const Option> options) {
  std::string script =
      "# fish completion for htmltitles-cli: its options, and paths as operands.\n";
  script += kMadeFromTheTable;
  const std::string command = "complete -c " + std::string(kProgram);
  for (const Option& option : options) {
    script += command;
    if (option.EndsOptions()) {
      script +=
          " -n 'string match -q -- \"-*\" (commandline -ct); and not contains -- -- (commandline "
          "-opc)' -a '\\--'";
    } else {
      if (option.short_name != '\0') {
        script += " -s " + FishQuoted(std::string(1, option.short_name));
      }
      script += " -l " + FishQuoted(option.long_name);
      if (option.TakesNumber() || option.TakesPattern()) {
        script += " -x";
      } else if (option.TakesFile()) {
        script += " -r -F";
      }
    }
    script += " -d " + FishQuoted(CompletionDescription(option)) + "\n";
  }
  return script;
}

}  // namespace

std::optional<Shell> ShellNamed(std::string_view name) {
  if (name == "bash") {
    return Shell::kBash;
  }
  if (name == "zsh") {
    return Shell::kZsh;
  }
  if (name == "fish") {
    return Shell::kFish;
  }
  return std::nullopt;
}

std::string CompletionDescription(const Option& option) {
  std::string help = option.summary.empty() ? HelpWithNumbers(option) : std::string(option.summary);
  std::size_t end = std::min(help.find_first_of(";\n"), help.find(". "));
  help.resize(std::min(end, help.size()));
  // A menu line shows no tab or other control character.
  std::replace_if(
      help.begin(), help.end(), [](char character) { return character >= 0 && character < ' '; },
      ' ');
  const std::size_t last = help.find_last_not_of(" .");
  help.resize(last == std::string::npos ? 0 : last + 1);
  return help;
}

std::string CompletionScript(Shell shell, std::span<const Option> options) {
  switch (shell) {
    case Shell::kBash:
      return BashScript(options);
    case Shell::kZsh:
      return ZshScript(options);
    case Shell::kFish:
      return FishScript(options);
  }
  return {};
}

}  // namespace htmltitles::cli
