// The driver over directories that try to break it: entries that are no regular file,
// files it may not read, files far larger than memory, names made of any bytes, a great
// many entries; and on machines whose limits leave the workers that read ahead fewer threads
// or less memory. Every run has a time limit, so a driver that blocks or reads without end
// is killed and fails instead of hanging the suite. Files that change between the listing
// and the reading are shown in-process, with a file system that makes the change at the
// moment of the open.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/listing/string_list.h"
#include "core/platform/linux_file_system.h"
#include "core/run/parse_command.h"
#include "core/title/title_by_lines.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::EnumerationOrder;
using test::IsFollowedByTheTime;
using test::LinesInDirectoryOrder;
using test::MakeUnixSocket;
using test::OpenFailure;
using test::Outcome;
using test::RunOptions;
using test::TempDir;

// Far above what any of these runs needs when it works as it should.
constexpr std::chrono::seconds kTimeLimit{20};
// Room for the driver and its libraries, and little more.
constexpr std::uint64_t kSmallAddressSpace = std::uint64_t{64} << 20;
const test::Credentials kNobody{65534, 65534};
const std::string kOutOfMemory = "Zu wenig Arbeitsspeicher.\n";

Outcome RunOver(const std::string& directory, RunOptions options = {}) {
  options.time_limit = kTimeLimit;
  return test::RunCli({directory}, options);
}

// The runs a check makes: without a memory limit, and where the driver can run in a
// small address space, once more in one.
struct MemoryCase {
  const char* name;
  std::optional<std::uint64_t> limit;
};

std::vector<MemoryCase> MemoryCases() {
  std::vector<MemoryCase> cases = {{"no memory limit", std::nullopt}};
  if (!test::DriverUsesAddressSanitizer()) {
    cases.push_back({"64 MiB of address space", kSmallAddressSpace});
  }
  return cases;
}

// A run that reached its end with these titles, or one that memory ran out for and that
// said so; never one that a signal ended.
::testing::AssertionResult TitlesOrOutOfMemory(const Outcome& outcome, const std::string& titles) {
  if (outcome.status == 0 && outcome.out == titles && IsFollowedByTheTime(outcome.err, "")) {
    return ::testing::AssertionSuccess() << "the run ended normally";
  }
  if (outcome.status == 2 && outcome.out.empty() && outcome.err == kOutOfMemory) {
    return ::testing::AssertionSuccess() << "the run ran out of memory";
  }
  return ::testing::AssertionFailure()
         << "status " << outcome.status << ", " << outcome.out.size()
         << " bytes of titles, standard error \"" << outcome.err << "\"";
}

// Writes count bytes of filler to the end of the file at path, a mebibyte at a time.
void AppendFiller(const std::string& path, std::uint64_t count, char filler) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
  const std::string block(std::size_t{1} << 20, filler);
  while (count > 0) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(count, block.size()));
    const ssize_t written = write(fd, block.data(), size);
    ASSERT_EQ(written, static_cast<ssize_t>(size)) << std::strerror(errno);
    count -= size;
  }
  close(fd);
}

void Append(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()))
      << std::strerror(errno);
  close(fd);
}

TEST(HostileDirectory, EntryThatIsNoRegularFileEndsTheRunWithItsSystemText) {
  struct Case {
    const char* name;
    void (*make)(const TempDir& site);
    int error;
  };
  const Case cases[] = {
      {"subdirectory",
       [](const TempDir& site) { std::filesystem::create_directory(site / "sub.htm"); }, EISDIR},
      // Opening a FIFO that has no writer must not wait for one.
      {"FIFO",
       [](const TempDir& site) {
         ASSERT_EQ(mkfifo((site / "fifo.htm").c_str(), 0644), 0) << std::strerror(errno);
       },
       ENXIO},
      {"UNIX socket", [](const TempDir& site) { MakeUnixSocket(site / "socket.htm"); }, ENXIO},
      // Reading it would never end.
      {"symlink to /dev/zero",
       [](const TempDir& site) { std::filesystem::create_symlink("/dev/zero", site / "zero.htm"); },
       ENXIO},
      {"symlink to a directory",
       [](const TempDir& site) {
         std::filesystem::create_directory_symlink(".", site / "dir.htm");
       },
       EISDIR},
      {"dangling symlink",
       [](const TempDir& site) {
         std::filesystem::create_symlink("missing", site / "dangling.htm");
       },
       ENOENT},
      // Both are listed; whichever comes first ends the run.
      {"symlinks in a loop",
       [](const TempDir& site) {
         std::filesystem::create_symlink("b.htm", site / "a.htm");
         std::filesystem::create_symlink("a.htm", site / "b.htm");
       },
       ELOOP},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const TempDir site;
    row.make(site);
    const std::vector<std::string> names = EnumerationOrder(site.Path());
    ASSERT_FALSE(names.empty());

    const Outcome outcome = RunOver(site.Path());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, OpenFailure(site / names.front(), row.error));
  }
}

