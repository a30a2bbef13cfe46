// The main window as the user meets it under Qt's offscreen platform: its controls as
// designed, how they follow the window's size, where the window opens, where the focus goes
// and which keys start a run. The expectations hold at the designed text height of 13, which
// the window font has on the machines we build on; the layout's scaling to other heights is
// tested on its own in form_layout_test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

#include "app/window/form_layout.h"
#include "tests/support/app_window.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::ShownForm;
using test::TempDir;

// Base of the tests whose numbers hold only at the designed text height. Each test gets its own
// fixture and so its own window, and no size, text or focus carries over.
class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so another font gives a skipped test
    // and not a row of wrong coordinates.
    if (QFontMetrics(window.form.font()).height() != kDesignTextHeight) {
      GTEST_SKIP() << "the window font's text height is not 13 here";
    }
  }

  ShownForm window;
};

TEST_F(WindowTest, OpensAsDesigned) {
  EXPECT_EQ(window.form.windowTitle(), "Form1");
  EXPECT_EQ(window.form.size(), QSize(495, 343));
  // The designed size is also the smallest, so the window can only grow from here.
  EXPECT_EQ(window.form.minimumSize(), QSize(495, 343));
  EXPECT_EQ(window.form.font().family(), "Tahoma");
  EXPECT_EQ(window.form.font().pixelSize(), 11);

  EXPECT_EQ(window.label("Label1")->text(), "Directory with HTML files:");
  EXPECT_EQ(window.label("Label2")->text(), "Titles:");
  EXPECT_EQ(window.label("Label3")->text(), "Parsing time: ");
  EXPECT_EQ(window.label("Label3")->font().pixelSize(), 13);
  EXPECT_EQ(window.button()->text(), "Parse");
  EXPECT_TRUE(window.edit()->text().isEmpty());
  EXPECT_TRUE(window.memo()->document()->isEmpty());

  EXPECT_EQ(window.label("Label1")->pos(), QPoint(63, 32));
  EXPECT_EQ(window.label("Label2")->pos(), QPoint(63, 144));
  for (const char* name : {"Label1", "Label2", "Label3"}) {
    SCOPED_TRACE(name);
    QLabel* label = window.label(name);
    // Labels take their size from their text and font, so only their positions are fixed numbers.
    EXPECT_EQ(label->size(), label->sizeHint()) << "sized to its text";
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
  }
}

// Edit and Memo keep both side margins and take up all extra width, Button keeps its relative
// centre, Memo also takes up the extra height, and Label3 keeps its distance from the bottom.
TEST_F(WindowTest, ControlsFollowTheClientSizeByTheirAnchors) {
  struct Case {
    const char* name;
    QSize client;
    int stretched_width;  // Edit and Memo
    int button_left;
    int memo_height;
    int label3_top;
  };
  // In the second row 369 + 100 = 469. The button's centre is 179 + 137 div 2 = 247; 247 * 595 /
  // 495 = 296.9 gives 297, less 68 is 229. In the last row the height grows by 557, so Memo gets
  // 145 + 557 = 702 and Label3 goes to 311 + 557 = 868.
  const Case cases[] = {
      {"as designed", {495, 343}, 369, 179, 145, 311},
      {"100 wider: the button moves about half as far", {595, 343}, 469, 229, 145, 311},
      {"100 taller", {495, 443}, 369, 179, 245, 411},
      // 247 * 496 / 495 = 247.499 and 247 * 497 / 495 = 247.998: rounded, not cut.
      {"button centre just below a half", {496, 343}, 370, 179, 145, 311},
      {"button centre just above a half", {497, 343}, 371, 180, 145, 311},
      {"large", {1200, 900}, 1074, 531, 702, 868},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // One window goes through all sizes, back to smaller ones too, so places must be worked out
    // from the design each time. Adding to the previous places would let rounding errors pile up.
    window.form.resize(row.client);
    ASSERT_EQ(window.form.size(), row.client);
    EXPECT_EQ(window.edit()->geometry(), QRect(63, 48, row.stretched_width, 21));
    EXPECT_EQ(window.button()->geometry(), QRect(row.button_left, 104, 137, 25));
    EXPECT_EQ(window.memo()->geometry(), QRect(63, 160, row.stretched_width, row.memo_height));
    EXPECT_EQ(window.label("Label3")->pos(), QPoint(63, row.label3_top));
    EXPECT_EQ(window.label("Label1")->pos(), QPoint(63, 32));
    EXPECT_EQ(window.label("Label2")->pos(), QPoint(63, 144));
  }
}

