/*
 * Describes the driver's options as constant data, so that code which needs to know them loops
 * over one table instead of keeping its own list. An entry ties an option's names to the
 * CommandLine field it sets and carries its help, its summary and the options it cannot be
 * combined with. Other files reach the table through Options(): completion_generator.cpp passes it
 * to CompletionScript, and the search for the nearest name walks the same kind of span. Nothing
 * here parses arguments or changes at run time; a field is touched only when a caller applies an
 * entry's function to a CommandLine.
 */
#include "cli/option_table.h"

#include "cli/command_line.h"
#include "cli/finding_lines.h"
#include "core/read_ahead/thread_counts.h"

namespace htmltitles::cli {
namespace {

// The numbers --threads takes, both ends included, as its help prints them. The range starts at 1
// because 0 already has a meaning: OptionsOf in main.cpp reads a thread count of 0 as "not given"
// and falls back to DefaultReadThreads(), while any other value goes to FixedReadThreads(). With 0
// in the range, a user's 0 could not be told from a missing option. The upper end comes from the
// reading layer's own constant, so the help follows when that changes.
constexpr NumberRange kThreads{1, kMostReadThreads};
// Shared by --max-length and --min-length. Here too 0 is kept out because it stands for an option
// that was not given: CheckLimitsOf in main.cpp turns 0 into no limit at all, and any other length
// into a limit. With --max-length 60 the limit is 60, so a title of 60 characters passes and one
// of 61 is reported as having "61 characters, more than 60". Both help texts take their {least}
// and {most} from this constant, so a change here reaches them without an edit.
constexpr NumberRange kTitleLengths{1, 1'000'000};

// An entry's kind shows in which function it sets: flag for a bool, number for an unsigned with
// its range, file for an optional string, patterns for a vector. Each returns a reference into the
// CommandLine it is handed. Conflicts are written on both sides: "json" names "with-filename" and
// "null", and each of them names "json", so a new conflict or a renamed option means editing every
// entry involved. A {name} in a help text needs its pair in help_numbers. Designators must follow
// the order of Option's fields. Order among entries counts too: NearestLongName gives the first of
// equally near names.
constexpr Option kOptions[] = {
    {.short_name = 'H',
     .long_name = "with-filename",
     .group = OptionGroup::kOutput,
     .flag = [](CommandLine& line) -> bool& { return line.format.with_file_name; },
     .help = "put the file's path and a tab before each title: the PATH as given joined "
             "with \"/\" and the path below it; without PATH, the path below the current "
             "directory; for an archive's record, its URI",
     .summary = "put the file's path before each title",
     .refused_with = {"json"}},
    {.short_name = '0',
     .long_name = "null",
     .group = OptionGroup::kOutput,
     .flag = [](CommandLine& line) -> bool& { return line.format.null_terminated; },
     .help = "end each line with NUL instead of a newline",
     .summary = "end each line with NUL, not a newline",
     .refused_with = {"json"}},
    {.long_name = "json",
     .group = OptionGroup::kOutput,
     .flag = [](CommandLine& line) -> bool& { return line.format.json; },
     .help = "one JSON object a line: {\"name\": ..., \"path\": ..., \"title\": ...};\n"
             "a name, path or title that is not valid UTF-8 has U+FFFD for each invalid "
             "sequence, and its exact bytes in hexadecimal in \"name_bytes\", \"path_bytes\" "
             "or \"title_bytes\"; an archive's record as {\"archive\": PATH, \"offset\": N, "
             "\"uri\": ..., \"record_id\": ..., \"date\": ..., \"status\": N, \"title\": "
             "...}, offset where the record (in a .warc.gz, its gzip member) starts; not with "
             "-H or -0",
     .summary = "one JSON object a line",
     .refused_with = {"with-filename", "null"}},
    {.long_name = "files-without-title",
     .group = OptionGroup::kOutput,
     .flag = [](CommandLine& line) -> bool& { return line.files_without_title; },
     .help = "print the paths of the files that have no title line instead of the titles, "
             "and the URIs of an archive's HTML records without one; with --json, each with "
             "\"title\": null",
     .summary = "print the files without a title instead",
     .refused_with = {"check"}},
    {.long_name = "decode",
     .group = OptionGroup::kOutput,
     .flag = [](CommandLine& line) -> bool& { return line.decode; },
     .help = "each title as a browser shows it, in UTF-8: the page's first title element as "
             "an HTML parser finds it, in the charset the page declares (an archive's record: "
             "its HTTP charset first; else UTF-8 where valid, else windows-1252), character "
             "references decoded, whitespace collapsed, "
             "the letter case kept; a page without a title element has no title",
     .summary = "each title as a browser shows it, in UTF-8"},
    {.short_name = 'q',
     .long_name = "quiet",
     .group = OptionGroup::kOutput,
     .flag = [](CommandLine& line) -> bool& { return line.quiet; },
     .help = "write no time line",
     .summary = "write no time line"},
    {.long_name = "check",
     .group = OptionGroup::kCheck,
     .flag = [](CommandLine& line) -> bool& { return line.check; },
     .help = "check each site (each PATH) instead of printing titles, taking each title as "
             "--decode does, and print one line for each finding, PATH:LINE:COLUMN: RULE: "
             "DETAIL, where LINE and COLUMN are those of the title's start tag; the rules, "
             "in the order each page's findings come: missing (no title element), empty "
             "(nothing once whitespace is collapsed), duplicate (another page of the same "
             "PATH has the same title; the files given by their paths in a row are one "
             "site, and so is each web archive), long, short; a summary goes to standard error; "
             "with --json, one object "
             "a finding: {\"path\": ..., \"line\": N, \"column\": N, \"rule\": ..., "
             "\"title\": ...}, a duplicate's with \"others\" (the first {others} other pages' "
             "paths) and \"other_count\"; exit status 1 when there is a finding",
     .help_numbers = {{{"{others}", static_cast<unsigned>(kMostListedOthers)}}},
     .summary = "check each site's titles instead of printing them",
     .refused_with = {"files-without-title"}},
    {.long_name = "max-length",
     .group = OptionGroup::kCheck,
     .number = [](CommandLine& line) -> unsigned& { return line.max_length; },
     .range = kTitleLengths,
     .value_name = "N",
     .value_meaning = "a title's length",
     .help = "({least} to {most}) with --check, a title of more than N characters (code "
             "points) is long",
     .help_numbers = {{{"{least}", kTitleLengths.least}, {"{most}", kTitleLengths.most}}},
     .summary = "with --check, a title over N characters is long"},
    {.long_name = "min-length",
     .group = OptionGroup::kCheck,
     .number = [](CommandLine& line) -> unsigned& { return line.min_length; },
     .range = kTitleLengths,
     .value_name = "N",
     .value_meaning = "a title's length",
     .help = "({least} to {most}) with --check, a title of fewer than N characters is short; "
             "an empty title is empty, not short",
     .help_numbers = {{{"{least}", kTitleLengths.least}, {"{most}", kTitleLengths.most}}},
     .summary = "with --check, a title under N characters is short"},
    {.short_name = 'j',
     .long_name = "threads",
     .group = OptionGroup::kReading,
     .number = [](CommandLine& line) -> unsigned& { return line.threads; },
     .range = kThreads,
     .value_name = "N",
     .value_meaning = "a number of threads",
     .help = "read with N threads ({least} to {most}); 1 reads one file after another; by "
             "default as many as the processors the program may use, at most {first}, start "
             "(for a directory of fewer than {small} files, once its first files take long), "
             "and more, up to {grow}, join "
             "while the files come from the disk; the output is the same for every N",
     .help_numbers = {{{"{least}", kThreads.least},
                       {"{most}", kThreads.most},
                       {"{first}", kDefaultFirstReadThreads},
                       {"{grow}", kDefaultMostReadThreads},
                       {"{small}", static_cast<unsigned>(kDefaultFilesForFirstThreads)}}},
     .summary = "read with N threads"},
    {.short_name = 'r',
     .long_name = "recursive",
     .group = OptionGroup::kReading,
     .flag = [](CommandLine& line) -> bool& { return line.recursive; },
     .help = "read every subdirectory too, at any depth, whatever its name: a directory's "
             "files in its listing order, then its subdirectories in that order, depth first; "
             "a directory whose name holds .htm is walked, not read, and a symbolic link to a "
             "directory is passed over",
     .summary = "read every subdirectory too"},
    {.long_name = "follow",
     .group = OptionGroup::kReading,
     .flag = [](CommandLine& line) -> bool& { return line.follow; },
     .help = "with -r, walk symbolic links to directories too; a loop is reported, not "
             "walked; without -r, nothing",
     .summary = "with -r, walk symbolic links to directories too"},
    {.long_name = "sort",
     .group = OptionGroup::kReading,
     .flag = [](CommandLine& line) -> bool& { return line.sort; },
     .help = "take each directory's entries in the order of their names (bytes) instead of "
             "the listing's, so that two machines give the same output",
     .summary = "take each directory's entries by name"},
    {.long_name = "files-from",
     .group = OptionGroup::kReading,
     .file = [](CommandLine& line) -> std::optional<std::string>& { return line.files_from; },
     .value_name = "FILE",
     .value_meaning = "the file that lists the paths",
     .help = "read the paths from FILE, one a line, instead of from the command line (no PATH "
             "then); - for standard input; each path is read as a PATH given is, as soon as it "
             "has arrived; an empty line is passed over, every other byte is the path's, a "
             "carriage return before the newline too; a list that cannot be read ends the run "
             "with status 2",
     .summary = "read the paths from FILE, one a line",
     .refused_with = {"files0-from"}},
    {.long_name = "files0-from",
     .group = OptionGroup::kReading,
     .file = [](CommandLine& line) -> std::optional<std::string>& { return line.files0_from; },
     .value_name = "FILE",
     .value_meaning = "the file that lists the paths",
     .help = "read the paths from FILE as --files-from does, each ended by NUL instead of a "
             "newline (as find -print0 writes them), so that a path may hold a newline",
     .summary = "read the paths from FILE, each ended by NUL",
     .refused_with = {"files-from"}},
    {.long_name = "exclude",
     .group = OptionGroup::kReading,
     .patterns = [](CommandLine& line) -> std::vector<std::string>& { return line.exclude; },
     .value_name = "GLOB",
     .value_meaning = "a pattern",
     .help = "leave out every entry that GLOB matches, neither read nor walked; may be given "
             "more than once; GLOB is matched with fnmatch and FNM_PATHNAME (\"*\" and \"?\" "
             "never match \"/\", the letter case counts): without \"/\", against an entry's "
             "name at any depth (--exclude node_modules, --exclude '*.bak.html'), with \"/\", "
             "against its path below the PATH given (--exclude 'drafts/*'); a file given by its "
             "path, or listed, is matched as given (its name for a GLOB without \"/\"), a "
             "directory given is always read",
     .summary = "leave out the entries that GLOB matches"},
    {.short_name = 'k',
     .long_name = "keep-going",
     .group = OptionGroup::kReading,
     .flag = [](CommandLine& line) -> bool& { return line.keep_going; },
     .help = "report a file that cannot be read or a directory that cannot be listed and "
             "go on; the exit status then says the worst that happened",
     .summary = "report what cannot be read and go on"},
    {.short_name = 'h',
     .long_name = "help",
     .flag = [](CommandLine& line) -> bool& { return line.help; },
     .help = "show this help and exit",
     .summary = "show the help and exit"},
    {.long_name = "version",
     .flag = [](CommandLine& line) -> bool& { return line.version; },
     .help = "show the name and version and exit",
     .summary = "show the name and version and exit"},
    {.help = "take what follows as paths, even where they begin with \"-\"",
     .summary = "take what follows as paths"},
};

}  // namespace

// The table sits in an unnamed namespace, so this is the way to it from other files. The span owns
// nothing and needs no care about lifetime: the array is constexpr with static storage, so it is
// ready before main() starts and stays in place until the process ends. The same goes for the
// names in it, which are string literals; that is why NearestLongName can return a view of a long
// name and leave it valid after the call. Through the const span, callers can read entries but not
// change them.
std::span<const Option> Options() {
  // The span takes its length from the array's type, so an added entry is counted without a number
  // to update. It covers the last entry as well, which has no short or long name and no function
  // to set a field. A loop that uses those must pass over it first, as NearestLongName does by
  // testing EndsOptions().
  return kOptions;
}

}  // namespace htmltitles::cli