// A regular file whose every read fails (EINVAL): the run ends there with the reason, the
// titles before it printed, rather than passing it off as a page without a title.
TEST(HostileDirectory, FileWhoseReadFailsEndsTheRunWithItsSystemText) {
  const std::string attribute = "/sys/class/net/lo/speed";
  if (std::ifstream probe(attribute); !probe) {
    GTEST_SKIP() << attribute << " is not here";
  }
  const TempDir site;
  std::filesystem::create_symlink(attribute, site / "speed.htm");
  site.Write("page.htm", "<title>Page</title>\n");
  std::string titles;
  for (const std::string& name : EnumerationOrder(site.Path())) {
    if (name == "speed.htm") {
      break;
    }
    titles += "page\n";
  }
  const Outcome outcome = RunOver(site.Path());
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, titles);
  EXPECT_EQ(outcome.err, "Datei " + (site / "speed.htm") + " kann nicht gelesen werden. " +
                             std::strerror(EINVAL) + ".\n");
}

// A FIFO whose writer waits in open(): the run must not open it, or the writer would be let
// go, then die of SIGPIPE with its data lost. Afterwards the data is still there to read.
TEST(HostileDirectory, FifoWithAWaitingWriterIsLeftAsItWas) {
  const TempDir site;
  const std::string fifo = site / "fifo.htm";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0) << std::strerror(errno);
  if (writer == 0) {
    const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    _exit(fd >= 0 && write(fd, "payload", 7) == 7 ? 0 : 1);
  }

  const Outcome outcome = RunOver(site.Path());
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, OpenFailure(fifo, ENXIO));

  // The writer is still waiting for its first reader: this one.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0) << std::strerror(errno);
  pollfd ready{reader, POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 20000), 1) << "the writer's data never came";
  char data[16] = {};
  EXPECT_EQ(read(reader, data, sizeof data), 7);
  EXPECT_STREQ(data, "payload");
  close(reader);
  int status = 0;
  if (kill(writer, 0) == 0 && waitpid(writer, &status, 0) == writer) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
  }
}

// A directory path near the system's limit plus a long name: too long together for one path,
// but each file opens relative to the listed directory. Messages still name the full path.
TEST(HostileDirectory, FilesBeyondThePathLimitOpenRelativeToTheirDirectory) {
  const TempDir root;
  std::string directory = root.Path();
  const int top = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(top, 0) << std::strerror(errno);
  int dir = top;
  // Components of up to 250 bytes until the directory's path is 4,020 bytes long.
  std::vector<std::pair<int, std::string>> opened;
  while (directory.size() + 2 <= 4020) {
    const std::string component(std::min<std::size_t>(250, 4020 - directory.size() - 1), 'd');
    ASSERT_EQ(mkdirat(dir, component.c_str(), 0755), 0) << std::strerror(errno);
    const int next = openat(dir, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(next, 0) << std::strerror(errno);
    opened.emplace_back(next, component);
    dir = next;
    directory += "/" + component;
  }
  const std::string name = std::string(240, 'p') + ".htm";
  const std::string subdirectory = std::string(240, 's') + ".htm";
  ASSERT_EQ(directory.size(), 4020u);
  ASSERT_GT(directory.size() + 1 + name.size(), std::size_t{PATH_MAX});
  const int page = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(page, 0) << std::strerror(errno);
  ASSERT_EQ(write(page, "<title>Deep</title>\n", 20), 20);
  close(page);

  const Outcome found = RunOver(directory);
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out, "deep\n");

  ASSERT_EQ(mkdirat(dir, subdirectory.c_str(), 0755), 0) << std::strerror(errno);
  const Outcome failed = RunOver(directory);
  EXPECT_EQ(failed.status, 2);
  EXPECT_TRUE(failed.err.ends_with(OpenFailure(directory + "/" + subdirectory, EISDIR)))
      << failed.err;

  // What the fixture's clean-up could not reach by path.
  unlinkat(dir, subdirectory.c_str(), AT_REMOVEDIR);
  unlinkat(dir, name.c_str(), 0);
  for (std::size_t level = opened.size(); level-- > 0;) {
    close(opened[level].first);
    unlinkat(level == 0 ? top : opened[level - 1].first, opened[level].second.c_str(),
             AT_REMOVEDIR);
  }
  close(top);
}

