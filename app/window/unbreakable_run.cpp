/*
 * Measures the gaps between successive line-break opportunities and stops at the first one over
 * the limit.
 */
#include "app/window/unbreakable_run.h"

#include <QTextBoundaryFinder>

namespace htmltitles {

bool HoldsLongUnbreakableRun(const QString& text) {
  if (text.size() <= kLongestRunWrappedAtWords) {
    return false;
  }
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  qsizetype previous = 0;
  for (qsizetype next = breaks.toNextBoundary(); next != -1; next = breaks.toNextBoundary()) {
    if (next - previous > kLongestRunWrappedAtWords) {
      return true;
    }
    previous = next;
  }
  // The stretch after the last reported boundary counts as a run too.
  return text.size() - previous > kLongestRunWrappedAtWords;
}

}  // namespace htmltitles
