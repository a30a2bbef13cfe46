// Text that reaches the directory box the way users put it there: pasted from a terminal with
// its line break, a folder dropped from a file manager, a directory completed while typing.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <string>

#include "app/window/folder_drop.h"
#include "tests/support/app_window.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::CurrentDirectory;
using test::ShownForm;
using test::TempDir;

// The tests send keys, mouse clicks and drags to the directory box of a real window and compare
// its text afterwards. Paste and drop rows each build their own window, so no row inherits text or
// focus from the one before. The completion test keeps one window and clears the box between
// steps, with the process's current directory set to the test's folder so that relative text can
// be completed. Drop plays both halves of a drag, and Offers turns the completer's popup into a
// list that can be compared.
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
    // setText leaves the caret at the end, so it is placed afterwards. In the row "/ab" with caret
    // 2, the pasted "x" lands between a and b and gives "/axb".
    box->setCursorPosition(row.caret);
    QGuiApplication::clipboard()->setText(row.clipboard);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), row.after);
  }
}

// Sends a drag of data onto target and drops it there; whether the drop was taken.
bool Drop(QWidget& target, const QMimeData& data) {
  const QPoint at = target.rect().center();
  // Both events hold only a pointer to data, so the caller keeps it alive until Drop returns.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  // A widget that refuses the enter event gets no drop from Qt, so a refusal ends the drag here
  // too.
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
  // The drop has to end in the same box whether it lands on the box or on the window around it.
  for (const bool onto_window : {false, true}) {
    for (const Case& row : cases) {
      SCOPED_TRACE(std::string(row.name) + (onto_window ? ", onto the window" : ", onto the box"));
      ShownForm window;
      // This text marks a box that the drop left alone: the row with the web address expects to
      // find it again.
      window.edit()->setText("typed");
      QMimeData data;
      data.setUrls({row.url});
      const bool taken =
          Drop(onto_window ? static_cast<QWidget&>(window.form) : *window.edit(), data);
      EXPECT_EQ(window.edit()->text(), row.box);
      if (row.box != "typed") {
        EXPECT_TRUE(taken);
      }
    }
  }
  // Checks the helper directly for the exact UTF-8 bytes, where the rows above compare only the
  // box's QString.
  QMimeData encoded;
  encoded.setUrls({QUrl::fromLocalFile(folder_text)});
  EXPECT_EQ(DroppedFolder(encoded), QByteArray::fromStdString(folder))
      << "the name's bytes, decoded from " << encoded.urls().front().toString().toStdString();
}

// Sorting keeps the comparison independent of the model's order. The order still matters to the
// caller's Down key, which takes the first offer.
QStringList Offers(QAbstractItemView& list) {
  QStringList offers;
  for (int row = 0; row < list.model()->rowCount(); ++row) {
    offers << list.model()->index(row, 0).data().toString();
  }
  offers.sort();
  return offers;
}

TEST(DirectoryBox, TypingOffersTheDirectoriesThatBeginWithTheText) {
  const TempDir site;
  for (const char* directory : {"alpha", "alps", "beta", "alpha/inner"}) {
    std::filesystem::create_directory(site.Path() + "/" + directory);
  }
  // The file also begins with "al", so the expected lists show that files are not offered.
  site.Write("alpine.htm", "<title>A file</title>");
  const CurrentDirectory current(site.Path());
  ShownForm window;
  QLineEdit* edit = window.edit();
  auto* completer = edit->findChild<QCompleter*>();
  ASSERT_NE(completer, nullptr);
  QAbstractItemView* list = completer->popup();

  struct Case {
    const char* name;
    QString typed;
    QStringList offers;
    Qt::Key key;
    QString after;
  };
  const QString absolute = QString::fromStdString(site.Path()) + "/";
  const Case cases[] = {
      {"relative, Down and Enter", "al", {"alpha", "alps"}, Qt::Key_Return, "alpha/"},
      {"relative, Down and Tab", "b", {"beta"}, Qt::Key_Tab, "beta/"},
      {"inside a directory", "alpha/", {"inner"}, Qt::Key_Return, "alpha/inner/"},
      {"absolute", absolute + "alp", {"alpha", "alps"}, Qt::Key_Tab, absolute + "alpha/"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    edit->setFocus();
    edit->clear();
    // Real key clicks are needed: a completer reacts to edits by the user, which setText and clear
    // do not count as.
    QTest::keyClicks(edit, row.typed);
    // The list may open late or still hold the offers for an earlier prefix, so the wait asks for
    // both visibility and the right content.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible() && Offers(*list) == row.offers; }))
        << Offers(*list).join(' ').toStdString();
    EXPECT_EQ(edit->text(), row.typed) << "the offers open without taking the keys";
    EXPECT_TRUE(edit->hasFocus());
    // Down makes the first offer current and the row's key takes it: "al" offers alpha and alps
    // and becomes "alpha/", with the slash ready for the next level.
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, row.key);
    EXPECT_EQ(edit->text(), row.after);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(edit->hasFocus()) << "taking an offer keeps the focus in the box";
  }

  // Without Down no offer is current, so Return must not complete "al" to "alpha/".
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
    SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Return");
    edit->clear();
    QTest::keyClicks(edit, "al");
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    QTest::keyClick(edit, key);
    EXPECT_FALSE(list->isVisible()) << "nothing chosen: the list closes";
    EXPECT_EQ(edit->text(), "al");
  }

  edit->clear();
  QTest::keyClicks(edit, "b");
  ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
  // visualRect gives viewport coordinates, so the click goes to the viewport rather than to the
  // list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(0, 0)).center());
  EXPECT_EQ(edit->text(), "beta/") << "a click takes the offer";
  EXPECT_FALSE(list->isVisible());

  edit->clear();
  QTest::keyClicks(edit, "beta");
  // The list opens from the event loop, so an immediate check could pass too early. The wait gives
  // an unwanted list time to appear.
  QTest::qWait(50);
  EXPECT_FALSE(list->isVisible()) << "no list that offers only what the box holds";
  QTest::keyClicks(edit, "x");
  EXPECT_FALSE(list->isVisible());
}

}  // namespace
}  // namespace htmltitles
