#include "parse_command.h"

#include <optional>

#include "file_listing.h"
#include "string_list.h"
#include "title_extraction.h"
#include "title_read_ahead.h"

namespace htmltitles {

void RunParseCommand(ParseWindow& window, FileSystem& file_system, ParseTimingPoints& timing,
                     unsigned threads) {
  timing.StartPoint();
  {
    TStringList file_names;
    TStringList lines;
    const Text prefix = MakeDirectoryPrefix(window.DirectoryText(), file_system.Syntax());
    Text pattern = prefix;
    pattern += kHtmlFileMask;
    if (BuildFileList(pattern, kAttrAll, file_names, file_system)) {
      window.ClearTitles();
      if (threads > 1 && file_names.Count() > 1) {
        TitleReadAhead read_ahead(prefix, file_names, file_system, threads);
        for (std::size_t index = 0; index < file_names.Count(); ++index) {
          if (const std::optional<Text> title = read_ahead.Next()) {
            window.AppendTitle(*title);
          }
        }
      } else {
        Text path;
        for (const Text& name : file_names) {
          path.assign(prefix).append(name);
          if (const std::optional<Text> title = ExtractTitle(path, lines, file_system)) {
            window.AppendTitle(*title);
          }
        }
      }
    } else {
      window.ShowErrorBox(kListingErrorMessage);
    }
  }
  timing.NormalEndPoint();
}

}  // namespace htmltitles