TEST(HostileDirectory, WhatTheUserMayNotReadEndsTheRunOrTheListing) {
  // Permissions bind root only through another user: the driver runs as nobody then.
  RunOptions options;
  if (geteuid() == 0) {
    if (const std::optional<std::string> why = test::WhyNotRunnableAs(kNobody)) {
      GTEST_SKIP() << "running as root, and the driver cannot run as nobody: " << *why;
    }
    options.credentials = kNobody;
  }
  struct Case {
    const char* name;
    const char* directory;  // made in the site and run over; empty: the site itself
    mode_t directory_mode;
    mode_t page_mode;  // of the directory's one page, a.htm
    int status;
    bool listing_fails;  // else the open of the page fails
  };
  const Case cases[] = {
      {"unreadable file", "", 0755, 0000, 2, false},
      {"unreadable directory", "locked", 0000, 0644, 1, true},
      // Its names can be read, but nothing can be opened through it.
      {"directory that can be listed but not searched", "list-only", 0644, 0644, 2, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const TempDir site;
    ASSERT_EQ(chmod(site.Path().c_str(), 0755), 0) << std::strerror(errno);
    const std::string_view name = row.directory;
    const std::string directory = name.empty() ? site.Path() : site / name;
    std::filesystem::create_directories(directory);
    const std::string page =
        site.Write(name.empty() ? "a.htm" : std::string(name) + "/a.htm", "<title>A</title>");
    ASSERT_EQ(chmod(page.c_str(), row.page_mode), 0) << std::strerror(errno);
    ASSERT_EQ(chmod(directory.c_str(), row.directory_mode), 0) << std::strerror(errno);

    const Outcome outcome = RunOver(directory, options);
    EXPECT_EQ(outcome.status, row.status);
    EXPECT_EQ(outcome.out, "");
    if (row.listing_fails) {
      EXPECT_TRUE(IsFollowedByTheTime(outcome.err, test::ListingFailure(directory, EACCES)));
    } else {
      EXPECT_EQ(outcome.err, OpenFailure(page, EACCES));
    }
  }
}

// In a tree, a directory the user may not list or search is reported and, going on, the
// rest of the tree is read: by every thread count alike, workers that list ahead included.
TEST(HostileDirectory, WhatTheUserMayNotReadInATreeIsReportedAndTheWalkGoesOn) {
  RunOptions options;
  if (geteuid() == 0) {
    if (const std::optional<std::string> why = test::WhyNotRunnableAs(kNobody)) {
      GTEST_SKIP() << "running as root, and the driver cannot run as nobody: " << *why;
    }
    options.credentials = kNobody;
  }
  options.time_limit = kTimeLimit;
  const TempDir site;
  ASSERT_EQ(chmod(site.Path().c_str(), 0755), 0) << std::strerror(errno);
  // Enough directories that workers start and list ahead of the output.
  std::string expected;
  for (int a = 0; a < 8; ++a) {
    const std::string outer = "d" + std::to_string(a);
    for (int b = 0; b < 4; ++b) {
      const std::string inner = outer + "/e" + std::to_string(b);
      std::filesystem::create_directories(site / inner);
      site.Write(inner + "/page.htm", "<title>" + inner + "</title>");
      expected += site.Path() + "/" + inner + "/page.htm\t" + inner + "\n";
    }
  }
  const std::pair<const char*, mode_t> locked[] = {{"d2/e1", 0000}, {"d5/e3", 0644}};
  for (const auto& [path, mode] : locked) {
    ASSERT_EQ(chmod((site / path).c_str(), mode), 0) << std::strerror(errno);
  }
  for (const char* threads : {"-j1", "-j8"}) {
    SCOPED_TRACE(threads);
    const Outcome outcome =
        test::RunCli({"-r", "-k", "-H", "--sort", threads, site.Path()}, options);
    EXPECT_EQ(outcome.status, 2);
    // What could not be read is missing from the output, and named on standard error.
    std::string wanted = expected;
    for (const char* path : {"d2/e1", "d5/e3"}) {
      const std::string gone = site.Path() + "/" + path + "/page.htm\t" + path + "\n";
      wanted.erase(wanted.find(gone), gone.size());
    }
    EXPECT_EQ(outcome.out, wanted);
    EXPECT_NE(outcome.err.find("htmltitles-cli: cannot list '" + site.Path() + "/d2/e1'"),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("Datei " + site.Path() + "/d5/e3/page.htm kann nicht"),
              std::string::npos)
        << outcome.err;
  }
  for (const auto& [path, mode] : locked) {
    chmod((site / path).c_str(), 0755);
  }
}

// A directory removed while it is read lists no entry at all, not even "." and "..": it is
// an empty directory, however it is read, and no failure.
TEST(HostileDirectory, DirectoryRemovedWhileItIsReadIsEmpty) {
  const std::vector<std::string> ways[] = {
      {"-r"}, {"--sort"}, {"-r", "-j", "8"}, {"-k", "-r", "-H"}};
  for (const std::vector<std::string>& arguments : ways) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const TempDir site;
    std::filesystem::create_directory(site / "removed");
    const Outcome outcome = test::RunCli(
        arguments, {.cwd = site / "removed", .remove_cwd = true, .time_limit = kTimeLimit});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));
  }
}

