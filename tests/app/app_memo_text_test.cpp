// What Memo shows and what leaves it: after a real run over pages whose titles hold the
// characters that Qt's text cursor and layout take for line breaks, each file still adds one
// line; and Ctrl+C copies the characters Memo shows, U+00A0 included, a line per title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/window/one_line_text.h"
#include "app/window/unbreakable_run.h"
#include "tests/support/app_window.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::ShownForm;
using test::TempDir;

// Pages with chosen title bytes are written to a directory, a click on the button runs over it,
// and Memo's lines or the clipboard are compared with the text each page should give. WritePages
// returns the pages in listing order, so line n of Memo belongs to page n, and Joined builds the
// expected clipboard text from that same list. The expected texts are in lower case because the
// run lowers the titles. Two further tests call the helpers for line breaks and long runs
// directly, without a window.
struct Page {
  const char* name;
  const char* title_bytes;  // between <title> and </title>, UTF-8
  const char16_t* shown;    // Memo's line for the page
};

// Writes the pages and returns them in the order the run lists them.
std::vector<Page> WritePages(const TempDir& directory, const std::vector<Page>& pages) {
  for (const Page& page : pages) {
    directory.Write(page.name, std::string("<title>") + page.title_bytes + "</title>\n");
  }
  std::vector<Page> listed;
  // The directory's own order need not be the order of writing, so it is read back once all the
  // files exist. Each name is then matched to its page, which relies on the page names being
  // distinct.
  for (const std::string& name : test::EnumerationOrder(directory.Path())) {
    for (const Page& page : pages) {
      if (name == page.name) {
        listed.push_back(page);
      }
    }
  }
  return listed;
}

// The run happens inside the click, so callers can read Memo as soon as this returns. Nothing here
// watches for a modal box, so it suits only directories whose run shows none.
void RunOver(ShownForm& window, const TempDir& directory) {
  window.edit()->setText(QString::fromStdString(directory.Path()));
  QTest::mouseClick(window.button(), Qt::LeftButton);
}

TEST(MemoLines, EachFileAddsOneLineWhateverItsTitleHolds) {
  // Some literals are split because a hex escape takes in every hex digit that follows: in
  // "\xA9After" the A would become part of the escape. Each breaking character is replaced one for
  // one, neither merged nor trimmed: the four of in-a-row.htm give space, space, U+FFFD, space.
  const std::vector<Page> pages = {
      {"plain.htm", "An Ordinary Title", u"an ordinary title"},
      // The four that break: the separators read as a space, the frame marks as U+FFFD.
      {"paragraph.htm",
       "Before\xE2\x80\xA9"
       "After",
       u"before after"},
      {"line.htm",
       "Before\xE2\x80\xA8"
       "After",
       u"before after"},
      {"frame-start.htm", "x\xEF\xB7\x90y", u"x\uFFFDy"},
      {"frame-end.htm", "x\xEF\xB7\x91y", u"x\uFFFDy"},
      {"in-a-row.htm", "\xE2\x80\xA9\xE2\x80\xA9\xEF\xB7\x91\xE2\x80\xA8", u"  \uFFFD "},
      {"ends.htm", "\xE2\x80\xA8mid\xEF\xB7\x90", u" mid\uFFFD"},
      {"among-others.htm", "\xC3\xA9\xE2\x80\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xB7\x90z",
       u"\u00E9 \u4E2D\U0001F600\uFFFDz"},
      // Neighbours and look-alikes that Qt shows within the line: they stay as they are.
      {"vertical-tab.htm", "a\vb", u"a\vb"},
      {"form-feed.htm", "a\fb", u"a\fb"},
      {"next-line.htm",
       "a\xC2\x85"
       "b",
       u"a\u0085b"},
      {"no-break-space.htm",
       "a\xC2\xA0"
       "b",
       u"a\u00A0b"},
      {"below-the-separators.htm",
       "a\xE2\x80\xA7"
       "b",
       u"a\u2027b"},
      {"above-the-separators.htm",
       "a\xE2\x80\xAA"
       "b",
       u"a\u202Ab"},
      {"below-the-frame-marks.htm",
       "a\xEF\xB7\x8F"
       "b",
       u"a\uFDCFb"},
      {"above-the-frame-marks.htm",
       "a\xEF\xB7\x92"
       "b",
       u"a\uFDD2b"},
      {"empty.htm", "", u""},
  };
  const TempDir directory;
  const std::vector<Page> listed = WritePages(directory, pages);

  ShownForm window;
  // The second run over the same pages must give the same number of lines; if it appended, the
  // count would double.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run == 1 ? "first run" : "second run, replacing the lines");
    RunOver(window, directory);
    QPlainTextEdit* memo = window.memo();
    memo->grab();  // lays out what the box shows
    // The walk below steps through the blocks by position, so it makes sense only when there is
    // one block per page. The empty title counts as well, as an empty block.
    ASSERT_EQ(memo->blockCount(), static_cast<int>(listed.size()));
    QTextBlock block = memo->document()->firstBlock();
    for (const Page& page : listed) {
      SCOPED_TRACE(page.name);
      EXPECT_EQ(block.text(), QString::fromUtf16(page.shown));
      EXPECT_EQ(block.layout()->lineCount(), 1) << "Memo is wide enough for every title";
      block = block.next();
    }
  }
}

