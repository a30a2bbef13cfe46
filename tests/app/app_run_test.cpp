// Runs of the parse command started from the window, and the two message boxes: the error
// box of a listing that fails and the exception box of an error that ends a run. The boxes
// are watched and closed from inside their modal loops.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTest>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/window/exception_box.h"
#include "app/window/locale_text_codec.h"
#include "core/failures/exceptions.h"
#include "tests/support/app_window.h"
#include "tests/support/compiled_locales.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::CloseBy;
using test::EnumerationOrder;
using test::SeenBox;
using test::ShownForm;
using test::TempDir;
using test::WatchModalBox;

// Tells a finished run from one that never ended: the designed caption, "Parsing time: " with
// nothing after it, does not match.
const QRegularExpression kTimeCaption(test::kTimeCaptionPattern);

// The process's locale, and the environment it is read from, for the scope.
class ScopedLocale {
 public:
  // The locale in force is read and saved before the body changes it. setlocale returns storage
  // that its next call may overwrite, so the name is kept in a string of its own.
  ScopedLocale(const std::string& locpath, const std::string& name)
      : previous_(std::setlocale(LC_ALL, nullptr)) {
    setenv("LOCPATH", locpath.c_str(), 1);
    setenv("LC_ALL", name.c_str(), 1);
    // An empty name makes setlocale read the environment, so both variables must be set before
    // this call.
    std::setlocale(LC_ALL, "");
  }
  ~ScopedLocale() {
    unsetenv("LOCPATH");
    unsetenv("LC_ALL");
    // The saved name is given in full, so what comes back does not depend on the environment at
    // this point.
    std::setlocale(LC_ALL, previous_.c_str());
  }
  // A copy would put the locale back a second time, at the end of its own scope.
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  std::string previous_;
};

// Builds the text that Memo gives for these titles, where lines are separated but the last is not
// ended: {"", "b"} gives "\nb". No lines and one empty line both give "", so text alone cannot
// tell those two apart.
QString Lines(const std::vector<std::string>& lines) {
  QStringList joined;
  for (const std::string& line : lines) {
    joined << QString::fromStdString(line);
  }
  return joined.join(u'\n');
}

// The click is delivered directly, so the whole run, with any modal box it opens, is over when
// this returns. A test that expects a box must therefore call it inside WatchModalBox, or nothing
// would close the box.
void ClickParse(ShownForm& window) {
  QTest::mouseClick(window.button(), Qt::LeftButton);
}

TEST(WindowRun, FillsMemoInListingOrderAndShowsTheTime) {
  const TempDir root;
  // A directory name outside ASCII: the run reads the text of Edit in the locale's charset.
  const std::string directory = root / "Seiten-\xC3\xA4";
  std::filesystem::create_directory(directory);
  struct Page {
    const char* name;
    const char* bytes;
    const char* title;  // nullptr: the page adds no line
  };
  // Expected titles are in lower case because the run lower-cases them, accented letters included.
  // An empty title and a missing one differ: "" adds an empty line, nullptr adds none.
  const Page pages[] = {
      {"one.htm", "<title>First</title>\n", "first"},
      {"empty.htm", "<title></title>\n", ""},
      {"crème.HTML", "<TITLE>Crème Brûlée</TITLE>\n", "crème brûlée"},
      {"none.htm", "<p>no title</p>\n", nullptr},
      {"notes.txt", "<title>not listed</title>\n", nullptr},
  };
  for (const Page& page : pages) {
    // The stream is a temporary, so each file is written out and closed at the end of this
    // statement, before the run reads it.
    std::ofstream(directory + "/" + page.name) << page.bytes;
  }
  std::vector<std::string> expected;
  // The file system decides the order of a directory's entries, so the expected lines follow that
  // order and not the table's. If it gives none.htm, empty.htm, crème.HTML, one.htm, the lines are
  // "", "crème brûlée" and "first".
  for (const std::string& name : EnumerationOrder(directory)) {
    for (const Page& page : pages) {
      if (name == page.name && page.title != nullptr) {
        expected.emplace_back(page.title);
      }
    }
  }

  ShownForm window;
  // Text that the first run has to clear; if it stayed, it would be an extra first line.
  window.memo()->setPlainText("typed by hand");
  window.edit()->setText(QString::fromUtf8(directory));
  // The second run must replace the first one's lines: three titles give three lines both times,
  // not six.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run == 1 ? "first run" : "second run over the same directory");
    ClickParse(window);
    EXPECT_EQ(window.memo()->toPlainText(), Lines(expected));
    EXPECT_EQ(window.memo()->blockCount(), static_cast<int>(expected.size()))
        << "the empty title keeps its line";
    QLabel* caption = window.label("Label3");
    EXPECT_TRUE(kTimeCaption.match(caption->text()).hasMatch()) << caption->text().toStdString();
    EXPECT_EQ(caption->pos(), QPoint(63, 311));
    EXPECT_EQ(caption->size(), caption->sizeHint()) << "the caption's width, not the designed 80";
  }
}

