// Qt lays out a run of text that offers no place to break the line in time that grows with
// the square of the run's length while it wraps at word boundaries; wrapping anywhere takes
// time in proportion to the length. This says when a line holds such a run long enough to
// matter, so that Memo can wrap anywhere while it holds one and at words otherwise.
#pragma once

#include <QString>

namespace htmltitles {

// Longer runs than this take more than a few milliseconds to lay out at word boundaries.
inline constexpr qsizetype kLongestRunWrappedAtWords = 4096;

// Whether text holds more than kLongestRunWrappedAtWords characters in a row without a
// line-break opportunity. Looks no further than the length for texts no longer than that.
bool HoldsLongUnbreakableRun(const QString& text);

}  // namespace htmltitles
