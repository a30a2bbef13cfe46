/*
 * Pulls records out of a web archive one at a time and hands each, or the exception that a failure
 * became, to a sink whose false stops the reading. With ToWindow as the sink, items are shown as
 * they are read; another sink can keep them and pass them to ShowArchiveItem later. The window
 * hears ReadArchive before the first item and ArchiveRead after the last, but not ArchiveRead when
 * the run was abandoned or a failure was thrown.
 */
#include "core/run/archive_run.h"

#include <memory>
#include <string>

#include "core/failures/exceptions.h"
#include "core/failures/file_reading.h"
#include "core/listing/listed_files.h"
#include "core/read_ahead/first_bytes_file.h"

namespace htmltitles {
namespace {

Text FailureMessage(const Text& name, const ArchiveReader::Failure& failure) {
  return "web archive '" + name + "', record at offset " + std::to_string(failure.offset) + ": " +
         failure.what;
}

// The opened file with its first bytes read, which tell whether it holds an archive; throws
// the read's failure worded with name.
std::unique_ptr<FirstBytesFile> WithFirstBytesRead(std::unique_ptr<OpenedFile> opened,
                                                   const Text& name, FileSystem& file_system) {
  auto file = std::make_unique<FirstBytesFile>(std::move(opened));
  int error = 0;
  if (!file->ReadFirst(kArchiveSniffBytes, error)) {
    ThrowReadFailure(name, error, file_system);
  }
  return file;
}

bool GiveFailure(std::exception_ptr failure, const ArchiveItemSink& give) {
  ArchiveItem item;
  item.failure = std::move(failure);
  return give(item);
}

// Shows each item in the window, unless it abandoned the run.
ArchiveItemSink ToWindow(TreeWindow& window, FileFailures failures) {
  // The window is captured by reference and has to outlive the sink.
  return [&window, failures](ArchiveItem& item) {
    if (window.RunAbandoned()) {
      return false;
    }
    ShowArchiveItem(window, item, failures);
    return true;
  };
}

}  // namespace

bool ReadArchiveItems(const Text& name, OpenedFile& file, std::string_view first_bytes,
                      const RunOptions& options, const ArchiveItemSink& give) {
  ArchiveReader reader(file, first_bytes, options.reading.rule);
  // One item serves every record. Its failure stays empty, because GiveFailure builds an item of
  // its own, and a sink may move the record out, so Next can be handed a moved-from one.
  ArchiveItem item;
  for (;;) {
    switch (reader.Next(item.record)) {
      case ArchiveReader::Step::kRecord:
        if (!give(item)) {
          return false;
        }
        continue;
      case ArchiveReader::Step::kEnd:
        return true;
      case ArchiveReader::Step::kFailed:
        // Leaves only the switch, on to the failure handling below, while a record's continue
        // starts the next turn of the loop.
        break;
    }
    if (!GiveFailure(
            std::make_exception_ptr(EArchiveError(FailureMessage(name, reader.LastFailure()))),
            give)) {
      return false;
    }
    if (options.failures != FileFailures::kReportAndGoOn || !reader.Resynchronize()) {
      // True although the reading may have ended early: false is kept for a sink that stopped it.
      // Resynchronize is tried only where failures go on.
      return true;
    }
  }
}

bool ReadArchiveItemsAt(FileSystem& file_system, const Text& path, const RunOptions& options,
                        const ArchiveItemSink& give) {
  std::unique_ptr<FirstBytesFile> file;
  try {
    file = WithFirstBytesRead(OpenForReading(path, file_system), path, file_system);
  } catch (const EStreamError&) {
    // Only opening and the first read stand inside the try, so an exception that the sink throws
    // while records are read is not taken for an opening failure and given a second time.
    return GiveFailure(std::current_exception(), give);
  }
  return ReadArchiveItems(path, file->Rest(), file->First(), options, give);
}

void ShowArchiveItem(TreeWindow& window, const ArchiveItem& item, FileFailures failures) {
  if (!item.failure) {
    window.ShowArchiveRecord(item.record);
    return;
  }
  if (failures != FileFailures::kReportAndGoOn) {
    std::rethrow_exception(item.failure);
  }
  try {
    // An exception_ptr gives no access to its object, so the failure is thrown again here just to
    // read its message; what is not an Exception passes on to the caller.
    std::rethrow_exception(item.failure);
  } catch (const Exception& failure) {
    window.ReportFileFailure(failure.Message());
  }
}

bool RunArchiveAt(TreeWindow& window, FileSystem& file_system, const Text& path,
                  const RunOptions& options, bool given) {
  window.ReadArchive(path, given);
  if (!ReadArchiveItemsAt(file_system, path, options, ToWindow(window, options.failures))) {
    return false;
  }
  window.ArchiveRead();
  return true;
}

bool RunStandardInput(PathsWindow& window, FileSystem& file_system, const RunOptions& options) {
  const Text name = "-";
  std::unique_ptr<FirstBytesFile> file;
  try {
    int error = 0;
    std::unique_ptr<OpenedFile> input = file_system.OpenStandardInput(error);
    if (!input) {
      ThrowOpenFailure(name, error, file_system);
    }
    file = WithFirstBytesRead(std::move(input), name, file_system);
    // The first bytes are already taken from the input, and a pipe cannot give them twice. So a
    // page goes to ScanFile as the whole FirstBytesFile, and an archive is read below from First
    // and Rest together.
    if (!StartsLikeArchive(file->First())) {
      FileOutcome outcome = ScanFile(std::move(file), options.reading.rule, SIZE_MAX);
      // Copied before outcome is moved from, as the order in which the call's arguments are
      // evaluated is not fixed.
      const TitlePlace place = outcome.place;
      window.ShowFileOperand(name, TitleOfOutcome(std::move(outcome), name, file_system), place);
      return true;
    }
  } catch (const EStreamError& failure) {
    if (options.failures != FileFailures::kReportAndGoOn) {
      throw;
    }
    window.ReportFileFailure(failure.Message());
    return true;
  }
  window.ReadArchive(name, true);
  if (!ReadArchiveItems(name, file->Rest(), file->First(), options,
                        ToWindow(window, options.failures))) {
    return false;
  }
  window.ArchiveRead();
  return true;
}

}  // namespace htmltitles
