// archive_read FILE [first|browser|place]: reads a web archive through ArchiveReader and prints
// how many HTML records it holds and how many have a title; the time of a run set against
// that of "gzip -dc FILE" is the reader's cost over decompression alone.
// archive_read --inflate zlib|libdeflate FILE: the gzip members' decompression alone, by
// zlib streaming into a bounded buffer or by libdeflate member by member into one (members
// larger than it by zlib), to choose the decompressor by.
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/archive_reader.h"
#include "core/platform/system_platform.h"
#include "core/read_ahead/first_bytes_file.h"

namespace {

using htmltitles::OpenedFile;

// Reads the file into memory up front, so that the decompressors work from one contiguous buffer.
// The size comes from fstat, and any failure ends the program with status 1.
std::vector<char> WholeFile(const char* path) {
  const int descriptor = open(path, O_RDONLY);
  std::vector<char> bytes;
  struct stat status {};
  if (descriptor < 0 || fstat(descriptor, &status) != 0) {
    std::perror(path);
    std::exit(1);
  }
  bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t at = 0;
  // read may return less than asked for, so each pass continues where the last one stopped.
  while (at < bytes.size()) {
    const ssize_t got = read(descriptor, bytes.data() + at, bytes.size() - at);
    if (got <= 0) {
      std::perror(path);
      std::exit(1);
    }
    at += static_cast<std::size_t>(got);
  }
  close(descriptor);
  return bytes;
}

// Inflates the members from input on by zlib into out, discarding; the bytes put out.
std::uint64_t InflateByZlib(const unsigned char* input, std::size_t size, std::vector<char>& out,
                            std::size_t& used) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // format.
  inflateInit2(&stream, 16 + MAX_WBITS);
  stream.next_in = const_cast<unsigned char*>(input);
  stream.avail_in = static_cast<uInt>(size);
  std::uint64_t total = 0;
  int result = Z_OK;
  // Every pass writes over the same buffer, as only the count matters. The loop ends at the end of
  // one member, or at an error, which is also what input that stops too early leads to.
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    result = inflate(&stream, Z_NO_FLUSH);
    total += out.size() - stream.avail_out;
  }
  // What zlib left unread belongs to the next member; the caller moves on by this amount.
  used = size - stream.avail_in;
  inflateEnd(&stream);
  // UINT64_MAX stands for failure, since 0 is a valid result for an empty member.
  return result == Z_STREAM_END ? total : UINT64_MAX;
}

// Walks the file member by member, each starting where the previous one ended, and prints the
// totals. Any name other than "libdeflate" selects zlib.
int InflateOnly(const char* how, const char* path) {
  const std::vector<char> bytes = WholeFile(path);
  const auto* input = reinterpret_cast<const unsigned char*>(bytes.data());
  const bool by_libdeflate = std::string_view(how) == "libdeflate";
  // libdeflate needs room for a whole member at once, so it gets 4 MiB; zlib can refill its 256
  // KiB as often as needed.
  std::vector<char> out(by_libdeflate ? 4 << 20 : 256 << 10);
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  std::uint64_t total = 0;
  std::size_t members = 0;
  std::size_t by_zlib = 0;
  for (std::size_t at = 0; at < bytes.size(); ++members) {
    std::size_t used = 0;
    std::size_t produced = 0;
    // In zlib mode the result is preset to a failure, which sends every member down the zlib
    // branch below.
    const libdeflate_result result =
        by_libdeflate ? libdeflate_gzip_decompress_ex(decompressor, input + at, bytes.size() - at,
                                                      out.data(), out.size(), &used, &produced)
                      : LIBDEFLATE_INSUFFICIENT_SPACE;
    if (result == LIBDEFLATE_SUCCESS) {
      total += produced;
    } else {
      // Every libdeflate failure is tried again from the member's start, not just a lack of space,
      // so zlib decides whether the data is really damaged.
      const std::uint64_t got = InflateByZlib(input + at, bytes.size() - at, out, used);
      if (got == UINT64_MAX) {
        std::fprintf(stderr, "member at %zu does not inflate\n", at);
        return 1;
      }
      total += got;
      // Adds 1 only in libdeflate mode: the printed count is that of members libdeflate did not
      // manage, and stays 0 when zlib was chosen.
      by_zlib += by_libdeflate;
    }
    at += used;
  }
  libdeflate_free_decompressor(decompressor);
  std::printf("%zu members, %llu bytes, %zu by zlib\n", members,
              static_cast<unsigned long long>(total), by_zlib);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--inflate") {
    return InflateOnly(argv[2], argv[3]);
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr,
                 "usage: archive_read FILE [first|browser|place]\n"
                 "       archive_read --inflate zlib|libdeflate FILE\n");
    return 64;
  }
  // A rule name that is neither "first" nor "place" also ends up as the browser rule.
  const std::string_view rule_name = argc == 3 ? argv[2] : "browser";
  const htmltitles::TitleRule rule = rule_name == "first" ? htmltitles::TitleRule::kFirstTitleLine
                                     : rule_name == "place"
                                         ? htmltitles::TitleRule::kAsBrowserShowsWithPlace
                                         : htmltitles::TitleRule::kAsBrowserShows;
  const htmltitles::SystemPlatform platform = htmltitles::MakeSystemPlatform();
  htmltitles::FileSystem& file_system = *platform.file_system;
  int error = 0;
  // "-" as FILE reads standard input.
  std::unique_ptr<OpenedFile> opened = std::string_view(argv[1]) == "-"
                                           ? file_system.OpenStandardInput(error)
                                           : file_system.OpenFile(argv[1], error);
  if (!opened) {
    std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(error));
    return 1;
  }
  htmltitles::FirstBytesFile file(std::move(opened));
  // The first bytes must be read before the reader is made, because it takes them separately from
  // the rest of the file.
  if (!file.ReadFirst(htmltitles::kArchiveSniffBytes, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(error));
    return 1;
  }
  htmltitles::ArchiveReader reader(file.Rest(), file.First(), rule);
  htmltitles::ArchiveRecord record;
  std::size_t records = 0;
  std::size_t titled = 0;
  // A record is counted and the loop goes on. A failure is printed, and reading continues only if
  // the reader finds a place to resume. Any other step ends the loop, and the totals then cover
  // what was read up to there, with status 0 even after failures.
  for (;;) {
    const htmltitles::ArchiveReader::Step step = reader.Next(record);
    if (step == htmltitles::ArchiveReader::Step::kRecord) {
      ++records;
      titled += record.title.has_value();
      continue;
    }
    if (step == htmltitles::ArchiveReader::Step::kFailed) {
      std::printf("failed at %llu: %s\n",
                  static_cast<unsigned long long>(reader.LastFailure().offset),
                  reader.LastFailure().what.c_str());
      if (reader.Resynchronize()) {
        continue;
      }
    }
    break;
  }
  std::printf("%zu HTML records, %zu with a title\n", records, titled);
  return 0;
}
