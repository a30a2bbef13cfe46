// A web archive of any bytes read through ArchiveReader, going on after each failure where
// the reader can. The input's first byte says how many of the bytes after it are read sizes
// (1 to 8, used in turn) and, in its upper bits, the title rule; the rest is the archive,
// whose first 4 KiB are read before the reader starts, as a caller does. The reading must end,
// the records' offsets must not go back and every offset must lie within the archive.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/archive/archive_reader.h"
#include "core/read_ahead/first_bytes_file.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace htmltitles;
  using namespace htmltitles::fuzz;
  if (size == 0) {
    return 0;
  }
  const auto [reads, archive] = SplitInput(data, size);
  const TitleRule rules[] = {TitleRule::kAsBrowserShows, TitleRule::kFirstTitleLine,
                             TitleRule::kAsBrowserShowsWithPlace};
  const TitleRule rule = rules[(data[0] / 8) % 3];

  FirstBytesFile file(std::make_unique<MemoryFile>(archive, reads));
  int error = 0;
  file.ReadFirst(kArchiveSniffBytes, error);
  static_cast<void>(StartsLikeArchive(file.First()));

  ArchiveReader reader(file.Rest(), file.First(), rule);
  ArchiveRecord record;
  std::uint64_t last_offset = 0;
  // Each step takes at least one byte of the stream, and a gzip member holds at most about
  // 1,032 times its size.
  for (std::size_t steps = 0;; ++steps) {
    FUZZ_CHECK(steps <= archive.size() * 1100 + 10);
    const ArchiveReader::Step step = reader.Next(record);
    if (step == ArchiveReader::Step::kEnd) {
      break;
    }
    if (step == ArchiveReader::Step::kRecord) {
      FUZZ_CHECK(record.offset >= last_offset);
      FUZZ_CHECK(record.offset < archive.size());
      last_offset = record.offset;
      continue;
    }
    FUZZ_CHECK(reader.LastFailure().offset <= archive.size());
    FUZZ_CHECK(!reader.LastFailure().what.empty());
    if (!reader.Resynchronize()) {
      FUZZ_CHECK(reader.Next(record) == ArchiveReader::Step::kEnd);
      break;
    }
  }
  return 0;
}
