/*
 * Turns what a check found into text: a finding as a diagnostic line or as a JSON object, and the
 * totals as one summary line. Each is built from left to right in a string of its own and returned
 * without a line end, which the caller adds. No state is kept between calls.
 */
#include "cli/finding_lines.h"

#include <string_view>

#include "cli/json_line.h"

namespace htmltitles::cli {
namespace {

void AppendPlace(std::string& line, const CheckedPage& page) {
  line += page.path;
  if (page.place.Known()) {
    line += ':';
    line += std::to_string(page.place.line);
    line += ':';
    line += std::to_string(page.place.column);
  }
}

// The title in double quotes, its first kMostShownTitle code points.
void AppendShownTitle(std::string& line, std::string_view title) {
  // cut is a byte offset, code_points the number of sequences begun before it. Bytes of the form
  // 10xxxxxx continue a sequence and are not counted, so a cut falls on a first byte, never inside
  // a character: in a title of 201 code points, the last one's first byte finds the count at 200
  // and ends the loop there.
  std::size_t code_points = 0;
  std::size_t cut = 0;
  while (cut < title.size()) {
    const bool starts = (static_cast<unsigned char>(title[cut]) & 0xC0) != 0x80;
    if (starts && code_points++ == kMostShownTitle) {
      break;
    }
    ++cut;
  }
  line += '"';
  line.append(title, 0, cut);
  // A title of exactly 200 code points leaves cut at its size and gets no ellipsis.
  if (cut < title.size()) {
    line += "\u2026";
  }
  line += '"';
}

std::string Plural(std::size_t count, std::string_view one, std::string_view more) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : more);
}

}  // namespace

std::string FindingLine(const Finding& finding) {
  std::string line;
  AppendPlace(line, finding.page);
  line += ": ";
  line += CheckRuleName(finding.rule);
  line += ": ";
  // Has to come before the title is dereferenced below.
  if (!finding.title) {
    line += "no title element";
    return line;
  }
  AppendShownTitle(line, *finding.title);
  switch (finding.rule) {
    case CheckRule::kDuplicate:
      // main.cpp asks for no listed others unless the output is JSON, so this line relies on
      // first_other and other_count, not on others.
      line += " also in " + Plural(finding.other_count, "other page", "other pages");
      line += ", first ";
      AppendPlace(line, finding.first_other);
      break;
    case CheckRule::kLong:
      line += " has " + Plural(finding.length, "character", "characters") + ", more than " +
              std::to_string(finding.limit);
      break;
    case CheckRule::kShort:
      line += " has " + Plural(finding.length, "character", "characters") + ", fewer than " +
              std::to_string(finding.limit);
      break;
    case CheckRule::kMissing:
    case CheckRule::kEmpty:
      break;
  }
  return line;
}

std::string FindingJson(const Finding& finding) {
  std::string line = "{";
  AppendJsonMember(line, "path", finding.page.path);
  const TitlePlace& place = finding.page.place;
  if (place.Known()) {
    line += ", \"line\": " + std::to_string(place.line) +
            ", \"column\": " + std::to_string(place.column);
  } else {
    line += ", \"line\": null, \"column\": null";
  }
  line += ", \"rule\": \"";
  line += CheckRuleName(finding.rule);
  line += "\", ";
  if (finding.title) {
    AppendJsonMember(line, "title", *finding.title);
  } else {
    line += "\"title\": null";
  }
  if (finding.rule == CheckRule::kDuplicate) {
    line += ", \"others\": [";
    for (std::size_t other = 0; other < finding.others.size(); ++other) {
      if (other != 0) {
        line += ", ";
      }
      // A path that is not UTF-8 has replacements here; its own finding gives its bytes.
      line += JsonString(finding.others[other]);
    }
    // Counts the pages left out of the list too: 250 here beside 100 paths shows that the list was
    // cut.
    line += "], \"other_count\": " + std::to_string(finding.other_count);
  }
  line += '}';
  return line;
}

std::string CheckSummaryLine(const CheckTotals& totals) {
  // The enumerator's value is the index, so by_rule needs a slot for each rule, in the enum's
  // order.
  const auto count = [&](CheckRule rule) {
    return std::to_string(totals.by_rule[static_cast<std::size_t>(rule)]);
  };
  return Plural(totals.pages, "page", "pages") + ", " +
         Plural(totals.Findings(), "finding", "findings") + " (" + count(CheckRule::kMissing) +
         " missing, " + count(CheckRule::kEmpty) + " empty, " + count(CheckRule::kDuplicate) +
         " duplicate, " + count(CheckRule::kLong) + " long, " + count(CheckRule::kShort) +
         " short)";
}

}  // namespace htmltitles::cli
