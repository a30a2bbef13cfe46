// The floating-point environment that the time display's arithmetic relies on: rounding to
// nearest and, where long double is the x87 type, the full 64-bit significand. Traps stay
// masked, because Qt and the graphics drivers assume that no operation raises a signal.
#pragma once

namespace htmltitles {

// Puts the settings in force for the calling thread; the program calls it first of all.
void SetFloatingPointSettings();

}  // namespace htmltitles
