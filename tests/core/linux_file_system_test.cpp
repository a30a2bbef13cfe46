// The Linux file layer on real files: only regular files open, everything else fails at
// once with a system text in the open-failure message; full path names are made against
// the current directory without touching the disk; lead bytes follow the charset name;
// directory enumeration reports "." and ".." and the hidden and directory bits.
#include "core/platform/linux_file_system.h"
#include "core/platform/locale_charset.h"
#include "core/platform/path_syntax.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/title/title_extraction.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::MakeUnixSocket;
using test::TempDir;

// Changes into a directory for one test and back to where it was, also when the
// directory it changed into has been removed meanwhile.
class CurrentDirectoryGuard {
 public:
  explicit CurrentDirectoryGuard(const std::string& directory)
      : saved_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(saved_, 0) << std::strerror(errno);
    EXPECT_EQ(chdir(directory.c_str()), 0) << directory << ": " << std::strerror(errno);
  }
  ~CurrentDirectoryGuard() {
    if (saved_ >= 0) {
      EXPECT_EQ(fchdir(saved_), 0) << std::strerror(errno);
      close(saved_);
    }
  }
  CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
  CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

 private:
  int saved_;
};

std::string CurrentDirectory() {
  std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string();
}

// Writes a file at a full path; returns the path.
std::string WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << path;
  return path;
}

std::string OpenFailureMessage(const std::string& full_path, int error) {
  return "Datei " + full_path + " kann nicht geöffnet werden. " + std::strerror(error);
}

// A listed path opened unless it is a directory fails the same way, where something that is
// not a directory is there; otherwise it is a directory to run, as IsNonDirectory tells.
TEST(LinuxOpenFile, AnythingButARegularFileFailsAtOnceWithItsSystemText) {
  struct Case {
    const char* name;
    const char* file;
    void (*make)(const std::string& path);
    int error;
  };
  const Case cases[] = {
      {"directory", "pages.htm",
       [](const std::string& path) { std::filesystem::create_directory(path); }, EISDIR},
      // Opening a FIFO without a writer would wait for one unless it never blocks.
      {"FIFO", "fifo.htm",
       [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, ENXIO},
      {"UNIX socket", "socket.htm", MakeUnixSocket, ENXIO},
      // Reading /dev/zero would never end.
      {"symlink to /dev/zero", "z.htm",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }, ENXIO},
      {"dangling symlink", "dangling.htm",
       [](const std::string& path) { std::filesystem::create_symlink(path + ".missing", path); },
       ENOENT},
      {"file deleted before reading", "deleted.htm",
       [](const std::string& path) {
         std::filesystem::remove(WriteBytes(path, "<title>x</title>"));
       },
       ENOENT},
      {"path through a regular file", "plain.htm/page.htm",
       [](const std::string& path) {
         WriteBytes(path.substr(0, path.rfind('/')), "<title>x</title>");
       },
       ENOTDIR},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    LinuxFileSystem file_system;
    const std::string path = dir / row.file;
    row.make(path);
    int error = 0;
    EXPECT_EQ(file_system.OpenFile(path, error), nullptr);
    EXPECT_EQ(error, row.error) << std::strerror(error);
    EXPECT_THROW_MSG(ExtractTitle(path, file_system), EFOpenError,
                     OpenFailureMessage(path, row.error));

    bool directory = false;
    error = 0;
    EXPECT_EQ(file_system.OpenFileUnlessDirectory(path, directory, error), nullptr);
    EXPECT_EQ(directory, !file_system.IsNonDirectory(path));
    if (!directory) {
      EXPECT_EQ(error, row.error) << std::strerror(error);
    }
  }
}

