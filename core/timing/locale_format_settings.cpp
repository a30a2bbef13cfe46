/*
 * Reduces the environment's radix text to the single char the caption formatter takes, so a
 * multi-byte radix such as U+066B in UTF-8 becomes a point.
 */
#include "core/timing/locale_format_settings.h"

#include "core/platform/locale_numeric.h"

namespace htmltitles {

char DecimalSeparatorOf(std::string_view radix) {
  return radix.size() == 1 ? radix.front() : '.';
}

void ReadLocaleFormatSettings(LocaleFormatSettings& settings) {
  settings.LocaleDecimalSeparator = DecimalSeparatorOf(EnvironmentDecimalPoint());
}

void RefreshLocaleFormatSettings(LocaleFormatSettings& settings) {
  ReadLocaleFormatSettings(settings);
}

}  // namespace htmltitles
