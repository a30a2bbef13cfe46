/*
 * Runs pages through a SiteCheck and compares what it reports at the end of a site. EndSite copies
 * each finding it is handed into a Seen, so the expectations can run after the callback has
 * returned. AddPage collects pages until EndSite closes the site, and the same SiteCheck then
 * takes the next one while its totals run on.
 */
#include "core/check/site_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace htmltitles {
namespace {

struct Seen {
  CheckRule rule;
  std::string path;
  std::size_t other_count;
  std::string first_other;
  std::size_t listed;
};

std::vector<Seen> EndSite(SiteCheck& check) {
  std::vector<Seen> seen;
  check.EndSite([&](const Finding& finding) {
    seen.push_back({finding.rule, std::string(finding.page.path), finding.other_count,
                    std::string(finding.first_other.path), finding.others.size()});
  });
  return seen;
}

TEST(SiteCheck, ADuplicateNamesTheFirstOtherPageAndListsAFewOthers) {
  SiteCheck check({.listed_others = 100});
  for (int page = 0; page < 150; ++page) {
    check.AddPage("p" + std::to_string(page), Text("Home"), {1, 1});
  }
  const std::vector<Seen> seen = EndSite(check);
  ASSERT_EQ(seen.size(), 150u);
  for (std::size_t page = 0; page < seen.size(); ++page) {
    EXPECT_EQ(seen[page].path, "p" + std::to_string(page));
    EXPECT_EQ(seen[page].rule, CheckRule::kDuplicate);
    EXPECT_EQ(seen[page].other_count, 149u);
    // No page names itself, so p0 names p1 and the others name p0.
    EXPECT_EQ(seen[page].first_other, page == 0 ? "p1" : "p0");
    EXPECT_EQ(seen[page].listed, 100u);
  }
}

TEST(SiteCheck, EachSiteIsJudgedOnItsOwnAndTheTotalsAddUp) {
  SiteCheck check({.most_length = 3});
  check.AddPage("a/1", Text("Home"), {1, 1});
  check.AddPage("a/2", std::nullopt, {});
  EXPECT_EQ(EndSite(check).size(), 2u) << "long and missing";
  // The first site is closed, so this "Home" does not duplicate a/1; only its length of 4 against
  // 3 counts.
  check.AddPage("b/1", Text("Home"), {1, 1});
  check.AddPage("b/2", Text("Hi"), {1, 1});
  const std::vector<Seen> seen = EndSite(check);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rule, CheckRule::kLong);
  EXPECT_EQ(check.Totals().pages, 4u);
  EXPECT_EQ(check.Totals().Findings(), 3u);
  EXPECT_EQ(check.Totals().by_rule[static_cast<int>(CheckRule::kLong)], 2u);
}

}  // namespace
}  // namespace htmltitles