// Read as one directory, not as a tree, such a directory cannot be listed, and says why.
TEST(HostileDirectory, DirectoryRemovedBeforeItIsListedAloneSaysWhy) {
  const TempDir site;
  std::filesystem::create_directory(site / "removed");
  const Outcome outcome =
      test::RunCli({}, {.cwd = site / "removed", .remove_cwd = true, .time_limit = kTimeLimit});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find("cannot list '.': No such file or directory\n"), std::string::npos)
      << outcome.err;
}

TEST(HostileDirectory, SparseFileOf3GiBIsReadOnlyAsFarAsItsOutcome) {
  struct Case {
    const char* name;
    const char* first_line;
    const char* titles;
  };
  // The rest of the file is zeros, and a NUL ends the text.
  const Case cases[] = {
      {"title on the first line", "<html><head><title>Far Too Big</title></head>\n",
       "far too big\n"},
      {"no title before the zeros", "<html><head>\n", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const TempDir site;
    const std::string path = site.Write("huge.htm", row.first_line);
    if (truncate(path.c_str(), off_t{3} << 30) != 0) {
      GTEST_SKIP() << "cannot make a sparse file of 3 GiB here: " << std::strerror(errno);
    }
    for (const MemoryCase& memory : MemoryCases()) {
      SCOPED_TRACE(memory.name);
      const Outcome outcome = RunOver(site.Path(), {.address_space_limit = memory.limit});
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.out, row.titles);
      EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));
    }
  }
}

TEST(HostileDirectory, LineOf200MBEndsNormallyOrRunsOutOfMemoryWithItsMessage) {
  const TempDir site;
  const std::string path = site / "long.htm";
  AppendFiller(path, 200'000'000, 'x');
  for (const MemoryCase& memory : MemoryCases()) {
    SCOPED_TRACE(memory.name);
    EXPECT_TRUE(
        TitlesOrOutOfMemory(RunOver(site.Path(), {.address_space_limit = memory.limit}), ""));
  }
  if (test::DriverUsesAddressSanitizer()) {
    return;  // the rest needs the memory limit
  }
  // The line is searched to its end for a closing tag that never comes, keeping what
  // might be the title: more than the address space holds.
  SCOPED_TRACE("an opening tag that begins the line, in 64 MiB of address space");
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_EQ(pwrite(fd, "<title>", 7, 0), 7) << std::strerror(errno);
  close(fd);
  EXPECT_TRUE(
      TitlesOrOutOfMemory(RunOver(site.Path(), {.address_space_limit = kSmallAddressSpace}), "\n"));
}

