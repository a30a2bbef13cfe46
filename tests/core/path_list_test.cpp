// The reader of a list of paths: records split anywhere by the reads, across the reader's
// blocks too; the longest path and one byte more; and the call before a read that would wait.
#include "core/listing/path_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace htmltitles {
namespace {

using namespace std::string_literals;

struct Taken {
  std::vector<std::string> paths;
  ListStep end = ListStep::kPath;
};

Taken TakeAll(PathList& list) {
  Taken taken;
  std::string path;
  while ((taken.end = list.Next(path)) == ListStep::kPath) {
    taken.paths.push_back(path);
  }
  return taken;
}

// The bytes in a file, read back through the list.
Taken TakeFromFile(const std::string& bytes, PathSeparator separator) {
  FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fflush(file);
  const int fd = fileno(file);
  lseek(fd, 0, SEEK_SET);
  PathList list(fd, separator, nullptr);
  Taken taken = TakeAll(list);
  std::fclose(file);
  return taken;
}

TEST(PathList, TakesEachPathWhereverTheReadsSplitIt) {
  const std::string longest(PathList::kLongestPath, 'p');
  // A path that begins a few bytes before the end of the first block and ends in the second.
  const std::string across = std::string(PathList::kBlock - 3, 'a') + "\nbcdefg\n";
  struct Case {
    const char* name;
    std::string bytes;
    PathSeparator separator;
    std::vector<std::string> paths;
    ListStep end;
  };
  const std::vector<Case> cases = {
      {"lines", "a\nb c\n", PathSeparator::kLine, {"a", "b c"}, ListStep::kEnd},
      {"empty lines, none at the end",
       "\n\na\n\nb",
       PathSeparator::kLine,
       {"a", "b"},
       ListStep::kEnd},
      {"a carriage return kept", "a\r\n\r\n", PathSeparator::kLine, {"a\r", "\r"}, ListStep::kEnd},
      {"NUL records with newlines",
       "a\nb\0\0c\0"s,
       PathSeparator::kNul,
       {"a\nb", "c"},
       ListStep::kEnd},
      {"across a block",
       across,
       PathSeparator::kLine,
       {std::string(PathList::kBlock - 3, 'a'), "bcdefg"},
       ListStep::kEnd},
      {"the longest path", longest + "\n", PathSeparator::kLine, {longest}, ListStep::kEnd},
      {"one byte longer",
       "a\n" + longest + "q\nb\n",
       PathSeparator::kLine,
       {"a"},
       ListStep::kTooLong},
      {"a NUL in a line", "a\nb\0c\nd\n"s, PathSeparator::kLine, {"a"}, ListStep::kNulInLine},
      {"nothing", "", PathSeparator::kNul, {}, ListStep::kEnd},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Taken taken = TakeFromFile(row.bytes, row.separator);
    EXPECT_EQ(taken.paths, row.paths);
    EXPECT_EQ(taken.end, row.end);
  }
}

// From a pipe, the call comes before a read would wait, and only then: each path is taken as
// soon as it is there.
TEST(PathList, CallsBeforeWaitingForThePipe) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno);
  int calls = 0;
  // The second path comes once the reader has said it would wait, and the list's end the
  // next time.
  PathList list(ends[0], PathSeparator::kNul, [&] {
    if (++calls == 1) {
      EXPECT_EQ(write(ends[1], "b\0"s.data(), 2), 2);
    } else {
      close(ends[1]);
    }
  });
  ASSERT_EQ(write(ends[1], "a\0"s.data(), 2), 2);
  std::string path;
  EXPECT_EQ(list.Next(path), ListStep::kPath);
  EXPECT_EQ(path, "a");
  EXPECT_EQ(calls, 0) << "the pipe held the path";
  EXPECT_EQ(list.Next(path), ListStep::kPath);
  EXPECT_EQ(path, "b");
  EXPECT_EQ(list.Next(path), ListStep::kEnd);
  EXPECT_EQ(calls, 2);
  close(ends[0]);
}

// Without waiting, a path that has yet to come, whole or in part, is kWouldWait, never the
// call before waiting: what came of it is kept, and its record keeps its number.
TEST(PathList, TriesWithoutWaitingAndKeepsWhatCameOfAPath) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno);
  int calls = 0;
  PathList list(ends[0], PathSeparator::kLine, [&] { ++calls; });
  std::string path;
  EXPECT_EQ(list.TryNext(path), ListStep::kWouldWait);
  ASSERT_EQ(write(ends[1], "a\nb", 3), 3);
  EXPECT_EQ(list.TryNext(path), ListStep::kPath);
  EXPECT_EQ(path, "a");
  EXPECT_EQ(list.TryNext(path), ListStep::kWouldWait);
  ASSERT_EQ(write(ends[1], "c\n\nd", 4), 4);
  EXPECT_EQ(list.TryNext(path), ListStep::kPath);
  EXPECT_EQ(path, "bc");
  EXPECT_EQ(list.TryNext(path), ListStep::kWouldWait);
  ASSERT_EQ(write(ends[1], "\0e\n"s.data(), 3), 3);
  EXPECT_EQ(list.TryNext(path), ListStep::kNulInLine);
  EXPECT_EQ(list.Record(), 4u) << "the line that d began";
  EXPECT_EQ(calls, 0);
  close(ends[1]);
  close(ends[0]);
}

}  // namespace
}  // namespace htmltitles
