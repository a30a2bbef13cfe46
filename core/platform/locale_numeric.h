// The decimal point of the environment's LC_NUMERIC locale, read afresh at every call and
// without touching the process's C locale.
#pragma once

#include "core/text.h"

namespace htmltitles {

// The locale's radix text, possibly several bytes; "." when the locale cannot be loaded.
Text EnvironmentDecimalPoint();

}  // namespace htmltitles