// Memory that runs out about where the driver writes a title of 50 MB: its record is written
// whole, or none of it is.
TEST(HostileDirectory, TitleOf50MBIsWrittenWholeOrNotAtAllWhenMemoryRunsShort) {
  if (test::DriverUsesAddressSanitizer()) {
    GTEST_SKIP() << "the checks need a memory limit";
  }
  const TempDir site;
  const std::string path = site.Write("long.htm", "<title>");
  AppendFiller(path, 50'000'000, 'x');
  Append(path, "</title>\n");
  const std::string record = std::string(50'000'000, 'x') + "\n";
  // Limits of "ulimit -v" about where the title's record is written.
  for (const std::uint64_t kib : {150'000, 170'000, 190'000}) {
    SCOPED_TRACE(std::to_string(kib) + " KiB of address space");
    EXPECT_TRUE(
        TitlesOrOutOfMemory(RunOver(site.Path(), {.address_space_limit = kib << 10}), record));
  }
}

TEST(HostileDirectory, NamesOfAnyBytesArePrintedAndReportedUnchanged) {
  std::vector<std::string> names;
  for (int byte = 1; byte < 32; ++byte) {
    names.push_back("byte " + std::to_string(byte) + " " + std::string(1, static_cast<char>(byte)) +
                    ".htm");
  }
  names.insert(names.end(), {
                                "\nleading newline.htm",
                                "trailing newline.htm\n",
                                "\xFF\xFE not UTF-8.htm",
                                "cut short \xC3.htm",
                                "overlong slash \xC0\xAF.htm",
                                "surrogate \xED\xA0\x80.htm",
                                "\x1B[31mterminal escape.htm",
                            });
  const TempDir site;
  std::map<std::string, std::string> lines;
  for (std::size_t i = 0; i < names.size(); ++i) {
    site.Write(names[i], "<title>Page " + std::to_string(i) + "</title>\n");
    lines[names[i]] = "page " + std::to_string(i) + "\n";
  }
  {
    SCOPED_TRACE("files only");
    const Outcome outcome = RunOver(site.Path());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, LinesInDirectoryOrder(site.Path(), lines));
    EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));
  }
  {
    SCOPED_TRACE("and a directory that ends the run");
    const std::string directory = "sub\n\x01\xFF\x1B[0m.htm";
    std::filesystem::create_directory(site / directory);
    const Outcome outcome = RunOver(site.Path());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, LinesInDirectoryOrder(site.Path(), lines, directory));
    EXPECT_EQ(outcome.err, OpenFailure(site / directory, EISDIR));
  }
}

// Memory's file system where there is one: making and removing a great many files on a
// disk takes far longer than the run they are made for.
std::filesystem::path ParentForManyFiles() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK | X_OK) == 0) {
    return "/dev/shm";
  }
  return std::filesystem::temp_directory_path();
}

TEST(HostileDirectory, DirectoryOf100000FilesGivesEveryTitle) {
  constexpr int kFiles = 100'000;
  const TempDir site(ParentForManyFiles());
  const int directory = open(site.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0) << std::strerror(errno);
  std::vector<std::string> expected;
  expected.reserve(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    const std::string number = std::to_string(i);
    const std::string name = "p" + number + ".htm";
    const std::string bytes = "<title>Page " + number + "</title>\n";
    const int fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name << ": " << std::strerror(errno);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    expected.push_back("page " + number);
  }
  close(directory);

  const Outcome outcome = RunOver(site.Path());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(IsFollowedByTheTime(outcome.err, ""));
  ASSERT_TRUE(outcome.out.empty() || outcome.out.back() == '\n');
  std::vector<std::string> titles;
  for (std::size_t begin = 0; begin < outcome.out.size();) {
    const std::size_t end = outcome.out.find('\n', begin);
    titles.push_back(outcome.out.substr(begin, end - begin));
    begin = end + 1;
  }
  ASSERT_EQ(titles.size(), expected.size());
  std::sort(titles.begin(), titles.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(titles == expected);
}

// --- Limits that leave fewer workers, or less memory for them ---------------------------

// A thread stack of this size, as the C library makes every thread's under this limit on
// stacks, is refused by the kernel's default overcommit heuristics: no writable mapping
// larger than memory and swap together.
constexpr std::uint64_t kUnmappableStack = std::uint64_t{1} << 40;
// The stack of every thread in the runs under a limit on the address space, whatever limit
// the tests inherit: with the allocator's arena, a worker then takes 72 MiB of that space.
constexpr std::uint64_t kStack = std::uint64_t{8} << 20;
// Workers take at most a quarter of the address space left at the start: of this, one worker,
// not two.
constexpr std::uint64_t kRoomForOneWorker = std::uint64_t{384} << 20;

// Whether a thread with a stack of this size starts in this process.
bool ThreadWithStackStarts(std::uint64_t stack) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_t thread;
  const bool started =
      pthread_attr_setstacksize(&attributes, static_cast<std::size_t>(stack)) == 0 &&
      pthread_create(
          &thread, &attributes, [](void*) -> void* { return nullptr; }, nullptr) == 0;
  if (started) {
    pthread_join(thread, nullptr);
  }
  pthread_attr_destroy(&attributes);
  return started;
}

