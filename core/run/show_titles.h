// The one loop of a run: the outcomes of the listed files, in listing order, go to the window
// as they come, whether the caller reads the files or workers read ahead.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "core/listing/listed_files.h"
#include "core/run/parse_command.h"

namespace htmltitles {

// Hands the window every listed file with its path and its outcome from outcome_of, for each
// index in order (ShowListedFile): the title or nothing, or the exception of a file
// that cannot be read, which ends the loop, or with FileFailures::kReportAndGoOn is reported
// to the window. A web archive among the files (ListedFiles::archives_by_name) is read in its
// place by run_archive, with its path. False when the window abandoned the run before its
// last file.
bool ShowEachTitle(ParseWindow& window, const ListedFiles& files, FileFailures failures,
                   FileSystem& file_system,
                   const std::function<FileOutcome(std::size_t index)>& outcome_of,
                   const std::function<bool(const Text& path)>& run_archive = nullptr);

}  // namespace htmltitles
