// The findings of --check as the driver writes them. A line is in the form compilers give a
// diagnostic in, which editors and CI annotate: "PATH:LINE:COLUMN: RULE: DETAIL", or
// "PATH: missing: no title element" for a page without a title element; the detail holds the
// title in double quotes, cut after 200 code points with "…". The JSON form gives each
// finding as one object, its title whole.
#pragma once

#include <cstddef>
#include <string>

#include "core/check/site_check.h"

namespace htmltitles::cli {

// The code points of a title that a finding's line shows.
inline constexpr std::size_t kMostShownTitle = 200;

// How many of a duplicate's other pages its JSON object lists.
inline constexpr std::size_t kMostListedOthers = 100;

// The line without its end.
std::string FindingLine(const Finding& finding);

// {"path": ..., "line": N, "column": N, "rule": ..., "title": ...}, line, column and title
// null for a page without a title element; a duplicate adds "others", the paths of its other
// pages (the first kMostListedOthers in page order), and "other_count", how many there are.
std::string FindingJson(const Finding& finding);

// "N pages, M findings (a missing, b empty, c duplicate, d long, e short)".
std::string CheckSummaryLine(const CheckTotals& totals);

}  // namespace htmltitles::cli
