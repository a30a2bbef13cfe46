#include "parse_command.h"

#include <optional>

#include "file_listing.h"
#include "string_list.h"
#include "title_extraction.h"

namespace htmltitles {

void RunParseCommand(ParseWindow& window, FileSystem& file_system, ParseTimingPoints& timing) {
  timing.StartPoint();
  {
    TStringList file_names;
    TStringList lines;
    const Text prefix = MakeDirectoryPrefix(window.DirectoryText(), file_system.Syntax());
    Text pattern = prefix;
    pattern += kHtmlFileMask;
    int listing_error = 0;
    if (BuildFileList(pattern, kAttrAll, file_names, file_system, listing_error)) {
      window.ClearTitles();
      Text path;
      for (const Text& name : file_names) {
        path.assign(prefix).append(name);
        if (const std::optional<Text> title = ExtractTitle(path, lines, file_system)) {
          window.AppendFileTitle(name, *title);
        }
      }
    } else {
      window.ShowListingError(kListingErrorMessage, listing_error);
    }
  }
  timing.NormalEndPoint();
}

}  // namespace htmltitles
