// The decimal separator of the regional settings, read from the environment's LC_NUMERIC
// locale. The locales come from localedef, compiled by the test into its own directory and
// named through LOCPATH, so that the machine's generated locales do not matter.
#include "core/timing/locale_format_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/compiled_locales.h"

namespace htmltitles {
namespace {

using test::CompiledLocales;
using test::RequireLocale;

TEST(DecimalSeparatorOf, TakesTheOneByteOfTheRadixTextOrElseAPeriod) {
  struct Case {
    const char* name;
    std::string_view radix;
    char separator;
  };
  const Case cases[] = {
      {"comma", ",", ','},         {"period", ".", '.'},
      {"another byte", "'", '\''}, {"high byte, as in a single-byte character set", "\xB7", '\xB7'},
      {"empty", "", '.'},          {"two bytes: U+066B in UTF-8", "\xD9\xAB", '.'},
      {"two commas", ",,", '.'},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecimalSeparatorOf(row.radix), row.separator);
  }
}

// Clears the locale variables for one test and gives the process back what it had.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (const char* name : kNames) {
      const char* value = getenv(name);
      saved_.push_back(value == nullptr ? std::nullopt : std::optional<std::string>(value));
      unsetenv(name);
    }
  }
  ~LocaleVariables() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
  }
  LocaleVariables(const LocaleVariables&) = delete;
  LocaleVariables& operator=(const LocaleVariables&) = delete;

  // Sets the variable, or unsets it for nullptr.
  static void Set(const char* name, const char* value) {
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }

 private:
  static constexpr const char* kNames[] = {"LOCPATH", "LC_ALL", "LC_NUMERIC", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

class ReadLocaleFormatSettingsTest : public ::testing::Test {
 protected:
  LocaleVariables variables_;
  CompiledLocales locales_;
};

TEST_F(ReadLocaleFormatSettingsTest, TakesTheDecimalPointOfTheNumericLocaleWhenItIsOneByte) {
  if (!RequireLocale(locales_.Compile("de_DE", "UTF-8", "de_DE.UTF-8"), "de_DE.UTF-8") ||
      !RequireLocale(locales_.CompileWithDecimalPoint("<U066B>", "UTF-8", "xx_ARABIC.UTF-8"),
                     "xx_ARABIC.UTF-8")) {
    return;
  }
  LocaleVariables::Set("LOCPATH", locales_.Path().c_str());

  struct Case {
    const char* name;
    // nullptr: not set.
    const char* lc_all;
    const char* lc_numeric;
    const char* lang;
    char separator;
  };
  const Case cases[] = {
      {"German", "de_DE.UTF-8", nullptr, nullptr, ','},
      {"two-byte decimal point", "xx_ARABIC.UTF-8", nullptr, nullptr, '.'},
      {"C", "C", nullptr, nullptr, '.'},
      {"unknown locale", "xx_NOWHERE.UTF-8", nullptr, nullptr, '.'},
      {"nothing set", nullptr, nullptr, nullptr, '.'},
      {"German numbers only", nullptr, "de_DE.UTF-8", "C", ','},
      {"German from LANG", nullptr, nullptr, "de_DE.UTF-8", ','},
      {"LC_ALL over LC_NUMERIC", "C", "de_DE.UTF-8", nullptr, '.'},
      {"LC_NUMERIC over LANG", nullptr, "C", "de_DE.UTF-8", '.'},
  };
  const std::string c_locale_before = std::setlocale(LC_ALL, nullptr);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    LocaleVariables::Set("LC_ALL", row.lc_all);
    LocaleVariables::Set("LC_NUMERIC", row.lc_numeric);
    LocaleVariables::Set("LANG", row.lang);
    LocaleFormatSettings settings;
    settings.LocaleDecimalSeparator = '#';
    ReadLocaleFormatSettings(settings);
    EXPECT_EQ(settings.LocaleDecimalSeparator, row.separator);
    // The process's C locale stays as it was.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), c_locale_before);
  }
}

TEST_F(ReadLocaleFormatSettingsTest, RefreshTakesTheEnvironmentAsItIsNow) {
  // A one-byte separator that is neither "." nor ",": the middle dot of ISO 8859-1.
  if (!RequireLocale(locales_.CompileWithDecimalPoint("<U00B7>", "ISO-8859-1", "xx_DOT"),
                     "xx_DOT")) {
    return;
  }
  LocaleVariables::Set("LOCPATH", locales_.Path().c_str());
  LocaleFormatSettings settings;
  LocaleVariables::Set("LC_ALL", "xx_DOT");
  ReadLocaleFormatSettings(settings);
  EXPECT_EQ(settings.LocaleDecimalSeparator, '\xB7');

  LocaleVariables::Set("LC_ALL", "C");
  RefreshLocaleFormatSettings(settings);
  EXPECT_EQ(settings.LocaleDecimalSeparator, '.');

  LocaleVariables::Set("LC_ALL", "xx_DOT");
  RefreshLocaleFormatSettings(settings);
  EXPECT_EQ(settings.LocaleDecimalSeparator, '\xB7');

  // The locale directory changes under the same name: LOCPATH is read again too.
  LocaleVariables::Set("LOCPATH", (locales_.Path() + "/elsewhere").c_str());
  RefreshLocaleFormatSettings(settings);
  EXPECT_EQ(settings.LocaleDecimalSeparator, '.');
}

}  // namespace
}  // namespace htmltitles
