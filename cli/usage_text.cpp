/*
 * Builds the usage text during static initialization, by putting the option lines between a fixed
 * opening and a fixed end. MakeUsage first goes through all options to find the widest spelling,
 * which sets the column where the help begins, then goes through them again for each group and
 * writes those that belong to it. Numbers are put into an option's help before it is wrapped, so
 * that line widths count the digits and not the placeholders.
 */
#include "cli/usage_text.h"

#include <algorithm>
#include <string_view>

#include "cli/option_table.h"

namespace htmltitles::cli {
namespace {

constexpr std::string_view kOpening =
    "Usage: htmltitles-cli [OPTION]... [--] [PATH]...\n"
    "  or:  htmltitles-cli [OPTION]... --files-from=FILE\n"
    "  or:  htmltitles-cli [OPTION]... --files0-from=FILE\n"
    "  or:  htmltitles-cli --check [OPTION]... [PATH]...\n"
    "Prints the title of every HTML file (*.htm*) in each directory PATH, one per\n"
    "line, in the order the directory lists them, and of each file PATH, in the order\n"
    "given. Without PATH, the current directory is read; an empty PATH is the root\n"
    "directory. A file PATH, a listed path or standard input (-) that holds a web\n"
    "archive (WARC, plain or gzip) gives the title of each of its HTML records, in\n"
    "the archive's order; with -r, so do the files named *.warc and *.warc.gz met in\n"
    "the walk.\n"
    "The time the whole run took goes to standard error.\n";

constexpr std::string_view kEnd =
    "Exit status: 0 done, 1 a directory cannot be listed, 2 a file (or the list of\n"
    "paths) cannot be read, 64 wrong usage, 74 the titles cannot be written,\n"
    "129 hung up (SIGHUP), 130 interrupted (SIGINT), 143 terminated (SIGTERM).\n"
    "With --check: 0 no finding, 1 findings, 2 a page (or the list of paths) cannot\n"
    "be read or a directory cannot be listed, the others as above.\n";

struct Group {
  OptionGroup group;
  std::string_view heading;
};

// The headings appear in this order. An option whose group has no entry here gets no line, though
// its spelling still counts towards the width of the column.
constexpr Group kGroups[] = {
    {OptionGroup::kOutput, "Output:"},
    {OptionGroup::kCheck, "Checks:"},
    {OptionGroup::kReading, "Reading:"},
    {OptionGroup::kOther, "Other:"},
};

// How the option is spelled at the start of its line: "-H, --with-filename", with blanks
// where there is no short form, so that the long forms line up.
std::string Spelling(const Option& option) {
  if (option.EndsOptions()) {
    return "--";
  }
  std::string spelling =
      option.short_name != '\0' ? std::string{'-', option.short_name, ','} : std::string("   ");
  spelling += " --";
  spelling += option.long_name;
  if (option.TakesValue()) {
    spelling += ' ';
    spelling += option.value_name;
  }
  return spelling;
}

// Appends the words of text as lines that begin at column indent (the first after what
// usage holds of it already) and end by kUsageWidth; a word wider than that stands alone.
void AppendWrapped(std::string& usage, std::string_view text, std::size_t indent) {
  std::size_t column = indent;
  bool line_empty = true;
  const auto break_line = [&] {
    usage += '\n';
    usage.append(indent, ' ');
    column = indent;
    line_empty = true;
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const char separator = text[at];
    // Blanks here just part words; the one that is written comes before the next word, so a run of
    // them comes out as one.
    if (separator == ' ') {
      ++at;
      continue;
    }
    if (separator == '\n') {
      break_line();
      ++at;
      continue;
    }
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    const std::string_view word = text.substr(at, end - at);
    // The 1 is the blank before the word: from column 70 a word of 9 ends at 80 and stays, one of
    // 10 moves down. An empty line is not broken, or a word too wide for any line would leave a
    // blank line above it.
    if (!line_empty && column + 1 + word.size() > kUsageWidth) {
      break_line();
    }
    if (!line_empty) {
      usage += ' ';
      ++column;
    }
    usage += word;
    column += word.size();
    line_empty = false;
    at = end;
  }
  usage += '\n';
}

std::string MakeUsage() {
  std::size_t widest = 0;
  for (const Option& option : Options()) {
    widest = std::max(widest, Spelling(option).size());
  }
  constexpr std::size_t kMargin = 2;
  const std::size_t indent = kMargin + widest + 2;

  std::string usage(kOpening);
  for (const Group& group : kGroups) {
    usage += '\n';
    usage += group.heading;
    usage += '\n';
    for (const Option& option : Options()) {
      if (option.group != group.group) {
        continue;
      }
      std::string spelling = Spelling(option);
      // This pads and cannot cut, since the width is widest + 2: with a widest spelling of 19, the
      // help begins after 23 columns.
      spelling.resize(indent - kMargin, ' ');
      usage.append(kMargin, ' ');
      usage += spelling;
      AppendWrapped(usage, HelpWithNumbers(option), indent);
    }
  }
  usage += '\n';
  usage += kEnd;
  return usage;
}

}  // namespace

std::string HelpWithNumbers(const Option& option) {
  std::string help(option.help);
  for (const HelpNumber& number : option.help_numbers) {
    // An empty name would be found at every position, and the loop below would insert numbers
    // without end.
    if (number.name.empty()) {
      continue;
    }
    for (std::size_t at = help.find(number.name); at != std::string::npos;
         at = help.find(number.name, at)) {
      const std::string value = std::to_string(number.value);
      help.replace(at, number.name.size(), value);
      // The search goes on behind the digits just written, so they are not searched themselves.
      at += value.size();
    }
  }
  return help;
}

// An initializer in another source file cannot count on this being filled yet.
const std::string kUsage = MakeUsage();

}  // namespace htmltitles::cli
