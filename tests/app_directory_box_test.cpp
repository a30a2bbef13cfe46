// Text that reaches the directory box the way users put it there: pasted from a terminal with
// its line break, a folder dropped from a file manager.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <string>

#include "app/window/folder_drop.h"
#include "support/app_window.h"
#include "support/temp_dir.h"

namespace htmltitles {
namespace {

using test::ShownForm;
using test::TempDir;

// The paste goes in as a Ctrl+V key press, so it takes the path of a user's paste through the
// box's own key handling. Only the clipboard's first line is inserted, at the caret: with "/ab",
// caret 2 and "x\ny\nz", the x lands between a and b and gives "/axb". A clipboard that begins
// with a line break inserts nothing, so "kept" stays.
TEST(DirectoryBox, PasteTakesTheFirstLineOfTheClipboard) {
  struct Case {
    const char* name;
    QString before;
    int caret;
    QString clipboard;
    QString after;
  };
  const Case cases[] = {
      {"a path copied from a terminal", "", 0, "/home/me/site\n", "/home/me/site"},
      {"CR LF", "", 0, "/srv/www\r\nsecond", "/srv/www"},
      {"into the middle of the text", "/ab", 2, "x\ny\nz", "/axb"},
      {"a first line that is empty", "kept", 4, "\n/other", "kept"},
      {"no line break", "/a", 2, "/b c", "/a/b c"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ShownForm window;
    QLineEdit* box = window.edit();
    box->setText(row.before);
    // Must follow setText, which moves the caret to the end of the text.
    box->setCursorPosition(row.caret);
    QGuiApplication::clipboard()->setText(row.clipboard);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), row.after);
  }
}

// Sends a drag of data onto target and drops it there; whether the drop was taken.
bool Drop(QWidget& target, const QMimeData& data) {
  // The point is in target's own coordinates and serves both events. The events keep a pointer to
  // data, so the caller's object has to live until the drop has been handled.
  const QPoint at = target.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  // A drag that was refused on entering never gets as far as a drop, so the drop event is not
  // sent.
  if (!enter.isAccepted()) {
    return false;
  }
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
  return drop.isAccepted();
}

TEST(DirectoryBox, DroppedFolderBecomesItsLocalPath) {
  const TempDir root;
  // Percent-encoded in the URL: the space, the per cent sign and the letters outside ASCII.
  const std::string folder = root / "my site 100% \xC3\xA9t\xC3\xA9";
  std::filesystem::create_directory(folder);
  const std::string page =
      root.Write("my site 100% \xC3\xA9t\xC3\xA9/index.htm", "<title>x</title>");
  struct Case {
    const char* name;
    QUrl url;
    QString box;  // after the drop
  };
  const QString folder_text = QString::fromStdString(folder);
  const Case cases[] = {
      {"a folder", QUrl::fromLocalFile(folder_text), folder_text},
      {"a file stands for its folder", QUrl::fromLocalFile(QString::fromStdString(page)),
       folder_text},
      {"not a local file", QUrl("https://example.org/site"), "typed"},
  };
  // A drop onto the window has to change the directory box just as one onto the box does, so each
  // row runs against both targets, with a new window each time.
  for (const bool onto_window : {false, true}) {
    for (const Case& row : cases) {
      SCOPED_TRACE(std::string(row.name) + (onto_window ? ", onto the window" : ", onto the box"));
      ShownForm window;
      // This text shows two things: a dropped folder replaces what was there instead of being
      // inserted into it, and a drop that is no local file leaves it alone.
      window.edit()->setText("typed");
      QMimeData data;
      data.setUrls({row.url});
      const bool taken =
          Drop(onto_window ? static_cast<QWidget&>(window.form) : *window.edit(), data);
      EXPECT_EQ(window.edit()->text(), row.box);
      // For the URL that is not local only the unchanged text counts; whether the drop was
      // accepted is left open.
      if (row.box != "typed") {
        EXPECT_TRUE(taken);
      }
    }
  }
  QMimeData encoded;
  encoded.setUrls({QUrl::fromLocalFile(folder_text)});
  // Compared as bytes, not as QString: the space, the per cent sign and each \xC3\xA9 have to come
  // back exactly as they stand in the directory's name, with no %20, %25 or %C3%A9 left.
  EXPECT_EQ(DroppedFolder(encoded), QByteArray::fromStdString(folder))
      << "the name's bytes, decoded from " << encoded.urls().front().toString().toStdString();
}

}  // namespace
}  // namespace htmltitles
