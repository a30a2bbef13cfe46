// What assistive technology is told of the main window: a top-level window (role Window, a
// "frame" to AT-SPI), not a plain pane, which a screen reader would announce as a filler.
#pragma once

namespace htmltitles {

// Makes the main window's accessible interface say so; safe to call more than once.
void InstallMainWindowAccessibility();

}  // namespace htmltitles