TEST(LinuxOpenFile, RelativePathShowsTheFullPathName) {
  TempDir dir;
  LinuxFileSystem file_system;
  const std::filesystem::path temp(dir.Path());
  const std::string name = temp.filename().string();
  CurrentDirectoryGuard guard(temp.parent_path().string());
  const std::string cwd = CurrentDirectory();
  const std::string full = cwd + "/" + name + "/missing.htm";

  const std::string spellings[] = {
      name + "/missing.htm",
      "./" + name + "//missing.htm",
      name + "/sub/../missing.htm",
      "../" + std::filesystem::path(cwd).filename().string() + "/" + name + "/./missing.htm",
  };
  for (const std::string& relative : spellings) {
    SCOPED_TRACE(relative);
    EXPECT_THROW_MSG(ExtractTitle(relative, file_system), EFOpenError,
                     OpenFailureMessage(full, ENOENT));
  }
}

TEST(LinuxOpenFile, VanishedCurrentDirectoryLeavesThePathOutOfTheMessage) {
  TempDir dir;
  LinuxFileSystem file_system;
  std::filesystem::create_directory(dir / "gone");
  CurrentDirectoryGuard guard(dir / "gone");
  ASSERT_EQ(rmdir((dir / "gone").c_str()), 0) << std::strerror(errno);
  EXPECT_EQ(file_system.FullPathName("page.htm"), "");
  EXPECT_THROW_MSG(ExtractTitle("page.htm", file_system), EFOpenError,
                   OpenFailureMessage("", ENOENT));
}

TEST(LinuxOpenFile, ReadsRegularFilesWhole) {
  TempDir dir;
  LinuxFileSystem file_system;
  const std::string bytes = "<title>A</title>\r\n" + std::string(100000, 'x') + "\0end";
  const std::string path = dir.Write("page.htm", bytes);
  int error = 0;
  const std::unique_ptr<OpenedFile> file = file_system.OpenFile(path, error);
  ASSERT_NE(file, nullptr) << std::strerror(error);
  EXPECT_EQ(file->Size(), bytes.size());
  std::string read(bytes.size() + 10, '\0');
  std::size_t total = 0;
  while (const std::size_t got = file->Read(read.data() + total, read.size() - total, error)) {
    total += got;
  }
  read.resize(total);
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(error, 0) << "the end is no failure";
}

TEST(LinuxOpenFile, EmptyFileHasSizeZero) {
  TempDir dir;
  LinuxFileSystem file_system;
  int error = 0;
  const std::unique_ptr<OpenedFile> file = file_system.OpenFile(dir.Write("empty.htm", ""), error);
  ASSERT_NE(file, nullptr) << std::strerror(error);
  EXPECT_EQ(file->Size(), 0u);
  char byte = 0;
  EXPECT_EQ(file->Read(&byte, 1, error), 0u);
  EXPECT_EQ(error, 0);
}

TEST(LinuxOpenFile, FileHeldOpenForWritingIsReadLikeAnyOther) {
  TempDir dir;
  LinuxFileSystem file_system;
  const std::string path = dir.Write("page.htm", "<title>Busy</title>\r\n");
  const int writer = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(writer, 0) << std::strerror(errno);
  EXPECT_EQ(ExtractTitle(path, file_system), "busy");
  close(writer);
}

TEST(LinuxOpenFile, SizeOfAFileOf2GiBAndMoreIsReportedIn64Bits) {
  TempDir dir;
  LinuxFileSystem file_system;
  constexpr std::uint64_t kSize = (std::uint64_t{1} << 31) + 10;
  const std::string path = dir.Write("big.htm", "<title>x</title>");
  // Sparse: the file takes no room beyond its first block.
  std::error_code failed;
  std::filesystem::resize_file(path, kSize, failed);
  if (failed) {
    GTEST_SKIP() << "cannot make a sparse file of 2 GiB here: " << failed.message();
  }
  int error = 0;
  const std::unique_ptr<OpenedFile> file = file_system.OpenFile(path, error);
  ASSERT_NE(file, nullptr) << std::strerror(error);
  EXPECT_EQ(file->Size(), kSize);
  std::array<char, 16> head{};
  ASSERT_EQ(file->Read(head.data(), head.size(), error), head.size());
  EXPECT_EQ(std::string_view(head.data(), head.size()), "<title>x</title>");
}

