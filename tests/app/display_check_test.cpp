// Where no window can be shown: the line on standard error and exit status 1.
#include "app/program/display_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>

namespace htmltitles {
namespace {

// Any one of the three settings is enough, and its value is not tried here: a display that is
// named but cannot be reached is left to PlatformStartFailure.
TEST(MissingDisplay, OnlyWhenNothingNamesOne) {
  EXPECT_TRUE(MissingDisplay({}).has_value());
  EXPECT_FALSE(MissingDisplay({.display = ":0"}).has_value());
  EXPECT_FALSE(MissingDisplay({.wayland_display = "wayland-0"}).has_value());
  EXPECT_FALSE(MissingDisplay({.platform = "offscreen"}).has_value());
}

TEST(MissingDisplay, SaysWhatIsMissing) {
  const QString message = *MissingDisplay({});
  EXPECT_TRUE(
      message.startsWith("no display to connect to (neither DISPLAY nor WAYLAND_DISPLAY "
                         "is set)"))
      << message.toStdString();
}

TEST(PlatformStartFailure, NamesWhatWasTried) {
  struct Case {
    const char* name;
    DisplayEnvironment environment;
    const char* begins;
  };
  // The last row sets the order of precedence: with a platform named, the message speaks of that
  // platform and leaves out the display, even though one is set.
  const Case cases[] = {
      {"an X display", {.display = ":999"}, "cannot connect to the display (DISPLAY=\":999\")"},
      {"a Wayland display",
       {.wayland_display = "wayland-7"},
       "cannot connect to the display (WAYLAND_DISPLAY=\"wayland-7\")"},
      {"both",
       {.display = ":1", .wayland_display = "wayland-0"},
       "cannot connect to the display (DISPLAY=\":1\", WAYLAND_DISPLAY=\"wayland-0\")"},
      {"a platform named",
       {.platform = "nonesuch", .display = ":0"},
       "the window system \"nonesuch\" that QT_QPA_PLATFORM names cannot be started"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const QString message = PlatformStartFailure(row.environment);
    // Only the beginning is compared, as the same advice on what to do follows each reason.
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(row.begins))) << message.toStdString();
  }
}

TEST(PlatformStartGuardDeathTest, FatalPlatformMessageBecomesTheLineAndStatusOne) {
  // The threadsafe style runs the test program anew for the child process, so the child does not
  // inherit a copy of a process whose other threads are missing.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // qFatal would normally abort the process. Inside the guard it must end with exit status 1,
  // which is what the child's exit is checked for.
  EXPECT_EXIT(
      {
        const PlatformStartGuard guard(QStringLiteral("Mytool"), {.display = ":999"});
        qFatal(
            "This application failed to start because no Qt platform plugin could be "
            "initialized.");
      },
      testing::ExitedWithCode(1),
      // Qt's own fatal text is replaced, not added to.
      "(^|\n)Mytool: cannot connect to the display \\(DISPLAY=\":999\"\\); start it from a "
      "desktop session[^\n]*\n$");
}

TEST(PlatformStartGuardDeathTest, WarningsBeforeTheFatalMessageAreDropped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const PlatformStartGuard guard(QStringLiteral("Mytool"), {.display = ":999"});
        qWarning("could not connect to display :999");
        qFatal("no Qt platform plugin could be initialized.");
      },
      testing::ExitedWithCode(1),
      // The line is the last thing written, and Qt's warning never went out.
      testing::AllOf(testing::EndsWith("Mytool: cannot connect to the display (DISPLAY=\":999\"); "
                                       "start it from a desktop session, or set DISPLAY, "
                                       "WAYLAND_DISPLAY or QT_QPA_PLATFORM\n"),
                     testing::Not(testing::HasSubstr("could not connect"))));
}

// What the Recording handler saw last. The tests that use it clear the message first, so an empty
// one means that nothing came through.
QtMsgType last_type = QtDebugMsg;
QString last_message;

void Recording(QtMsgType type, const QMessageLogContext&, const QString& message) {
  last_type = type;
  last_message = message;
}

// A start that succeeds must lose no warning: the guard holds them while it lives and passes them
// on when it ends.
TEST(PlatformStartGuard, HoldsWarningsUntilAStartThatSucceedsEndsAndPutsTheHandlerBack) {
  // Installed before the guard is made, so that Recording is the handler the guard finds, hands
  // the held messages to and puts back.
  const QtMessageHandler before = qInstallMessageHandler(Recording);
  last_message.clear();
  {
    const PlatformStartGuard guard(QStringLiteral("htmltitles"), {.display = ":0"});
    qWarning("could not connect to display :0");
    EXPECT_EQ(last_message, "");
  }
  // The held message keeps its type as well as its text; last_type starts as a debug message, so
  // this shows it was set.
  EXPECT_EQ(last_type, QtWarningMsg);
  EXPECT_EQ(last_message, "could not connect to display :0");
  // Arrives at once, which shows that the guard's own handler is no longer installed.
  qWarning("after the guard");
  EXPECT_EQ(last_message, "after the guard");
  // Puts back the handler from before the test, as the handler is shared by the whole process.
  qInstallMessageHandler(before);
}

// Here the platform starts but has no screen, so there is no fatal message to react to and the
// caller reports the failure through ReportNoScreen.
TEST(PlatformStartGuard, StartWithoutAScreenWritesTheLineAlone) {
  const QtMessageHandler before = qInstallMessageHandler(Recording);
  last_message.clear();
  testing::internal::CaptureStderr();
  {
    PlatformStartGuard guard(QStringLiteral("Mytool"), {.platform = "linuxfb"});
    qWarning("linuxfb: Failed to initialize screen");
    guard.ReportNoScreen(QStringLiteral("linuxfb"));
  }
  // The whole output is compared, so a held warning written beside the line would fail the test.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Mytool: the window system \"linuxfb\" has no screen to show the window on; start it "
            "from a desktop session, or set DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM\n");
  // After a reported failure the held warning is dropped, not passed on when the guard ends as it
  // is after a good start.
  EXPECT_EQ(last_message, "");
  qInstallMessageHandler(before);
}

}  // namespace
}  // namespace htmltitles
