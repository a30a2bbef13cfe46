/*
 * Gives the text "0" for every value and character passed in.
 */
#include "general_float_format.h"

namespace htmltitles {

Text FormatGeneralFloat(const Extended80&, char) { return "0"; }

}  // namespace htmltitles