// A kernel attribute that lists as a regular file and fails every read with EINVAL.
TEST(LinuxOpenFile, ReadThatFailsReportsTheSystemsCode) {
  const std::string path = "/sys/class/net/lo/speed";
  LinuxFileSystem file_system;
  int error = 0;
  const std::unique_ptr<OpenedFile> file = file_system.OpenFile(path, error);
  if (file == nullptr) {
    GTEST_SKIP() << path << " cannot be opened here: " << std::strerror(error);
  }
  char byte = 0;
  EXPECT_EQ(file->Read(&byte, 1, error), 0u);
  EXPECT_EQ(error, EINVAL);
}

// A search holds its directory: its entries open there by name, also once the directory's
// path leads elsewhere, and a name that the enumeration cannot give opens nothing.
TEST(LinuxOpenEntry, EntriesOpenInTheSearchedDirectoryWhateverBecomesOfItsPath) {
  TempDir dir;
  std::filesystem::create_directory(dir / "site");
  WriteBytes(dir / "site/page.htm", "in the listed directory");
  LinuxFileSystem file_system;
  int error = 0;
  const std::unique_ptr<DirectorySearch> search =
      file_system.OpenSearch(dir / "site/", false, error);
  ASSERT_NE(search, nullptr);
  std::filesystem::rename(dir / "site", dir / "moved");
  std::filesystem::create_directory(dir / "site");
  WriteBytes(dir / "site/page.htm", "elsewhere");
  struct Case {
    const char* name;
    std::string entry;
    std::uint64_t size;  // 0: the open fails with EINVAL
  };
  const Case cases[] = {
      {"an entry of the searched directory", "page.htm", 23},
      {"a name with a slash", "sub/page.htm", 0},
      {"a name with a NUL", std::string("page.htm\0x", 10), 0},
      {"an empty name", "", 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const bool listed_regular : {true, false}) {
      error = 0;
      const std::unique_ptr<OpenedFile> file = search->OpenEntry(row.entry, listed_regular, error);
      EXPECT_EQ(file ? file->Size() : 0, row.size);
      EXPECT_EQ(error, row.size == 0 ? EINVAL : 0);
    }
  }
}

// An entry listed as a regular file opens without a look at what it is: it is read whole
// at its length at the open, reads on from where it stopped, and starts again when rewound;
// a directory that took its place fails at the open or at the first read, with EISDIR.
TEST(LinuxOpenEntry, EntryListedAsAFileReadsOnRewindsAndFailsAsADirectory) {
  TempDir dir;
  const std::string bytes = "<title>A</title>\n" + std::string(70000, 'x');
  WriteBytes(dir / "page.htm", bytes);
  std::filesystem::create_directory(dir / "dir.htm");
  LinuxFileSystem file_system;
  int error = 0;
  const std::unique_ptr<DirectorySearch> search = file_system.OpenSearch(dir.Path(), false, error);
  ASSERT_NE(search, nullptr);

  const std::unique_ptr<OpenedFile> file = search->OpenEntry("page.htm", true, error);
  ASSERT_NE(file, nullptr) << std::strerror(error);
  EXPECT_EQ(file->Size(), bytes.size());
  // Room for one read past the end, so that a file that reads on for ever ends the loop too.
  std::string read(bytes.size() + 4096, '\0');
  std::size_t total = 0;
  while (total + 4096 <= read.size()) {
    const std::size_t got = file->Read(read.data() + total, 4096, error);
    if (got == 0) {
      break;
    }
    total += got;
  }
  EXPECT_EQ(error, 0);
  EXPECT_EQ(read.substr(0, total), bytes);
  ASSERT_TRUE(file->Rewind(error)) << std::strerror(error);
  ASSERT_EQ(file->Read(read.data(), 16, error), 16u);
  EXPECT_EQ(read.substr(0, 16), "<title>A</title>");

  error = 0;
  const std::unique_ptr<OpenedFile> directory = search->OpenEntry("dir.htm", true, error);
  if (directory) {
    char byte = 0;
    EXPECT_EQ(directory->Read(&byte, 1, error), 0u);
  }
  EXPECT_EQ(error, EISDIR) << std::strerror(error);
}

