// The options of a run, each layer's on its own: what is listed, how the files are read, and
// what a failure does to the run.
#pragma once

#include "core/listing/tree_listing.h"
#include "core/read_ahead/reading_options.h"

namespace htmltitles {

// What a file that cannot be read does to its run: ends it with its exception, or is
// reported to the window while the run goes on. In a run over several directories, a
// directory that cannot be listed does the same.
enum class FileFailures { kEndTheRun, kReportAndGoOn };

struct RunOptions {
  ListingOptions listing = {};
  ReadingOptions reading = {};
  FileFailures failures = FileFailures::kEndTheRun;
};

}  // namespace htmltitles
