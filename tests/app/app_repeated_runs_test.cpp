// The window after bad runs: entries that are no files, an error box, an exception box and
// then a hundred runs in a row. Every run leaves Memo holding exactly the titles of its
// directory, and the heap does not grow from run to run.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <string>

#include "tests/support/app_window.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::kAddressSanitizer;

using test::SeenBox;
using test::ShownForm;
using test::TempDir;
using test::WatchModalBox;

std::size_t HeapInUse() {
  return mallinfo2().uordblks;
}

TEST(WindowAfterBadRuns, KeepsWorkingAndHoldsItsMemory) {
  const TempDir pages;
  pages.Write("page.htm", "<title>The Page</title>\n");
  const std::string sub = pages / "sub.htm";

  ShownForm window;
  auto run = [&window](const std::string& directory) {
    window.edit()->setText(QString::fromStdString(directory));
    return WatchModalBox([&window] { QTest::mouseClick(window.button(), Qt::LeftButton); });
  };

  window.memo()->setPlainText("typed by hand");
  const SeenBox error_box = run(pages / "missing");
  ASSERT_TRUE(error_box.shown);
  EXPECT_EQ(error_box.title, "Fehler");
  EXPECT_EQ(window.memo()->toPlainText(), "typed by hand");

  std::filesystem::create_directory(sub);
  const SeenBox exception_box = run(pages.Path());
  ASSERT_TRUE(exception_box.shown);
  EXPECT_NE(exception_box.title, "Fehler");
  std::filesystem::remove(sub);

  std::size_t heap_after_warm_up = 0;
  for (int round = 1; round <= 100; ++round) {
    SCOPED_TRACE(round);
    const SeenBox none = run(pages.Path());
    ASSERT_FALSE(none.shown);
    ASSERT_EQ(window.memo()->toPlainText(), "the page");
    ASSERT_EQ(window.memo()->blockCount(), 1);
    if (round == 20) {
      heap_after_warm_up = HeapInUse();
    }
  }
  // Allows for caches that settle late; a leak of a few hundred bytes per run, such as a
  // list or a line kept from every run, goes beyond it. Under AddressSanitizer the heap
  // figures mean nothing, and LeakSanitizer checks instead.
  if (!kAddressSanitizer) {
    EXPECT_LT(HeapInUse(), heap_after_warm_up + 16 * 1024)
        << "in use after 20 runs: " << heap_after_warm_up;
  }
}

TEST(WindowAfterBadRuns, EntriesThatAreNoFilesEndTheRunInTheExceptionBox) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"a FIFO without a writer", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
      {"a symlink to an endless device",
       [](const std::string& path) { symlink("/dev/zero", path.c_str()); }},
      {"a dangling symlink",
       [](const std::string& path) { symlink((path + ".missing").c_str(), path.c_str()); }},
  };
  ShownForm window;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const TempDir pages;
    row.make(pages / "x.htm");
    window.edit()->setText(QString::fromStdString(pages.Path()));
    const SeenBox box =
        WatchModalBox([&window] { QTest::mouseClick(window.button(), Qt::LeftButton); });
    ASSERT_TRUE(box.shown);
    EXPECT_TRUE(box.text.startsWith(QString::fromStdString("Datei " + (pages / "x.htm"))))
        << box.text.toStdString();
    EXPECT_EQ(window.memo()->toPlainText(), "");

    std::filesystem::remove(pages / "x.htm");
    pages.Write("x.htm", "<title>Readable</title>");
    const SeenBox none =
        WatchModalBox([&window] { QTest::mouseClick(window.button(), Qt::LeftButton); });
    EXPECT_FALSE(none.shown);
    EXPECT_EQ(window.memo()->toPlainText(), "readable");
  }
}

}  // namespace
}  // namespace htmltitles
