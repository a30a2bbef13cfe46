#include "option_table.h"

#include "cli/command_line.h"
#include "core/read_threads.h"

namespace htmltitles::cli {
namespace {

constexpr NumberRange kThreads{1, kMostReadThreads};

constexpr Option kOptions[] = {
    {.short_name = 'H',
     .long_name = "with-filename",
     .group = OptionGroup::kOutput,
     .flag = [](CommandLine& line) -> bool& { return line.format.with_file_name; },
     .help = "put the file's name and a tab before each title"},
    {.short_name = '0',
     .long_name = "null",
     .group = OptionGroup::kOutput,
     .flag = [](CommandLine& line) -> bool& { return line.format.null_terminated; },
     .help = "end each line with NUL instead of a newline"},
    {.long_name = "json",
     .group = OptionGroup::kOutput,
     .flag = [](CommandLine& line) -> bool& { return line.format.json; },
     .help = "one JSON object a line: {\"name\": ..., \"title\": ...};\n"
             "a name or title that is not valid UTF-8 has U+FFFD for each invalid sequence, "
             "and its exact bytes in hexadecimal in \"name_bytes\" or \"title_bytes\"; not with "
             "-H or -0"},
    {.short_name = 'q',
     .long_name = "quiet",
     .group = OptionGroup::kOutput,
     .flag = [](CommandLine& line) -> bool& { return line.quiet; },
     .help = "write no time line"},
    {.short_name = 'j',
     .long_name = "threads",
     .group = OptionGroup::kReading,
     .number = [](CommandLine& line) -> unsigned& { return line.threads; },
     .range = kThreads,
     .value_name = "N",
     .value_meaning = "a number of threads",
     .help = "read with N threads ({least} to {most}); 1 reads one file after another; by "
             "default as many as the processors the program may use, at most {first}, start, "
             "and more, up to {grow}, join while the files come from the disk; the output "
             "is the same for every N",
     .help_numbers = {{{"{least}", kThreads.least},
                       {"{most}", kThreads.most},
                       {"{first}", kDefaultFirstReadThreads},
                       {"{grow}", kDefaultMostReadThreads}}}},
    {.short_name = 'h',
     .long_name = "help",
     .flag = [](CommandLine& line) -> bool& { return line.help; },
     .help = "show this help and exit"},
    {.long_name = "version",
     .flag = [](CommandLine& line) -> bool& { return line.version; },
     .help = "show the name and version and exit"},
    {.help = "take what follows as the directory, even if it begins with \"-\""},
};

}  // namespace

std::span<const Option> Options() {
  return kOptions;
}

}  // namespace htmltitles::cli