TEST_F(WindowTest, CannotBeMadeSmallerThanTheDesignedClientArea) {
  window.form.resize(300, 200);
  EXPECT_EQ(window.form.size(), QSize(495, 343));
  // Width and height are limited separately: the width is raised to 495 while the 600 asked for is
  // kept.
  window.form.resize(400, 600);
  EXPECT_EQ(window.form.size(), QSize(495, 600));
}

TEST(WindowWithFrame, OuterSizeCannotGoBelowTheDesignedSmallest) {
  // The other tests measure the client area alone; here the frame counts, and the limit is on the
  // outer size.
  ShownForm framed(test::Frame::kOffscreen);
  if (QFontMetrics(framed.form.font()).height() != kDesignTextHeight) {
    GTEST_SKIP() << "the window font's text height is not 13 here";
  }
  // The margins belong to the native window, which exists because ShownForm has already shown the
  // form.
  const QMargins frame = framed.form.windowHandle()->frameMargins();
  ASSERT_FALSE(frame.isNull()) << "the offscreen platform frames a window";
  EXPECT_EQ(framed.form.minimumSize(), ClientMinimum(ScaledForm(kDesignTextHeight), frame));
  EXPECT_EQ(framed.form.frameGeometry().size(), QSize(511, 379))
      << "the designed client area is smaller than the smallest outer size";
  EXPECT_EQ(framed.memo()->geometry().topLeft(), QPoint(63, 160)) << "laid out at the new size";
  // Label3 stays 343 - 311 = 32 below its top to the client area's bottom edge, whatever height
  // the frame leaves.
  EXPECT_EQ(framed.label("Label3")->pos().y(), framed.form.height() - (343 - 311));

  struct Case {
    const char* name;
    QSize asked;
    QSize outer;
  };
  // resize asks for a client size, while the expected size includes the frame, which adds 4 each
  // way here: 700 by 500 becomes 704 by 504. In the second row only the width is raised, and 600
  // becomes 604.
  const Case cases[] = {
      {"far too small", {100, 100}, {511, 379}},
      {"too narrow only", {100, 600}, {511, 604}},
      {"larger stays", {700, 500}, {704, 504}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    framed.form.resize(row.asked);
    EXPECT_EQ(framed.form.frameGeometry().size(), row.outer);
  }
}

TEST(WindowPlacement, CentredOnTheDesktopWhenFirstShownOnly) {
  struct Case {
    const char* name;
    QSize client;
  };
  const Case cases[] = {
      {"designed size", {495, 343}},
      {"larger than the desktop starts at the origin", {3000, 2000}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    LocaleFormatSettings settings;
    // The form is made directly and not through ShownForm, because its size has to be set before
    // it is first shown.
    TForm1 form(settings);
    form.resize(row.client);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QSize desktop = form.screen()->virtualSize();
    const QRect outer = form.frameGeometry();
    // On a desktop 800 wide, a window 495 wide would start at (800 - 495) / 2 = 152. One 3000 wide
    // would start at -1100, which is raised to 0 so that its top left corner stays on the desktop.
    EXPECT_EQ(outer.topLeft(), QPoint(std::max(0, (desktop.width() - outer.width()) / 2),
                                      std::max(0, (desktop.height() - outer.height()) / 2)));

    // A place that centring would not give, so a second centring on the next show would be
    // noticed.
    form.move(5, 7);
    form.hide();
    form.show();
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(5, 7)) << "not placed again";
  }
}

TEST_F(WindowTest, TabMovesThroughEditButtonAndMemo) {
  EXPECT_EQ(QApplication::focusWidget(), window.edit()) << "the first in the tab order";
  // Edit stands at both ends, so the walk also checks that Tab goes round from Memo to Edit and
  // Backtab from Edit to Memo.
  QWidget* const order[] = {window.edit(), window.button(), window.memo(), window.edit()};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after Tab " << i;
  }
  for (std::size_t i = std::size(order) - 1; i > 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), order[i - 1]) << "after Backtab " << i;
  }
  EXPECT_TRUE(window.memo()->document()->isEmpty()) << "Tab inserts nothing into Memo";
}