// The box shows and copies the title's characters as they are: a byte order mark at its start
// is one of them.
TEST(WindowRun, TitleThatBeginsWithAByteOrderMarkKeepsIt) {
  const TempDir site;
  // The literal is split after the mark because a hexadecimal escape takes in every hex digit that
  // follows, and the "B" of "Bom" is one.
  site.Write("bom.htm",
             "<title>\xEF\xBB\xBF"
             "Bom First</title>\n");
  ShownForm window;
  window.edit()->setText(QString::fromStdString(site.Path()));
  ClickParse(window);
  EXPECT_EQ(window.memo()->toPlainText(), QChar(0xFEFF) + QStringLiteral("bom first"));
}

// After a run the caret is after the last title, and the view shows it there.
TEST(WindowRun, ViewFollowsTheCaretToTheLastTitle) {
  const TempDir site;
  // Far more lines than the box can show at once, so the last is visible only if the view has
  // scrolled.
  for (int page = 0; page < 300; ++page) {
    site.Write("p" + std::to_string(page) + ".htm", "<title>page</title>\n");
  }
  ShownForm window;
  window.edit()->setText(QString::fromStdString(site.Path()));
  ClickParse(window);
  QPlainTextEdit* memo = window.memo();
  ASSERT_EQ(memo->blockCount(), 300);
  // The character count includes the separator that ends the last paragraph, so the last caret
  // position is one less. With 300 lines of "page" the count is 300 * 5 = 1500 and the caret
  // stands at 1499.
  EXPECT_EQ(memo->textCursor().position(), memo->document()->characterCount() - 1);
  EXPECT_GT(memo->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(memo->viewport()->rect().contains(memo->cursorRect())) << "the caret is in view";
}

TEST(WindowTitles, EachTitleBecomesANewLastLine) {
  struct Case {
    const char* name;
    std::vector<std::string> titles;
    const char* text;
    int lines;
  };
  // The empty first titles are the hard cases: after one of them the box still reads as empty, yet
  // the next title must go on a second line. So {"", "b"} has to give "\nb" and not "b".
  const Case cases[] = {
      {"one title fills the empty box", {"a"}, "a", 1},
      {"an empty first title still makes a line", {"", "b"}, "\nb", 2},
      {"an empty last title", {"a", ""}, "a\n", 2},
      {"only empty titles", {"", "", ""}, "\n\n", 3},
  };
  // Titles must come out the same whether or not a TitlesEditScope is open around the calls.
  for (const bool in_run : {false, true}) {
    for (const Case& row : cases) {
      SCOPED_TRACE(std::string(row.name) + (in_run ? ", inside a run" : ", outside a run"));
      ShownForm window;
      window.memo()->setPlainText("before");
      {
        // The optional opens the scope only for half the passes, and the enclosing block ends it
        // before the text is checked.
        std::optional<TForm1::TitlesEditScope> run;
        if (in_run) {
          run.emplace(window.form);
        }
        window.form.ClearTitles();
        for (const std::string& title : row.titles) {
          window.form.AppendTitle({}, title);
        }
      }
      EXPECT_EQ(window.memo()->toPlainText(), row.text);
      EXPECT_EQ(window.memo()->blockCount(), row.lines);
    }
  }
}

// Without ClearTitles first, the existing text counts as a line, so the title goes below it and
// not into it.
TEST(WindowTitles, AppendsAfterWhatTheBoxAlreadyHolds) {
  ShownForm window;
  window.memo()->setPlainText("typed");
  window.form.AppendTitle({}, "title");
  EXPECT_EQ(window.memo()->toPlainText(), "typed\ntitle");
}

TEST(WindowRun, FailedListingKeepsMemoAndShowsTheErrorBox) {
  const TempDir root;
  ShownForm window;
  window.memo()->setPlainText("kept");
  // The directory is never created, so listing it must fail.
  window.edit()->setText(QString::fromStdString(root / "missing"));

  const SeenBox box = WatchModalBox([&] { ClickParse(window); });

  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.title, "Fehler");
  EXPECT_EQ(box.text, "An error occurred (BuildFileList).");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QStringList{"OK"});
  EXPECT_TRUE(box.ok_is_default_and_escape);
  // One pixel is allowed, since an odd amount of spare width cannot be shared equally between both
  // sides.
  EXPECT_LE(std::abs(box.button_off_centre), 1) << "OK centred below the text";
  EXPECT_EQ(box.owner, &window.form);
  EXPECT_EQ(box.modality, Qt::ApplicationModal);
  const QPoint off_centre = box.frame.center() - window.form.screen()->availableGeometry().center();
  EXPECT_LE(off_centre.manhattanLength(), 2) << "centred on the screen, within rounding";
  EXPECT_EQ(box.clipboard,
            "---------------------------\n"
            "Fehler\n"
            "---------------------------\n"
            "An error occurred (BuildFileList).\n"
            "---------------------------\n"
            "OK\n"
            "---------------------------\n");

  // Memo may be cleared only after the listing has succeeded; clearing it first would lose the old
  // text here.
  EXPECT_EQ(window.memo()->toPlainText(), "kept");
  EXPECT_TRUE(kTimeCaption.match(window.label("Label3")->text()).hasMatch())
      << "a failed listing still ends the run normally";
}