TEST(MemoLines, TitleWithoutLineBreakingCharactersIsNotCopied) {
  // The last two characters lie just below the ranges that are replaced, U+2028 to U+2029 and
  // U+FDD0 to U+FDD1, so a range that starts one too early would change the text.
  const QString title = QStringLiteral("an ordinary title \u00E9\u4E2D\u2027\uFDCF");
  // The copy shares title's buffer until one of the two is written to. Comparing constData, which
  // never detaches, therefore shows whether KeepOnOneLine touched the string.
  QString line = title;
  KeepOnOneLine(line);
  EXPECT_EQ(line, title);
  EXPECT_EQ(line.constData(), title.constData()) << "still shared, so no copy was made";
}

// The characters of the lines as the clipboard should hold them, "\n" between lines.
QString Joined(const std::vector<Page>& listed) {
  // An empty title stays in the list as an empty string, so its line break is kept.
  QStringList lines;
  for (const Page& page : listed) {
    lines << QString::fromUtf16(page.shown);
  }
  return lines.join(u'\n');
}

QString CopiedWith(QPlainTextEdit& memo, const std::function<void()>& select) {
  // Clearing first keeps text from an earlier copy from passing for this one when the key copies
  // nothing.
  QGuiApplication::clipboard()->clear();
  memo.setFocus();
  select();
  QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
  return QGuiApplication::clipboard()->text();
}

// Each test gets a fresh directory and window with the run already done, and listed holds the
// pages in Memo's order. Members are destroyed in reverse order, so the window goes before the
// directory it read.
class MemoCopy : public testing::Test {
 protected:
  void SetUp() override {
    listed =
        WritePages(directory, {
                                  {"nbsp.htm", "Reference\xC2\xA0Guide", u"reference\u00A0guide"},
                                  {"plain.htm", "Plain Words", u"plain words"},
                                  {"empty.htm", "", u""},
                                  {"many.htm",
                                   "1.2\xC2\xA0\xC2\xA0"
                                   "Class\xC2\xA0List",
                                   u"1.2\u00A0\u00A0class\u00A0list"},
                                  {"separator.htm",
                                   "Up\xE2\x80\xA9"
                                   "Down",
                                   u"up down"},
                              });
    RunOver(window, directory);
  }

  TempDir directory;
  std::vector<Page> listed;
  ShownForm window;
};

TEST_F(MemoCopy, SelectAllAndCtrlCGiveTheTitlesAsShown) {
  QPlainTextEdit& memo = *window.memo();
  const QString copied =
      CopiedWith(memo, [&] { QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier); });
  EXPECT_EQ(copied, Joined(listed));
  // One no-break space comes from nbsp.htm and three from many.htm. Qt's plain-text conversions
  // may turn them into ordinary spaces, which the eye would miss in a failed comparison.
  EXPECT_EQ(copied.count(u'\u00A0'), 4);
  EXPECT_EQ(copied.count(u'\n'), static_cast<int>(listed.size()) - 1)
      << "no line break after the last";
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasText());
}

