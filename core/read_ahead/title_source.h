// The outcomes of a run's files, one at a time in listing order, whoever reads them: workers
// reading ahead (title_read_ahead), or the caller itself where none is started, none could
// be, or a worker left a file to it. Either way the run sees exactly what reading one file
// after another shows, and its outcome is known the moment that file's outcome is.
#pragma once

#include <memory>
#include <optional>

#include "core/listing/file_listing.h"
#include "core/listing/listed_files.h"
#include "core/platform/file_system.h"
#include "core/read_ahead/thread_counts.h"
#include "core/text.h"

namespace htmltitles {

class TitleReadAhead;

class TitleSource final : public ListingProgress {
 public:
  // With stop_at_failure, the first file that cannot be read ends the reading: nothing after
  // it is read; without, every file is.
  TitleSource(std::shared_ptr<const ListedFiles> files, FileSystem& file_system,
              ReadThreads threads, bool stop_at_failure = true);
  // The same for a listing that has yet to be made: workers start on the names it gives once
  // they are enough to pay for threads. Nothing is taken before ListingEnded.
  struct BeforeListing {};
  TitleSource(BeforeListing, std::shared_ptr<const ListedFiles> files, FileSystem& file_system,
              ReadThreads threads, bool stop_at_failure = true);
  ~TitleSource();
  TitleSource(const TitleSource&) = delete;
  TitleSource& operator=(const TitleSource&) = delete;

  // The listing going on holds count names.
  void Listed(std::size_t count) override;
  // The listing holds all its names; without one that was going on, nothing.
  void ListingEnded();

  // The title of the next file, or nothing; throws what reading it threw. Call it once for
  // each file, in order.
  std::optional<Text> Next();

  // The threads reading ahead of the caller, started so far.
  std::size_t Workers() const;

 private:
  // Reads the file on the caller's thread, with nothing held ahead when memory or
  // descriptors run out.
  FileOutcome ReadHere(std::size_t index);
  // Starts reading ahead unless one thread is asked for or there is one file at most.
  void StartReadingAhead(bool listing_goes_on);

  std::shared_ptr<const ListedFiles> files_;
  FileSystem& file_system_;
  std::unique_ptr<TitleReadAhead> ahead_;
  ReadThreads threads_;
  bool stop_at_failure_;
  // A listing still going on, whose names are not yet all there.
  bool listing_goes_on_ = false;
  std::size_t next_ = 0;
};

}  // namespace htmltitles
