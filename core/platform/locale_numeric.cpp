/*
 * Loads a locale object of its own for each call and copies the radix text before freeing it.
 */
#include "core/platform/locale_numeric.h"

#include <langinfo.h>
#include <locale.h>

namespace htmltitles {

Text EnvironmentDecimalPoint() {
  locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) {
    return ".";
  }
  Text point = nl_langinfo_l(RADIXCHAR, locale);
  freelocale(locale);
  return point;
}

}  // namespace htmltitles
