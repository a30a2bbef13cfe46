#include "core/run/archive_run.h"

#include <algorithm>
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

}  // namespace

bool RunArchive(PathsWindow& window, const Text& name, OpenedFile& file,
                std::string_view first_bytes, const RunOptions& options) {
  window.ReadArchive(name);
  ArchiveReader reader(file, first_bytes, options.reading.rule);
  ArchiveRecord record;
  for (;;) {
    if (window.RunAbandoned()) {
      return false;
    }
    switch (reader.Next(record)) {
      case ArchiveReader::Step::kRecord:
        window.ShowArchiveRecord(record);
        continue;
      case ArchiveReader::Step::kEnd:
        return true;
      case ArchiveReader::Step::kFailed:
        break;
    }
    const Text message = FailureMessage(name, reader.LastFailure());
    if (options.failures != FileFailures::kReportAndGoOn) {
      throw EArchiveError(message);
    }
    window.ReportFileFailure(message);
    if (!reader.Resynchronize()) {
      return true;
    }
  }
}

bool RunArchiveAt(PathsWindow& window, FileSystem& file_system, const Text& path,
                  const RunOptions& options) {
  try {
    FirstBytesFile file(OpenForReading(path, file_system));
    int error = 0;
    if (!file.ReadFirst(kArchiveSniffBytes, error)) {
      ThrowReadFailure(path, error, file_system);
    }
    return RunArchive(window, path, file.Rest(), file.First(), options);
  } catch (const EStreamError& failure) {
    if (options.failures != FileFailures::kReportAndGoOn) {
      throw;
    }
    window.ReportFileFailure(failure.Message());
    return true;
  }
}

bool RunStandardInput(PathsWindow& window, FileSystem& file_system, const RunOptions& options) {
  const Text name = "-";
  try {
    int error = 0;
    std::unique_ptr<OpenedFile> input = file_system.OpenStandardInput(error);
    if (!input) {
      ThrowOpenFailure(name, error, file_system);
    }
    auto file = std::make_unique<FirstBytesFile>(std::move(input));
    if (!file->ReadFirst(kArchiveSniffBytes, error)) {
      ThrowReadFailure(name, error, file_system);
    }
    if (StartsLikeArchive(file->First())) {
      return RunArchive(window, name, file->Rest(), file->First(), options);
    }
    FileOutcome outcome = ScanFile(std::move(file), options.reading.rule, SIZE_MAX);
    const TitlePlace place = outcome.place;
    window.ShowFileOperand(name, TitleOfOutcome(std::move(outcome), name, file_system), place);
    return true;
  } catch (const EStreamError& failure) {
    if (options.failures != FileFailures::kReportAndGoOn) {
      throw;
    }
    window.ReportFileFailure(failure.Message());
    return true;
  }
}

}  // namespace htmltitles
