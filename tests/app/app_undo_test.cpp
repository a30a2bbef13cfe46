// Memo stays editable, and Ctrl+Z in it after a run takes the run's titles out in one step;
// what the box held before the run does not come back, since the run cleared it.
#include <gtest/gtest.h>

#include <QTest>
#include <string>

#include "tests/support/app_window.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::ShownForm;
using test::TempDir;

TEST(WindowUndo, OneUndoEmptiesTheBoxOfARunsTitles) {
  const TempDir site;
  site.Write("a.htm", "<title>A</title>");
  site.Write("b.htm", "<title>B</title>");
  ShownForm window;
  QPlainTextEdit* memo = window.memo();
  EXPECT_FALSE(memo->isReadOnly());
  memo->setFocus();
  QTest::keyClicks(memo, "typed");

  window.edit()->setText(QString::fromStdString(site.Path()));
  QTest::mouseClick(window.button(), Qt::LeftButton);
  ASSERT_EQ(memo->document()->blockCount(), 2);

  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  const QString after_one_undo = memo->toPlainText();
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(after_one_undo, "") << "one undo empties the box";
  EXPECT_EQ(memo->toPlainText(), "") << "what was typed before the run is gone for good";
}

}  // namespace
}  // namespace htmltitles
