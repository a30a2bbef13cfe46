// The system's fixed texts in the charset of the locale: converted where the charset has
// their letters, spelt in ASCII where it lacks them, left in UTF-8 for UTF-8 and plain ASCII.
#include "core/platform/locale_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace htmltitles {
namespace {

TEST(FixedTextInCharset, GivesTheTextInTheCharsetOrSpeltInAscii) {
  struct Case {
    const char* name;
    const char* codeset;
    std::string expected;
  };
  const std::string text =
      "Datei %s kann nicht ge\xC3\xB6"
      "ffnet werden. %s";
  const Case cases[] = {
      {"UTF-8 stays", "UTF-8", text},
      // The C locale's text is read as UTF-8, as the window decodes it.
      {"plain ASCII is taken as UTF-8", "ANSI_X3.4-1968", text},
      {"Latin-1", "ISO-8859-1",
       "Datei %s kann nicht ge\xF6"
       "ffnet werden. %s"},
      {"Latin-9", "ISO-8859-15",
       "Datei %s kann nicht ge\xF6"
       "ffnet werden. %s"},
      {"Windows Western", "CP1252",
       "Datei %s kann nicht ge\xF6"
       "ffnet werden. %s"},
      // Neither has the letter: German's own spelling, in bytes every such charset shares.
      {"Shift_JIS lacks it", "SHIFT_JIS", "Datei %s kann nicht geoeffnet werden. %s"},
      {"KOI8-R lacks it", "KOI8-R", "Datei %s kann nicht geoeffnet werden. %s"},
      {"unknown charset", "NO-SUCH-CHARSET", "Datei %s kann nicht geoeffnet werden. %s"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FixedTextInCharset(text, CharsetOfCodeset(row.codeset)), row.expected);
  }
}

TEST(FixedTextInCharset, SpellsEveryUmlautAndTheSharpS) {
  EXPECT_EQ(
      FixedTextInCharset("\xC3\xA4\xC3\xB6\xC3\xBC \xC3\x84\xC3\x96\xC3\x9C \xC3\x9F", "SHIFT_JIS"),
      "aeoeue AeOeUe ss");
}

TEST(CharsetOfCodeset, TakesPlainAsciiForUtf8) {
  for (const char* ascii : {"", "ANSI_X3.4-1968", "ASCII", "us-ascii"}) {
    SCOPED_TRACE(ascii);
    EXPECT_EQ(CharsetOfCodeset(ascii), "UTF-8");
  }
  EXPECT_EQ(CharsetOfCodeset("ISO-8859-1"), "ISO-8859-1");
  EXPECT_EQ(CharsetOfCodeset("UTF-8"), "UTF-8");
}

}  // namespace
}  // namespace htmltitles
