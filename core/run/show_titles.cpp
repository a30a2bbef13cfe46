#include "core/run/show_titles.h"

#include "core/failures/exceptions.h"

namespace htmltitles {

bool ShowEachTitle(ParseWindow& window, const ListedFiles& files, FileFailures failures,
                   const std::function<std::optional<Text>(std::size_t index)>& title_of) {
  Text path;
  for (std::size_t index = 0; index < files.Count(); ++index) {
    if (window.RunAbandoned()) {
      return false;
    }
    std::optional<Text> title;
    try {
      title = title_of(index);
    } catch (const EStreamError& failure) {
      if (failures != FileFailures::kReportAndGoOn) {
        throw;
      }
      window.ReportFileFailure(failure.Message());
      continue;
    }
    files.PathOf(index, path);
    window.ShowListedFile(files.names[index], path, title);
  }
  return true;
}

}  // namespace htmltitles
