// Qt's application object as the program makes it: its name is the title, and the desktop
// matches its windows to the menu entry that the install puts in place, whatever the
// program's file is called.
#include "app/program/program_application.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>

namespace htmltitles {
namespace {

TEST(ProgramApplication, NamesTheProgramAndItsMenuEntry) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const ProgramApplication program(QStringLiteral("Mytool"), DisplayEnvironment::OfProcess());
  EXPECT_TRUE(program.has_screen());
  EXPECT_EQ(QCoreApplication::applicationName(), "Mytool");
  EXPECT_EQ(QGuiApplication::desktopFileName(), kDesktopFileId);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(HTMLTITLES_SOURCE_DIR) / "app" /
                                      (std::string(kDesktopFileId) + ".desktop")))
      << "the menu entry the id names";
}

}  // namespace
}  // namespace htmltitles