// What a name leads to is looked at before it is opened; a name renamed over between the look
// and the open (a symlink replaced by another, a page saved by an editor through a rename)
// still opens one of the files that was there, never failing for it.
TEST(LinuxOpenEntry, NameRenamedOverWhileItIsOpenedOpensAFileThatWasThere) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path, const std::string& target);
  };
  const Case cases[] = {
      {"symlinks to two pages",
       [](const std::string& path, const std::string& target) {
         std::filesystem::create_symlink(target, path);
       }},
      {"pages saved by a rename",
       [](const std::string& path, const std::string& target) {
         std::filesystem::copy_file(target, path);
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    WriteBytes(dir / "a.txt", "<title>A</title>");
    WriteBytes(dir / "b.txt", "<title>Bee</title>");
    row.make(dir / "page.htm", dir / "a.txt");
    row.make(dir / "next-a", dir / "a.txt");
    row.make(dir / "next-b", dir / "b.txt");
    LinuxFileSystem file_system;
    int error = 0;
    const std::unique_ptr<DirectorySearch> search =
        file_system.OpenSearch(dir.Path(), false, error);
    ASSERT_NE(search, nullptr);

    std::atomic<bool> done{false};
    std::thread renamer([&] {
      // Each round puts the other page in place by a rename, and makes its twin again.
      for (bool a = false; !done.load(); a = !a) {
        const std::string next = dir / (a ? "next-a" : "next-b");
        std::filesystem::rename(next, dir / "page.htm");
        row.make(next, dir / (a ? "a.txt" : "b.txt"));
      }
    });
    int failures = 0;
    for (int i = 0; i < 3000; ++i) {
      const bool by_path = i % 2 == 0;
      const std::unique_ptr<OpenedFile> file = by_path
                                                   ? file_system.OpenFile(dir / "page.htm", error)
                                                   : search->OpenEntry("page.htm", false, error);
      if (!file) {
        ++failures;
        ADD_FAILURE() << "open " << i << " failed: " << std::strerror(error);
      } else {
        EXPECT_TRUE(file->Size() == 16 || file->Size() == 18) << file->Size();
      }
      if (failures > 3) {
        break;
      }
    }
    done.store(true);
    renamer.join();
  }
}

TEST(LinuxFullPathName, AbsolutePathsAreNormalisedWithoutTheDisk) {
  LinuxFileSystem file_system;
  EXPECT_EQ(file_system.FullPathName("/no/such/./dir//../page.htm"), "/no/such/page.htm");
  EXPECT_EQ(file_system.FullPathName("/"), "/");
}

TEST(NormalizeAbsolutePath, FoldsDotsAndRepeatedSlashes) {
  struct Case {
    const char* name;
    std::string_view path;
    std::string_view result;
  };
  const Case cases[] = {
      {"mixed", "/a/./b//c/../d", "/a/b/d"},
      {"root", "/", "/"},
      {"above the root", "/..", "/"},
      {"far above the root", "/../../a", "/a"},
      {"repeated slashes only", "///", "/"},
      {"trailing slash kept", "/a/b/", "/a/b/"},
      {"trailing dot dropped", "/a/b/.", "/a/b"},
      {"trailing dot dot", "/a/b/..", "/a"},
      {"dot dot with trailing slash", "/a/b/../", "/a/"},
      {"back to the root", "/a/..", "/"},
      {"leading double slash", "//a", "/a"},
      {"names made of dots", "/.../..a/.b", "/.../..a/.b"},
      {"nothing to fold", "/usr/share/doc", "/usr/share/doc"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NormalizeAbsolutePath(row.path), row.result);
  }
}

TEST(LeadBytesOfCharset, DoubleByteCharsetsOnly) {
  using Ranges = std::vector<std::pair<int, int>>;
  const Ranges none;
  const Ranges shift_jis{{0x81, 0x9F}, {0xE0, 0xFC}};
  const Ranges wide{{0x81, 0xFE}};
  struct Case {
    const char* charset;
    const Ranges& ranges;
  };
  const Case cases[] = {
      {"UTF-8", none},
      {"utf8", none},
      {"ANSI_X3.4-1968", none},
      {"ISO-8859-1", none},
      {"ISO-8859-15", none},
      {"CP1252", none},
      {"KOI8-R", none},
      {"", none},
      {"SHIFT_JIS", shift_jis},
      {"shift-jis", shift_jis},
      {"Shift_JIS", shift_jis},
      {"SJIS", shift_jis},
      {"sjis", shift_jis},
      {"CP932", shift_jis},
      {"GBK", wide},
      {"gbk", wide},
      {"GB2312", wide},
      {"CP936", wide},
      {"BIG5", wide},
      {"big5", wide},
      {"BIG5-HKSCS", wide},
      {"EUC-KR", wide},
      {"euc-kr", wide},
      {"euc_kr", wide},
      {"UHC", wide},
      {"CP949", wide},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.charset);
    std::array<bool, 256> expected{};
    for (const auto& [first, last] : row.ranges) {
      for (int byte = first; byte <= last; ++byte) {
        expected[byte] = true;
      }
    }
    const std::array<bool, 256> lead = LeadBytesOfCharset(row.charset);
    for (int byte = 0; byte < 256; ++byte) {
      EXPECT_EQ(lead[byte], expected[byte]) << "byte " << byte;
    }
  }
}

