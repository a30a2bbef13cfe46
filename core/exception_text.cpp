/*
 * Closes a message with a period: "?" (0x3F) gains one, "!" (0x21) does not.
 */
#include "exception_text.h"

namespace htmltitles {

Text MessageForDisplay(std::string_view message) {
  Text shown(message);
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
    shown += '.';
  }
  return shown;
}

}  // namespace htmltitles
