/*
 * Goes through the listing by index and turns each outcome into a title, a missing title, a
 * failure report or an archive's own run. RunAbandoned is asked before outcome_of, so an abandoned
 * run fetches no further outcome.
 */
#include "core/run/show_titles.h"

#include "core/failures/exceptions.h"

namespace htmltitles {

bool ShowEachTitle(ParseWindow& window, const ListedFiles& files, FileFailures failures,
                   FileSystem& file_system,
                   const std::function<FileOutcome(std::size_t index)>& outcome_of,
                   const std::function<bool(const Text& path)>& run_archive) {
  Text path;
  for (std::size_t index = 0; index < files.Count(); ++index) {
    if (window.RunAbandoned()) {
      return false;
    }
    std::optional<Text> title;
    TitlePlace place;
    // An EStreamError that leaves run_archive is treated here like that of a plain file.
    try {
      FileOutcome outcome = outcome_of(index);
      if (outcome.kind == FileOutcome::Kind::kArchive) {
        files.PathOf(index, path);
        if (!run_archive(path)) {
          return false;
        }
        continue;
      }
      // Copied first, because the next line moves from outcome.
      place = outcome.place;
      title = files.TitleOf(std::move(outcome), index, file_system);
    } catch (const EStreamError& failure) {
      if (failures != FileFailures::kReportAndGoOn) {
        throw;
      }
      window.ReportFileFailure(failure.Message());
      continue;
    }
    files.PathOf(index, path);
    window.ShowListedFile(files.names[index], path, title, place);
  }
  return true;
}

}  // namespace htmltitles
