#include "parse_command.h"

#include <algorithm>
#include <optional>

#include "file_listing.h"
#include "string_list.h"
#include "title_extraction.h"
#include "title_read_ahead.h"

namespace htmltitles {
namespace {

// Appends the title of every listed file, in listing order. False when the window abandoned
// the run before its last file.
bool AppendTitles(ParseWindow& window, const Text& prefix, const TStringList& names,
                  FileSystem& file_system, ReadThreads threads) {
  if (std::max(threads.first, threads.most) > 1 && names.Count() > 1) {
    TitleReadAhead read_ahead(prefix, names, file_system, threads);
    for (std::size_t index = 0; index < names.Count(); ++index) {
      if (window.RunAbandoned()) {
        return false;
      }
      if (const std::optional<Text> title = read_ahead.Next()) {
        window.AppendFileTitle(names[index], *title);
      }
    }
    return true;
  }
  Text path;
  for (const Text& name : names) {
    if (window.RunAbandoned()) {
      return false;
    }
    path.assign(prefix).append(name);
    if (const std::optional<Text> title = ExtractTitle(path, file_system)) {
      window.AppendFileTitle(name, *title);
    }
  }
  return true;
}

// Tells the file system that the run is over, on every way out, after the last read.
class RunEnd {
 public:
  explicit RunEnd(FileSystem& file_system) : file_system_(file_system) {}
  ~RunEnd() { file_system_.EndRun(); }
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;

 private:
  FileSystem& file_system_;
};

}  // namespace

void RunParseCommand(ParseWindow& window, FileSystem& file_system, ParseTimingPoints& timing,
                     ReadThreads threads) {
  timing.StartParseTiming();
  {
    const RunEnd run_end(file_system);
    TStringList file_names;
    const Text prefix = MakeDirectoryPrefix(window.DirectoryText(), file_system.Syntax());
    Text pattern = prefix;
    pattern += kHtmlFileMask;
    int listing_error = 0;
    if (BuildFileList(pattern, kAttrAll, file_names, file_system, listing_error)) {
      window.ClearTitles();
      if (!AppendTitles(window, prefix, file_names, file_system, threads)) {
        return;
      }
    } else {
      window.ShowListingError(kListingErrorMessage, listing_error);
    }
  }
  timing.ShowParseTime();
}

}  // namespace htmltitles
