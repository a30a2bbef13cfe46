/*
 * Takes one title per listed file from a TitleSource and passes it to the window under that file's
 * name, until the files run out, the window abandons the run or a failure ends it.
 */
#include "show_titles.h"

#include <optional>

#include "exceptions.h"
#include "title_source.h"

namespace htmltitles {

bool ShowTitles(ParseWindow& window, const std::shared_ptr<const ListedFiles>& files,
                FileSystem& file_system, ReadThreads threads, FileFailures failures) {
  const bool go_on = failures == FileFailures::kReportAndGoOn;
  TitleSource titles(files, file_system, threads, !go_on);
  for (std::size_t index = 0; index < files->Count(); ++index) {
    if (window.RunAbandoned()) {
      return false;
    }
    std::optional<Text> title;
    try {
      title = titles.Next();
    } catch (const EStreamError& failure) {
      if (!go_on) {
        throw;
      }
      window.ReportFileFailure(failure.Message());
      continue;
    }
    // An empty title still counts as a title; only an absent one is noted as untitled.
    if (title) {
      window.AppendTitle(files->names[index], *title);
    } else {
      window.NoteUntitled(files->names[index]);
    }
  }
  return true;
}

}  // namespace htmltitles
