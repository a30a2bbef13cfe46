// The regional number settings that the time display uses: only the decimal separator.
// Read once at start-up and again whenever the user's settings change.
#pragma once

#include <string_view>

namespace htmltitles {

struct LocaleFormatSettings {
  char LocaleDecimalSeparator = '.';
};

// The separator for a locale's radix text: its one byte, or "." when it has another length.
char DecimalSeparatorOf(std::string_view radix);

// Sets the settings from the environment's LC_NUMERIC locale.
void ReadLocaleFormatSettings(LocaleFormatSettings& settings);

// The refresh after a change of the regional settings: the same reading, taken again.
void RefreshLocaleFormatSettings(LocaleFormatSettings& settings);

}  // namespace htmltitles