TEST_F(WindowTest, EditSelectsAllWhenEnteredByKeyboardOrActivationNotByClick) {
  const QString directory = QStringLiteral("/some/directory");
  window.edit()->setText(directory);
  // Starts with nothing selected, so a selection found later must come from entering Edit.
  window.edit()->deselect();

  QTest::keyClick(window.edit(), Qt::Key_Tab);
  QTest::keyClick(window.button(), Qt::Key_Backtab);
  EXPECT_EQ(window.edit()->selectedText(), directory) << "entered by Backtab";

  // Backtab from Edit goes round to Memo, and Tab from Memo comes back, which enters Edit from the
  // other side.
  QTest::keyClick(window.edit(), Qt::Key_Backtab);
  QTest::keyClick(window.memo(), Qt::Key_Tab);
  EXPECT_EQ(window.edit()->selectedText(), directory) << "entered by Tab";

  // The focus must leave Edit first; a click in a field that already has it would not count as
  // entering.
  QTest::keyClick(window.edit(), Qt::Key_Tab);
  QTest::mouseClick(window.edit(), Qt::LeftButton, {}, QPoint(4, window.edit()->height() / 2));
  EXPECT_EQ(QApplication::focusWidget(), window.edit());
  EXPECT_FALSE(window.edit()->hasSelectedText()) << "entered by a click";

  // A second window takes the activation away, so that the form can get it back with Edit still
  // its focused control.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  window.form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window.form));
  EXPECT_EQ(window.edit()->selectedText(), directory) << "the window became active";
}

TEST(WindowKeys, OnlyEnterOrSpaceOnTheFocusedButtonStartsARun) {
  struct Case {
    const char* name;
    int tabs;  // from Edit: 0 stays in Edit, 1 reaches Button, 2 Memo
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool runs;
  };
  // The keypad modifier only says where the key is, so keypad Enter counts as plain Enter. Ctrl,
  // Shift or Alt with Return must not start a run.
  const Case cases[] = {
      {"Return in Edit", 0, Qt::Key_Return, Qt::NoModifier, false},
      {"keypad Enter in Edit", 0, Qt::Key_Enter, Qt::KeypadModifier, false},
      {"Return in Memo", 2, Qt::Key_Return, Qt::NoModifier, false},
      {"Return on Button", 1, Qt::Key_Return, Qt::NoModifier, true},
      {"keypad Enter on Button", 1, Qt::Key_Enter, Qt::KeypadModifier, true},
      {"Space on Button", 1, Qt::Key_Space, Qt::NoModifier, true},
      {"Ctrl+Return on Button", 1, Qt::Key_Return, Qt::ControlModifier, false},
      {"Shift+Return on Button", 1, Qt::Key_Return, Qt::ShiftModifier, false},
      {"Alt+Return on Button", 1, Qt::Key_Return, Qt::AltModifier, false},
  };
  const TempDir pages;
  pages.Write("page.htm", "<title>Found</title>\n");
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A new window for each row, since the caption and titles of an earlier run would look like a
    // run of this one.
    ShownForm fresh;
    fresh.edit()->setText(QString::fromStdString(pages.Path()));
    for (int tab = 0; tab < row.tabs; ++tab) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QTest::keyClick(QApplication::focusWidget(), row.key, row.modifiers);
    const bool ran = QRegularExpression(test::kTimeCaptionPattern)
                         .match(fresh.label("Label3")->text())
                         .hasMatch();
    EXPECT_EQ(ran, row.runs);
    // A second sign of a run, apart from the caption. It looks for the title and not for an exact
    // text, because Return in Memo puts a line break there.
    EXPECT_EQ(fresh.memo()->toPlainText().contains("found"), row.runs);
  }
}

TEST_F(WindowTest, LongTitleWrapsAndTheNextTitleStartsANewLine) {
  // One word without spaces, so the box can wrap it only by breaking inside the word.
  const std::string long_title(400, 'w');
  window.form.ClearTitles();
  window.form.AppendTitle({}, long_title);
  window.form.AppendTitle({}, "next");
  window.memo()->grab();  // lays out what the box shows

  const QTextBlock first = window.memo()->document()->firstBlock();
  // A block is one title, and its layout counts the lines it is drawn on. Wrapping must add drawn
  // lines without adding characters or blocks.
  EXPECT_GT(first.layout()->lineCount(), 1);
  EXPECT_EQ(first.text().toStdString(), long_title);
  EXPECT_EQ(first.next().text(), "next");
}

}  // namespace
}  // namespace htmltitles
