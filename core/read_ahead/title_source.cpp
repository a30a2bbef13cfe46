#include "core/read_ahead/title_source.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <new>

#include "core/read_ahead/title_read_ahead.h"

namespace htmltitles {

TitleSource::TitleSource(std::shared_ptr<const ListedFiles> files, FileSystem& file_system,
                         ReadThreads threads, bool stop_at_failure)
    : files_(std::move(files)),
      file_system_(file_system),
      threads_(threads),
      stop_at_failure_(stop_at_failure) {
  StartReadingAhead(false);
}

TitleSource::TitleSource(BeforeListing, std::shared_ptr<const ListedFiles> files,
                         FileSystem& file_system, ReadThreads threads, bool stop_at_failure)
    : files_(std::move(files)),
      file_system_(file_system),
      threads_(threads),
      stop_at_failure_(stop_at_failure),
      listing_goes_on_(true) {}

void TitleSource::StartReadingAhead(bool listing_goes_on) {
  if (std::max(threads_.first, threads_.most) <= 1 || files_->Count() <= 1) {
    return;
  }
  try {
    ahead_ = std::make_unique<TitleReadAhead>(files_, threads_, stop_at_failure_,
                                              file_system_.BlocksReadCounter(), listing_goes_on);
  } catch (const std::bad_alloc&) {
    // Reading ahead only makes the run faster; the caller reads every file instead.
  }
}

void TitleSource::Listed(std::size_t count) {
  if (ahead_) {
    ahead_->Listed(count);
  } else if (count >= threads_.files_for_first) {
    // A listing this long pays for threads whatever its files: they start on the names
    // there are while the listing goes on. A shorter one waits for its end, where the
    // threads start as for any listing.
    StartReadingAhead(true);
  }
}

void TitleSource::ListingEnded() {
  if (!listing_goes_on_) {
    return;
  }
  listing_goes_on_ = false;
  if (ahead_) {
    ahead_->ListingEnded();
  } else {
    StartReadingAhead(false);
  }
}

TitleSource::~TitleSource() = default;

std::size_t TitleSource::Workers() const {
  return ahead_ ? ahead_->Workers() : 0;
}

std::optional<Text> TitleSource::Next() {
  const std::size_t index = next_++;
  FileOutcome outcome;
  if (!ahead_ || !ahead_->Take(index, outcome)) {
    outcome = ReadHere(index);
  }
  if (outcome.Fails() && ahead_ && stop_at_failure_) {
    // The run ends here: no further file starts, and the outcome does not wait for those in
    // flight.
    ahead_->Stop();
  }
  return files_->TitleOf(std::move(outcome), index, file_system_);
}

FileOutcome TitleSource::ReadHere(std::size_t index) {
  constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
  // Timed only where workers may be added for slow files.
  const auto start =
      ahead_ ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
  FileOutcome outcome = files_->Read(index, kWhole);
  if (outcome.OutOfResources() && ahead_) {
    // What is held ahead may be what ran out: memory, or descriptors where workers share this
    // thread's table. Let go of all of it, and read the file anew and the rest one after
    // another, where only what that runs out of ends the run.
    ahead_->StopAndWait();
    ahead_.reset();
    outcome = files_->Read(index, kWhole);
  }
  if (ahead_) {
    ahead_->CountCallersRead(std::chrono::steady_clock::now() - start);
  }
  return outcome;
}

}  // namespace htmltitles
