// The words of an exception that ends a run or the start: its class name and message, and
// the message's closing period.
#include "core/failures/exception_text.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string_view>

#include "core/failures/exceptions.h"

namespace htmltitles {
namespace {

// Checks how a caught exception is put into words: DescribeException turns an exception_ptr into a
// class name and a message, and MessageForDisplay adds a closing period to a message, depending on
// its last byte. The two are tested apart, each with its own table. The empty struct here is a
// thrown type that has no what() to read a message from.
struct NotAStandardException {};

TEST(DescribeException, GivesTheClassNameAndTheMessage) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    std::string_view class_name;
    std::string_view message;
  };
  // The message comes back byte for byte, trailing blank included. In the std::bad_alloc row both
  // the name and the message are replaced instead of being taken from the exception.
  const Case cases[] = {
      {"the program's exception, by its class name", std::make_exception_ptr(EReadError("gone")),
       "EReadError", "gone"},
      {"a failed open, by its own class and not a base's",
       std::make_exception_ptr(EFOpenError("Datei /a.htm kann nicht geöffnet werden. ")),
       "EFOpenError", "Datei /a.htm kann nicht geöffnet werden. "},
      {"the base class", std::make_exception_ptr(Exception("Stopped.")), "Exception", "Stopped."},
      {"memory running out is EOutOfMemory", std::make_exception_ptr(std::bad_alloc()),
       "EOutOfMemory", "Zu wenig Arbeitsspeicher"},
      {"any other exception by its type name",
       std::make_exception_ptr(std::runtime_error("no screen")), "std::runtime_error", "no screen"},
      {"not even a std::exception, without a message",
       std::make_exception_ptr(NotAStandardException()),
       "htmltitles::(anonymous namespace)::NotAStandardException", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const ExceptionText text = DescribeException(row.error);
    EXPECT_EQ(text.class_name, row.class_name);
    EXPECT_EQ(text.message, row.message);
  }
}

TEST(MessageForDisplay, AppendsAPeriodWhenTheLastByteSortsAfterIt) {
  struct Case {
    const char* name;
    std::string_view message;
    std::string_view shown;
  };
  // What decides is the byte order around the period, 0x2E: the slash, 0x2F, gets a period, while
  // the dash, 0x2D, and the blank, 0x20, do not. The byte 0xDF must compare as unsigned 223; as a
  // signed char it would be -33 and sort before the period.
  const Case cases[] = {
      {"letter", "Is a directory", "Is a directory."},
      {"slash, the byte right after the period", "path/", "path/."},
      {"digit", "error 5", "error 5."},
      {"high byte", "Zu gro\xDF", "Zu gro\xDF."},
      {"period", "Done.", "Done."},
      {"dash, the byte right before the period", "path-", "path-"},
      {"blank", "message ", "message "},
      {"empty", "", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MessageForDisplay(row.message), row.shown);
  }
}

}  // namespace
}  // namespace htmltitles