// A NUL names no directory on Linux; the part before it must not be listed instead.
TEST(WindowRun, DirectoryTextHoldingANulIsAFailedListing) {
  const TempDir pages;
  // The page makes a cut path visible: a run that stopped at the NUL would list this directory and
  // replace "kept" with "not read".
  pages.Write("page.htm", "<title>Not Read</title>\n");
  ShownForm window;
  window.memo()->setPlainText("kept");
  // QString carries its own length, so the NUL and the "x" after it stay part of the text in Edit.
  window.edit()->setText(QString::fromStdString(pages.Path()) + QChar(u'\0') + "x");

  const SeenBox box = WatchModalBox([&] { ClickParse(window); });

  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.title, "Fehler");
  EXPECT_EQ(window.memo()->toPlainText(), "kept");
}

TEST(WindowRun, ErrorBoxClosesByEnterEscapeAndItsCloseButton) {
  const TempDir root;
  for (const CloseBy close_by : {CloseBy::kEnter, CloseBy::kEscape, CloseBy::kCloseButton}) {
    SCOPED_TRACE(static_cast<int>(close_by));
    // Each way of closing gets a new window, so a time left by an earlier pass cannot satisfy the
    // caption check below.
    ShownForm window;
    window.edit()->setText(QString::fromStdString(root / "missing"));
    const SeenBox box = WatchModalBox([&] { ClickParse(window); }, close_by);
    EXPECT_TRUE(box.shown);
    EXPECT_TRUE(box.closed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(kTimeCaption.match(window.label("Label3")->text()).hasMatch());
  }
}

TEST(WindowRun, FileThatCannotBeOpenedShowsTheExceptionBoxAndTheWindowStaysUsable) {
  const TempDir pages;
  pages.Write("page.htm", "<title>Kept Title</title>\n");
  // A directory whose name matches the listed pages: the listing takes it in, and the failure
  // comes only when the run tries to read it as a file.
  const std::string sub = pages / "sub.htm";
  std::filesystem::create_directory(sub);
  // Only titles of pages enumerated before sub.htm reach the box. If page.htm comes first there is
  // one line, otherwise none.
  std::vector<std::string> before_failure;
  for (const std::string& name : EnumerationOrder(pages.Path())) {
    if (name == "sub.htm") {
      break;
    }
    before_failure.emplace_back("kept title");
  }

  ShownForm window;
  window.edit()->setText(QString::fromStdString(pages.Path()));
  const SeenBox box = WatchModalBox([&] { ClickParse(window); });

  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.title, QCoreApplication::applicationName());
  EXPECT_NE(box.title, "Form1");
  EXPECT_EQ(box.text.toStdString(),
            "Datei " + sub + " kann nicht geöffnet werden. " + std::strerror(EISDIR) + ".");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QStringList{"OK"});
  EXPECT_EQ(box.owner, &window.form);
  EXPECT_TRUE(box.clipboard.startsWith("---------------------------\n" + box.title + "\n"));
  // Titles added before the failure stay; the exception does not roll them back.
  EXPECT_EQ(window.memo()->toPlainText(), Lines(before_failure));
  // Unlike a failed listing, the exception leaves the run before the time is written, so the
  // designed caption is still there.
  EXPECT_EQ(window.label("Label3")->text(), "Parsing time: ") << "the caption stays";

  // With the obstacle gone, the same window must complete a run, which shows that the failed one
  // left nothing locked or half open.
  std::filesystem::remove(sub);
  const SeenBox none = WatchModalBox([&] { ClickParse(window); });
  EXPECT_FALSE(none.shown);
  EXPECT_EQ(window.memo()->toPlainText(), "kept title");
  EXPECT_TRUE(kTimeCaption.match(window.label("Label3")->text()).hasMatch());
}

