#include "core/run/show_titles.h"

#include "core/failures/exceptions.h"
#include "core/read_ahead/title_source.h"

namespace htmltitles {

bool ShowTitles(ParseWindow& window, const std::shared_ptr<const ListedFiles>& files,
                FileSystem& file_system, ReadThreads threads, FileFailures failures) {
  TitleSource titles(files, file_system, threads, failures != FileFailures::kReportAndGoOn);
  return ShowEachTitle(window, *files, failures, [&titles](std::size_t) { return titles.Next(); });
}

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