// Every entry of one enumeration, by name, with the number of times it came.
std::map<std::string, std::pair<std::uint32_t, int>> Enumerate(DirectorySearch& search) {
  std::map<std::string, std::pair<std::uint32_t, int>> found;
  DirectoryEntry entry;
  int error = 0;
  for (;;) {
    const DirectorySearch::Step step = search.Next(entry, error);
    if (step != DirectorySearch::Step::kEntry) {
      EXPECT_EQ(step, DirectorySearch::Step::kNoMoreEntries) << std::strerror(error);
      return found;
    }
    auto& [attributes, times] = found[std::string(entry.name)];
    attributes = entry.attributes;
    ++times;
  }
}

TEST(LinuxDirectorySearch, ReportsDotEntriesHiddenAndDirectoryBits) {
  TempDir dir;
  dir.Write("a.htm", "");
  dir.Write(".hidden.htm", "");
  std::filesystem::create_directory(dir / "sub.htm");
  std::filesystem::create_directory(dir / ".hidden");
  const std::map<std::string, std::pair<std::uint32_t, int>> expected{
      {".", {kAttrHidden | kAttrDirectory, 1}},
      {"..", {kAttrHidden | kAttrDirectory, 1}},
      {"a.htm", {0, 1}},
      {".hidden.htm", {kAttrHidden, 1}},
      {"sub.htm", {kAttrDirectory, 1}},
      {".hidden", {kAttrHidden | kAttrDirectory, 1}},
  };
  LinuxFileSystem file_system;
  for (const bool need_directory_bit : {true, false}) {
    SCOPED_TRACE(need_directory_bit);
    int error = 0;
    const std::unique_ptr<DirectorySearch> search =
        file_system.OpenSearch(dir.Path(), need_directory_bit, error);
    ASSERT_NE(search, nullptr) << std::strerror(error);
    EXPECT_EQ(Enumerate(*search), expected);
  }
}