TEST(ExceptionLayer, ShowsWhatLeavesAHandlerAndCarriesOn) {
  struct Case {
    const char* name;
    std::function<void()> handler;
    const char* shown;  // nullptr: no box
  };
  // The rows fix the rule for the closing period: one is added after a letter, while a message
  // that ends in a period or a space is shown unchanged.
  const Case cases[] = {
      {"message ending in a letter gains a period",
       [] { throw EFOpenError("Datei x kann nicht geöffnet werden. No such file"); },
       "Datei x kann nicht geöffnet werden. No such file."},
      {"message ending in a period stays", [] { throw Exception("Done."); }, "Done."},
      {"message ending in a space stays", [] { throw Exception("Gap "); }, "Gap "},
      {"out of memory", [] { throw EOutOfMemory(); }, "Zu wenig Arbeitsspeicher."},
      {"std::bad_alloc as out of memory", [] { throw std::bad_alloc(); },
       "Zu wenig Arbeitsspeicher."},
      {"nothing thrown", [] {}, nullptr},
  };
  // One window serves all rows, so each row also shows that the exception before it did no lasting
  // harm.
  ShownForm window;
  const LocaleTextCodec codec;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The exception has to be caught inside RunShowingExceptions; one that got past it would leave
    // the lambda and fail the test.
    const SeenBox box =
        WatchModalBox([&] { RunShowingExceptions(window.form, codec, row.handler); });
    ASSERT_EQ(box.shown, row.shown != nullptr);
    if (box.shown) {
      EXPECT_EQ(box.text, QString::fromUtf8(row.shown));
      EXPECT_EQ(box.title, QCoreApplication::applicationName());
    }
  }
}

// The open failure under a Latin-1 locale: the fixed text and the system's reason both in
// Latin-1, so the box reads right.
// The box words the message's fixed text exactly, whatever the locale's charset holds: the
// window draws Unicode. Only the path and the system's reason come in the locale's charset.
TEST(WindowRun, OpenFailureReadsRightUnderEveryLocaleCharset) {
  struct Case {
    const char* source;
    const char* charmap;
    const char* name;
  };
  const Case cases[] = {
      {"de_DE", "ISO-8859-1", "de_DE.ISO-8859-1"},
      // KOI8-R has no "ö": the driver's bytes spell it "oe", the window shows it.
      {"ru_RU", "KOI8-R", "ru_RU.KOI8-R"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    test::CompiledLocales locales;
    // A locale that is not available skips its row only; the other still runs.
    if (!test::RequireLocale(locales.Compile(row.source, row.charmap, row.name), row.name)) {
      continue;
    }
    const TempDir pages;
    const std::string sub = pages / "sub.htm";
    std::filesystem::create_directory(sub);
    // Set before strerror is called, since the reason's language and charset follow the current
    // locale. Declared after the compiled locales and before the window, it outlives the window
    // and ends before the locale files go.
    const ScopedLocale in_locale(locales.Path(), row.name);
    QStringDecoder from_locale(row.charmap);
    // strerror gives bytes in the locale's charset, so they are decoded with that charmap; read as
    // UTF-8, any letter outside ASCII would be wrong. The QByteArray holds a copy, as a later
    // strerror call may reuse the buffer.
    const QString reason = from_locale.decode(QByteArray(std::strerror(EISDIR)));

    ShownForm window;
    window.edit()->setText(QString::fromStdString(pages.Path()));
    const SeenBox box = WatchModalBox([&] { ClickParse(window); });

    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text.toStdString(),
              ("Datei " + QString::fromStdString(sub) +
               QString::fromUtf8(" kann nicht geöffnet werden. ") + reason + ".")
                  .toStdString());
  }
}

}  // namespace
}  // namespace htmltitles
