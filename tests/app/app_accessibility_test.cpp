// What the window tells assistive technology and the pointer: the names a screen reader
// announces for its controls, read through Qt's accessibility interface, and the busy cursor
// of a run, on Qt's override stack from the run's start to its end whichever way it ends.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/app_window.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::SeenBox;
using test::ShownForm;
using test::TempDir;
using test::WatchModalBox;

TEST(WindowAccessibility, ControlsAreNamedByTheirLabels) {
  ShownForm window;
  struct Case {
    const char* name;
    QWidget* control;
    QString announced;
  };
  const Case cases[] = {
      {"directory box", window.edit(), "Directory with HTML files:"},
      {"titles box", window.memo(), "Titles:"},
      {"button", window.button(), "Parse"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(row.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->text(QAccessible::Name), row.announced);
  }
  // The labels keep their texts: a buddy adds no mnemonic.
  EXPECT_EQ(window.label("Label1")->text(), "Directory with HTML files:");
  EXPECT_EQ(window.label("Label2")->text(), "Titles:");
}

// A screen reader announces the main window as a window (AT-SPI's frame), not as a pane.
TEST(WindowAccessibility, MainWindowIsAWindow) {
  ShownForm window;
  QAccessibleInterface* form = QAccessible::queryAccessibleInterface(&window.form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->role(), QAccessible::Window);
  EXPECT_EQ(form->text(QAccessible::Name), window.form.windowTitle());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window.edit())->parent()->role(),
            QAccessible::Window)
      << "the controls are the window's children";
}

std::optional<Qt::CursorShape> OverrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor != nullptr ? std::optional(cursor->shape()) : std::nullopt;
}

TEST(WindowBusyCursor, IsShownDuringARunAndGoneAfterItWhateverEndsIt) {
  struct Case {
    const char* name;
    // Makes what the run reads in site and returns the directory to type.
    std::string (*make)(const TempDir& site);
    bool box;
    // The override while the box is open: the normal cursor over the listing's error box,
    // none over the exception box.
    std::optional<Qt::CursorShape> over_box;
  };
  const Case cases[] = {
      {"titles",
       [](const TempDir& site) {
         site.Write("a.htm", "<title>A</title>");
         return site.Path();
       },
       false, std::nullopt},
      {"directory that cannot be listed", [](const TempDir& site) { return site / "missing"; },
       true, Qt::ArrowCursor},
      {"entry that cannot be read",
       [](const TempDir& site) {
         site.Write("a.htm", "<title>A</title>");
         std::filesystem::create_directory(site / "sub.htm");
         return site.Path();
       },
       true, std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const TempDir site;
    ShownForm window;
    window.memo()->setPlainText("before");
    window.edit()->setText(QString::fromStdString(row.make(site)));
    std::optional<Qt::CursorShape> while_filling;
    const QMetaObject::Connection watch =
        QObject::connect(window.memo(), &QPlainTextEdit::textChanged,
                         [&] { while_filling = while_filling ? while_filling : OverrideShape(); });
    ASSERT_EQ(OverrideShape(), std::nullopt);

    const SeenBox box = WatchModalBox([&] { QTest::mouseClick(window.button(), Qt::LeftButton); });
    QObject::disconnect(watch);
    EXPECT_EQ(box.shown, row.box);
    if (row.box) {
      EXPECT_EQ(box.override_cursor, row.over_box);
    }
    if (!row.box || row.over_box == std::nullopt) {
      EXPECT_EQ(while_filling, Qt::WaitCursor) << "the titles box changed under a busy cursor";
    }
    EXPECT_EQ(OverrideShape(), std::nullopt) << "the run left a cursor on the stack";
  }
}

}  // namespace
}  // namespace htmltitles