TEST_F(MemoCopy, PartOfTheLinesGivesTheSameCharacters) {
  QPlainTextEdit& memo = *window.memo();
  const QString all = Joined(listed);
  struct Case {
    const char* name;
    int from;
    int to;
  };
  // Offsets in the joined text serve as cursor positions, since a block's end takes one position
  // in the document just as "\n" takes one character. They are searched for because the listing
  // order decides which page comes first.
  const int first_nbsp = static_cast<int>(all.indexOf(u'\u00A0'));
  const int first_break = static_cast<int>(all.indexOf(u'\n'));
  const Case cases[] = {
      {"the no-break space alone", first_nbsp, first_nbsp + 1},
      {"a word and the no-break space", 0, first_nbsp + 1},
      {"across a line break", first_nbsp, first_break + 3},
      {"the line break alone", first_break, first_break + 1},
      {"backwards across lines", static_cast<int>(all.size()), first_nbsp},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const QString copied = CopiedWith(memo, [&] {
      QTextCursor cursor(memo.document());
      // The first call moves anchor and caret together, and the second moves only the caret. A row
      // whose from is larger thus selects backwards.
      cursor.setPosition(row.from);
      cursor.setPosition(row.to, QTextCursor::KeepAnchor);
      memo.setTextCursor(cursor);
    });
    // The expected text does not depend on the direction. The joined text has 52 characters; with
    // nbsp.htm listed first its no-break space is at 9, so the backwards row expects mid(9, 43).
    EXPECT_EQ(copied, all.mid(std::min(row.from, row.to), std::abs(row.to - row.from)));
  }
}

TEST(UnbreakableRun, IsALongStretchWithoutAPlaceToBreakTheLine) {
  // The rows are built from the constant, so they stay on both sides of the boundary if it
  // changes.
  const qsizetype limit = kLongestRunWrappedAtWords;
  struct Case {
    const char* name;
    QString text;
    bool long_run;
  };
  // A run of exactly limit characters is still allowed, and one more is too long. The four words
  // of limit - 1 exceed it together, but each space starts the count again. The pieces joined by
  // no-break spaces are each within the limit and too long only as one run.
  const Case cases[] = {
      {"ordinary title", "an ordinary title", false},
      {"one word as long as allowed", QString(limit, u'b'), false},
      {"one word a character longer", QString(limit + 1, u'b'), true},
      {"long words between spaces", (QString(limit - 1, u'b') + u' ').repeated(4), false},
      {"the long run at the end", "a few words " + QString(limit + 1, u'b'), true},
      {"no-break spaces do not break", (QString(limit / 2, u'b') + u'\u00A0').repeated(3), true},
      // Every CJK ideograph offers a break before it.
      {"ideographs", QString(limit * 2, u'\u4E00'), false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HoldsLongUnbreakableRun(row.text), row.long_run);
  }
}

// A title of a mebibyte without a space: Memo shows and copies it whole, and wraps anywhere
// while it holds it, back at words after the next run.
TEST(MemoLines, TitleOfAMebibyteWithoutSpacesIsShownWhole) {
  const TempDir long_pages;
  const std::string title(std::size_t{1} << 20, 'b');
  long_pages.Write("long.htm", "<title>" + title + "</title>\n");
  const TempDir short_pages;
  short_pages.Write("short.htm", "<title>Short Words</title>\n");
  // Both runs use this one window, since the wrap mode set for the long title has to be taken back
  // by the next run.
  ShownForm window;
  QPlainTextEdit& memo = *window.memo();

  RunOver(window, long_pages);
  EXPECT_EQ(memo.blockCount(), 1);
  EXPECT_EQ(memo.wordWrapMode(), QTextOption::WrapAnywhere);
  // The whole title has to come back, all 1,048,576 characters, so a display that shortened it
  // would fail here.
  const QString copied =
      CopiedWith(memo, [&] { QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier); });
  EXPECT_EQ(copied, QString::fromStdString(title));

  RunOver(window, short_pages);
  EXPECT_EQ(memo.toPlainText(), "short words");
  EXPECT_EQ(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

}  // namespace
}  // namespace htmltitles