// Entries come in blocks that a thread reuses: two searches enumerated by turns on one thread
// each meet every entry once, over many blocks, and a search that has reached its end still
// opens its entries and says it is at the end again.
TEST(LinuxDirectorySearch, SearchesByTurnsOverManyBlocksMeetEachEntryOnce) {
  TempDir first_dir;
  TempDir second_dir;
  constexpr int kFiles = 1500;
  const std::string long_part(200, 'n');
  for (int index = 0; index < kFiles; ++index) {
    first_dir.Write(std::to_string(index) + long_part + ".htm", "<title>x</title>");
    second_dir.Write(long_part + std::to_string(index), "");
  }
  LinuxFileSystem file_system;
  int error = 0;
  const std::unique_ptr<DirectorySearch> first =
      file_system.OpenSearch(first_dir.Path(), true, error);
  const std::unique_ptr<DirectorySearch> second =
      file_system.OpenSearch(second_dir.Path(), true, error);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Takes at most count further steps of a search, counting the names it meets.
  struct Turns {
    DirectorySearch& search;
    std::map<std::string, int> found;
    bool over = false;
    void Take(int count) {
      DirectoryEntry entry;
      int error = 0;
      for (int step = 0; step < count && !over; ++step) {
        const DirectorySearch::Step next = search.Next(entry, error);
        if (next == DirectorySearch::Step::kFailed) {
          ADD_FAILURE() << std::strerror(error);
        }
        over = next != DirectorySearch::Step::kEntry;
        if (!over) {
          ++found[std::string(entry.name)];
        }
      }
    }
  };
  Turns first_turns{*first, {}};
  Turns second_turns{*second, {}};
  while (!first_turns.over || !second_turns.over) {
    first_turns.Take(7);
    second_turns.Take(5);
  }
  const std::map<std::string, int>& first_found = first_turns.found;
  const std::map<std::string, int>& second_found = second_turns.found;
  EXPECT_EQ(first_found.size(), kFiles + 2u);
  EXPECT_EQ(second_found.size(), kFiles + 2u);
  for (const auto& found : {first_found, second_found}) {
    for (const auto& [name, times] : found) {
      EXPECT_EQ(times, 1) << name;
    }
  }
  EXPECT_TRUE(second_found.contains(long_part + std::to_string(kFiles - 1)));
  DirectoryEntry entry;
  EXPECT_EQ(first->Next(entry, error), DirectorySearch::Step::kNoMoreEntries);
  const std::unique_ptr<OpenedFile> opened =
      first->OpenEntry("7" + long_part + ".htm", true, error);
  ASSERT_NE(opened, nullptr) << std::strerror(error);
  EXPECT_EQ(opened->Size(), 16u);
}

TEST(LinuxDirectorySearch, EmptyDirectoryTextMeansTheCurrentDirectory) {
  TempDir dir;
  dir.Write("only.htm", "");
  CurrentDirectoryGuard guard(dir.Path());
  LinuxFileSystem file_system;
  int error = 0;
  const std::unique_ptr<DirectorySearch> search = file_system.OpenSearch("", true, error);
  ASSERT_NE(search, nullptr) << std::strerror(error);
  const auto found = Enumerate(*search);
  EXPECT_EQ(found.size(), 3u);
  EXPECT_TRUE(found.contains("only.htm"));
}

TEST(LinuxDirectorySearch, DirectoryThatCannotBeOpenedGivesItsCode) {
  TempDir dir;
  const std::string file = dir.Write("page.htm", "");
  struct Case {
    const char* name;
    std::string directory;
    int error;
  };
  const Case cases[] = {
      {"nonexistent", dir / "missing", ENOENT},
      {"regular file", file, ENOTDIR},
  };
  LinuxFileSystem file_system;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    int error = 0;
    EXPECT_EQ(file_system.OpenSearch(row.directory, true, error), nullptr);
    EXPECT_EQ(error, row.error) << std::strerror(error);
  }
}

TEST(LinuxErrorMessage, SystemTextOrNothingForUnknownCodes) {
  LinuxFileSystem file_system;
  EXPECT_EQ(file_system.ErrorMessage(EISDIR), std::strerror(EISDIR));
  EXPECT_EQ(file_system.ErrorMessage(ENOENT), std::strerror(ENOENT));
  EXPECT_EQ(file_system.ErrorMessage(99999), "");
  EXPECT_EQ(file_system.ErrorMessage(-1), "");
}

}  // namespace
}  // namespace htmltitles