// Standard error without the time line that ends it, where one does.
std::string WithoutTheTime(const std::string& err) {
  const std::size_t begin = err.size() < 2 ? 0 : err.rfind('\n', err.size() - 2) + 1;
  if (err.ends_with('\n') && test::IsTimeLine(err.substr(begin, err.size() - 1 - begin), '.')) {
    return err.substr(0, begin);
  }
  return err;
}

// The status, the titles and standard error of the run with one thread, the time aside.
// A failure tells where the titles part and what else differs, not the titles themselves.
::testing::AssertionResult GivesWhatOneThreadGives(const Outcome& outcome, const Outcome& one) {
  const std::string err = WithoutTheTime(outcome.err);
  const std::string one_err = WithoutTheTime(one.err);
  if (outcome.status == one.status && outcome.out == one.out && err == one_err) {
    return ::testing::AssertionSuccess();
  }
  const auto parted =
      std::mismatch(outcome.out.begin(), outcome.out.end(), one.out.begin(), one.out.end());
  return ::testing::AssertionFailure()
         << "status " << outcome.status << " instead of " << one.status << "; "
         << outcome.out.size() << " bytes of titles instead of " << one.out.size()
         << ", the same up to byte " << (parted.first - outcome.out.begin())
         << "; standard error \"" << err << "\" instead of \"" << one_err << "\"";
}

// What the driver prints with -H for each name: the site's path joined with the name.
using LinesOfNames = std::map<std::string, std::string>;

LinesOfNames SmallPages(const TempDir& site) {
  LinesOfNames lines;
  for (int i = 0; i < 300; ++i) {
    const std::string number = std::to_string(i);
    const std::string name = "p" + number + ".htm";
    site.Write(name, "<title>Page " + number + "</title>\n");
    lines[name] = site / name + "\tpage " + number + "\n";
  }
  return lines;
}

// count names of one page whose title line holds title_bytes. They are blanks, which the
// trimmed title loses: what the run prints stays small while each reader holds the whole line.
LinesOfNames NamesOfOneLongTitle(const TempDir& site, int count, std::uint64_t title_bytes) {
  const std::string page = site.Write("n0.htm", "<title>Long Title");
  AppendFiller(page, title_bytes, ' ');
  Append(page, "</title>\n");
  LinesOfNames lines;
  for (int i = 0; i < count; ++i) {
    const std::string name = "n" + std::to_string(i) + ".htm";
    if (i > 0) {
      std::filesystem::create_hard_link(page, site / name);
    }
    lines[name] = site / name + "\tlong title\n";
  }
  return lines;
}

