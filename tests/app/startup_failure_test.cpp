// The report of a start that failed once Qt is up, when the main window cannot be made.
#include "app/program/startup_failure.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "core/failures/exceptions.h"
#include "tests/support/app_window.h"

namespace htmltitles {
namespace {

// Checks how an exception that ended the start becomes text, and how that text reaches the user.
// StartupFailureText is compared alone over a table of exception pointers; ReportStartupFailure is
// then run whole, for its box, its standard error and its status. This struct has no
// std::exception base, so it has a type name to report but no message.
struct NotAStandardException {};

TEST(StartupFailure, TextNamesTheClassAndTheMessage) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    const char* text;
  };
  // A message without a final period gets one, and the last row, having no message, ends after the
  // line break. The literals are split after \xB6 because a hex escape would take the following
  // "ff" for more digits.
  const Case cases[] = {
      {"the program's exception, with its class name",
       std::make_exception_ptr(EFOpenError("Datei /x kann nicht ge\xC3\xB6"
                                           "ffnet werden. Is a directory")),
       "Exception EFOpenError in module htmltitles.\n"
       "Datei /x kann nicht ge\xC3\xB6"
       "ffnet werden. Is a directory."},
      {"a message ending in a period keeps it alone",
       std::make_exception_ptr(Exception("Stopped.")),
       "Exception Exception in module htmltitles.\nStopped."},
      {"memory running out is EOutOfMemory, as in the running window",
       std::make_exception_ptr(std::bad_alloc()),
       "Exception EOutOfMemory in module htmltitles.\nZu wenig Arbeitsspeicher."},
      {"any other exception by its type name",
       std::make_exception_ptr(std::runtime_error("no screen")),
       "Exception std::runtime_error in module htmltitles.\nno screen."},
      {"not even a std::exception", std::make_exception_ptr(NotAStandardException()),
       "Exception htmltitles::(anonymous namespace)::NotAStandardException in module "
       "htmltitles.\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(StartupFailureText(row.error, QStringLiteral("htmltitles")),
              QString::fromUtf8(row.text));
  }
}

TEST(StartupFailure, ShowsTheApplicationErrorBoxAndGivesStatusOne) {
  // Neither 0 nor 1, so a report that never returned a status cannot pass.
  int status = -1;
  testing::internal::CaptureStderr();
  const test::SeenBox seen = test::WatchModalBox(
      [&] { status = ReportStartupFailure(std::make_exception_ptr(EOutOfMemory())); });
  // The two lines of the box are one line here, joined by a space. Were there no line break at
  // all, find would give npos, npos + 1 wraps to 0, and the comparison below would fail on an
  // empty string.
  const std::string standard_error = testing::internal::GetCapturedStderr();

  EXPECT_EQ(status, 1);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.title, "Anwendungsfehler");
  // The report is given no module name, so it shows the running test program's own.
  EXPECT_EQ(seen.text,
            "Exception EOutOfMemory in module startup_failure_test.\nZu wenig Arbeitsspeicher.");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, QStringList{"OK"});
  EXPECT_EQ(seen.owner, nullptr) << "no window exists to own it";
  // The first line; Qt's platform may add warnings of its own after it.
  EXPECT_EQ(standard_error.substr(0, standard_error.find('\n') + 1),
            "startup_failure_test: Exception EOutOfMemory in module startup_failure_test. Zu wenig "
            "Arbeitsspeicher.\n");
}

}  // namespace
}  // namespace htmltitles
