// The checks of a site before it is published, for each page in the order the run shows it:
// no title element, a title with nothing in it, a title that another page of the same site
// has too, a title longer or shorter than the limits. A site is what one operand gives.
// Duplicates are judged once the site is over, so the findings of a site come out then, in
// page order. The check holds each distinct title with its first page, which a later page
// may make a duplicate, and the pages that are findings: its memory grows with the site's
// distinct titles and its findings, not with its pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text.h"
#include "core/title/title_place.h"

namespace htmltitles {

// In the order a page's findings are given.
enum class CheckRule : unsigned char { kMissing, kEmpty, kDuplicate, kLong, kShort };
inline constexpr std::size_t kCheckRules = 5;

// The rule's name as findings give it: "missing", "empty", "duplicate", "long", "short".
std::string_view CheckRuleName(CheckRule rule);

struct CheckLimits {
  // A title of more code points than most_length is long, one of fewer than least_length is
  // short; no limit where not given. An empty title is empty, neither short nor a duplicate.
  std::optional<std::size_t> most_length{};
  std::optional<std::size_t> least_length{};
  // How many of a duplicate's other pages a finding lists, the first in page order.
  std::size_t listed_others = 0;
};

struct CheckedPage {
  std::string path;
  TitlePlace place;
};

struct Finding {
  CheckRule rule = CheckRule::kMissing;
  const CheckedPage* page = nullptr;
  // Nothing for kMissing.
  std::optional<std::string_view> title;
  // kLong and kShort: the title's length in code points and the limit it breaks.
  std::size_t length = 0;
  std::size_t limit = 0;
  // kDuplicate: how many other pages of the site have the title, the first of them, and the
  // first CheckLimits::listed_others of them in page order.
  std::size_t other_count = 0;
  const CheckedPage* first_other = nullptr;
  std::vector<const CheckedPage*> others;
};

// The findings of every site so far, by rule, and the pages checked.
struct CheckTotals {
  std::uint64_t pages = 0;
  std::uint64_t by_rule[kCheckRules] = {};

  std::uint64_t Findings() const;
};

class SiteCheck {
 public:
  explicit SiteCheck(CheckLimits limits);

  // The site's next page: its title as a browser shows it, or nothing without a title
  // element, and where the title begins.
  void AddPage(std::string_view path, const std::optional<Text>& title, TitlePlace place);
  // The site is over: each of its findings in page order to found, and the next page starts a
  // new site.
  void EndSite(const std::function<void(const Finding&)>& found);
  bool SiteHasPages() const { return !held_.empty(); }

  const CheckTotals& Totals() const { return totals_; }

 private:
  struct TitleGroup {
    // Indices into held_, in page order; the first is the title's first page.
    std::vector<std::size_t> pages;
  };
  struct HeldPage {
    CheckedPage page;
    // Where the page has a title that is not empty: its group, whose key is the title.
    const std::string* title = nullptr;
    TitleGroup* group = nullptr;
    bool missing = false;
  };

  CheckLimits limits_;
  std::vector<HeldPage> held_;
  std::unordered_map<std::string, TitleGroup> groups_;
  CheckTotals totals_;
};

// The number of code points of valid UTF-8 text.
std::size_t CodePointCount(std::string_view text);

}  // namespace htmltitles