// Whatever the machine's limits, the threads change how fast a run is, never what it prints
// or how it ends: a worker that cannot start leaves its files to the caller, and so does a
// worker that would need more memory than reading one file after another does.
TEST(LimitedMachine, DefaultAndEightThreadsGiveWhatOneThreadGives) {
  struct Case {
    const char* name;
    LinesOfNames (*make)(const TempDir& site);
    RunOptions limits;
    // Whether the limits do here what the case is about; null: they always do.
    bool (*holds)();
  };
  const Case cases[] = {
      {"no thread's stack can be mapped",
       &SmallPages,
       {.stack_limit = kUnmappableStack},
       [] { return !ThreadWithStackStarts(kUnmappableStack); }},
      // The 60,000 KiB of "ulimit -v 60000": too little for even one worker.
      {"60,000 KiB of address space",
       &SmallPages,
       {.address_space_limit = std::uint64_t{60'000} << 10, .stack_limit = kStack},
       nullptr},
      // Each title line is far longer than a worker holds, and eight at once do not fit.
      {"8 title lines of 12 MB, room for one worker",
       [](const TempDir& site) { return NamesOfOneLongTitle(site, 8, 12'000'000); },
       {.address_space_limit = kRoomForOneWorker, .stack_limit = kStack},
       nullptr},
      // More files than the workers read ahead, each title one a worker holds.
      {"300 title lines of 100 KB, room for one worker",
       [](const TempDir& site) { return NamesOfOneLongTitle(site, 300, 100'000); },
       {.address_space_limit = kRoomForOneWorker, .stack_limit = kStack},
       nullptr},
  };
  std::vector<std::string> not_shown;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    if (row.limits.address_space_limit && test::DriverUsesAddressSanitizer()) {
      continue;
    }
    if (row.holds != nullptr && !row.holds()) {
      not_shown.emplace_back(row.name);
      continue;
    }
    const TempDir site;
    const LinesOfNames lines = row.make(site);
    const auto run = [&](std::vector<std::string> arguments) {
      arguments.insert(arguments.end(), {"-H", site.Path()});
      RunOptions options = row.limits;
      options.time_limit = kTimeLimit;
      return test::RunCli(arguments, options);
    };
    const Outcome one = run({"-j", "1"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, LinesInDirectoryOrder(site.Path(), lines));
    EXPECT_TRUE(IsFollowedByTheTime(one.err, ""));
    const std::pair<const char*, std::vector<std::string>> runs[] = {{"-j 8", {"-j", "8"}},
                                                                     {"the default", {}}};
    for (const auto& [caption, arguments] : runs) {
      SCOPED_TRACE(caption);
      EXPECT_TRUE(GivesWhatOneThreadGives(run(arguments), one));
    }
  }
  if (!not_shown.empty()) {
    GTEST_SKIP() << "the limits do not do here what these cases are about: "
                 << testing::PrintToString(not_shown);
  }
}

// --- Files that change between the listing and the reading ------------------------------

// LinuxFileSystem with one change made to each file it opens: right before the open, as
// if between the listing and the reading, or right after it, while the file is read.
class ChangingFileSystem final : public FileSystem {
 public:
  enum class Moment { kBeforeOpen, kAfterOpen };

  ChangingFileSystem(Moment moment, void (*change)(const std::string& path))
      : moment_(moment), change_(change) {}

  const PathSyntax& Syntax() const override { return real_.Syntax(); }
  std::unique_ptr<DirectorySearch> OpenSearch(const Text& directory, bool need_directory_bit,
                                              int& error) override {
    std::unique_ptr<DirectorySearch> search =
        real_.OpenSearch(directory, need_directory_bit, error);
    if (!search) {
      return nullptr;
    }
    return std::make_unique<ChangingSearch>(std::move(search), directory, *this);
  }
  std::unique_ptr<OpenedFile> OpenFile(const Text& path, int& error) override {
    return Changed(path, [&] { return real_.OpenFile(path, error); });
  }
  Text FullPathName(const Text& path) override { return real_.FullPathName(path); }
  Text ErrorMessage(int error) override { return real_.ErrorMessage(error); }

 private:
  // The listed files open through the search, each changed as a path opened by name is.
  class ChangingSearch final : public DirectorySearch {
   public:
    ChangingSearch(std::unique_ptr<DirectorySearch> inner, Text directory,
                   const ChangingFileSystem& owner)
        : inner_(std::move(inner)), directory_(std::move(directory)), owner_(owner) {}
    Step Next(DirectoryEntry& entry, int& error) override { return inner_->Next(entry, error); }
    std::unique_ptr<OpenedFile> OpenEntry(std::string_view name, bool listed_regular,
                                          int& error) const override {
      return owner_.Changed(directory_ + std::string(name),
                            [&] { return inner_->OpenEntry(name, listed_regular, error); });
    }

   private:
    std::unique_ptr<DirectorySearch> inner_;
    Text directory_;
    const ChangingFileSystem& owner_;
  };

  template <typename Open>
  std::unique_ptr<OpenedFile> Changed(const std::string& path, Open open) const {
    if (moment_ == Moment::kBeforeOpen) {
      change_(path);
    }
    std::unique_ptr<OpenedFile> file = open();
    if (file && moment_ == Moment::kAfterOpen) {
      change_(path);
    }
    return file;
  }

  LinuxFileSystem real_;
  Moment moment_;
  void (*change_)(const std::string& path);
};

class RecordingWindow final : public ParseWindow {
 public:
  explicit RecordingWindow(std::string directory) : directory_(std::move(directory)) {}

  Text DirectoryText() override { return directory_; }
  void ClearTitles() override { titles.clear(); }
  void AppendTitle(std::string_view, std::string_view title) override {
    titles.emplace_back(title);
  }
  void ShowErrorBox(std::string_view message, std::string_view) override {
    ADD_FAILURE() << "the listing failed: " << message;
  }

  std::vector<std::string> titles;

 private:
  std::string directory_;
};

// The title that a way of reading finds in the one page at path, in the directory site.
using TitleWay = std::optional<std::string> (*)(const std::string& site, const std::string& path,
                                                FileSystem& file_system);

std::optional<std::string> TitleByTheRun(const std::string& site, const std::string&,
                                         FileSystem& file_system) {
  RecordingWindow window(site);
  ParseTimingPoints timing;
  RunParseCommand(window, file_system, timing);
  EXPECT_LE(window.titles.size(), 1u);
  return window.titles.empty() ? std::nullopt : std::optional(window.titles.front());
}

std::optional<std::string> TitleByLines(const std::string&, const std::string& path,
                                        FileSystem& file_system) {
  TStringList lines;
  return ExtractTitleByLines(path, lines, file_system);
}

TEST(ChangedBetweenListingAndReading, OnlyTheBytesThereAtTheOpenCount) {
  using Moment = ChangingFileSystem::Moment;
  struct Case {
    const char* name;
    const char* bytes;  // the file as it is listed
    Moment moment;
    void (*change)(const std::string& path);
    std::optional<std::string> title;
    int error;  // the open's error code, 0 when it opens
  };
  const Case cases[] = {
      {"deleted", "<title>Gone</title>\n", Moment::kBeforeOpen,
       [](const std::string& path) { std::filesystem::remove(path); }, std::nullopt, ENOENT},
      {"replaced by a directory", "<title>Gone</title>\n", Moment::kBeforeOpen,
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       },
       std::nullopt, EISDIR},
      {"emptied before the open", "<title>Was There</title>\n", Moment::kBeforeOpen,
       [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 0), 0); }, std::nullopt, 0},
      {"cut inside the title before the open", "<title>Long Title</title>\n", Moment::kBeforeOpen,
       [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 14), 0); }, "", 0},
      // The reads come back short of the size at the open.
      {"cut inside the title after the open", "<title>Long Title</title>\n", Moment::kAfterOpen,
       [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 14), 0); }, "", 0},
      {"cut before the title line after the open", "first line\n<title>Second</title>\n",
       Moment::kAfterOpen,
       [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 11), 0); }, std::nullopt, 0},
      // Grown before the open, the file is read whole ...
      {"grown before the open", "<title>Open Ended", Moment::kBeforeOpen,
       [](const std::string& path) { Append(path, "</title>\n"); }, "open ended", 0},
      // ... grown after it, only as far as its size at the open.
      {"closing tag added after the open", "<title>Open Ended", Moment::kAfterOpen,
       [](const std::string& path) { Append(path, "</title>\n"); }, "", 0},
      {"title line added after the open", "no title here\n", Moment::kAfterOpen,
       [](const std::string& path) { Append(path, "<title>Added</title>\n"); }, std::nullopt, 0},
  };
  // The run's way (the listing, then ExtractTitle) and the reference's plain steps.
  const std::pair<const char*, TitleWay> ways[] = {{"the run", &TitleByTheRun},
                                                   {"ExtractTitleByLines", &TitleByLines}};
  for (const Case& row : cases) {
    for (const auto& [way, title_of] : ways) {
      SCOPED_TRACE(std::string(row.name) + ", " + way);
      const TempDir site;
      const std::string path = site.Write("page.htm", row.bytes);
      ChangingFileSystem file_system(row.moment, row.change);
      if (row.error == 0) {
        EXPECT_EQ(title_of(site.Path(), path, file_system), row.title);
      } else {
        EXPECT_THROW_MSG(
            title_of(site.Path(), path, file_system), EFOpenError,
            "Datei " + path + " kann nicht geöffnet werden. " + std::strerror(row.error));
      }
    }
  }
}

}  // namespace
}  // namespace htmltitles
