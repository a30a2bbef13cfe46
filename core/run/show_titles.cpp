#include "core/run/show_titles.h"

#include "core/failures/exceptions.h"

namespace htmltitles {

bool ShowEachTitle(ParseWindow& window, const ListedFiles& files, FileFailures failures,
                   const std::function<std::optional<Text>(std::size_t index)>& title_of) {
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
    if (title) {
      window.AppendTitle(files.names[index], *title);
    } else {
      window.NoteUntitled(files.names[index]);
    }
  }
  return true;
}

}  // namespace htmltitles
