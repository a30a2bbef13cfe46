// The main of each window test program: one QApplication on Qt's offscreen platform, made
// after Google Test has taken its flags; listing the tests needs no application at all.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/program/application_title.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) {
    return RUN_ALL_TESTS();
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication application(qt_argc, qt_argv);
  QApplication::setApplicationName(
      htmltitles::ApplicationTitle(htmltitles::ExecutablePath(argv[0])));
  return RUN_ALL_TESTS();
}
