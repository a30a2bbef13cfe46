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
#include <deque>
#include <functional>
#include <memory>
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

// A page as a finding names it; its path stays valid until the site's findings are given.
struct CheckedPage {
  std::string_view path;
  TitlePlace place;
};

struct Finding {
  CheckRule rule = CheckRule::kMissing;
  CheckedPage page;
  // Nothing for kMissing.
  std::optional<std::string_view> title;
  // kLong and kShort: the title's length in code points and the limit it breaks.
  std::size_t length = 0;
  std::size_t limit = 0;
  // kDuplicate: how many other pages of the site have the title, the first of them, and the
  // paths of the first CheckLimits::listed_others of them in page order.
  std::size_t other_count = 0;
  CheckedPage first_other;
  std::vector<std::string_view> others;
};

// The findings of every site so far, by rule, and the pages checked.
struct CheckTotals {
  std::uint64_t pages = 0;
  std::uint64_t by_rule[kCheckRules] = {};

  std::uint64_t Findings() const;
  CheckTotals& operator+=(const CheckTotals& other);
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
  static constexpr std::size_t kNoPage = SIZE_MAX;
  // The pages of one title, as a list through held_ in page order.
  struct TitleGroup {
    std::size_t first = kNoPage;
    std::size_t last = kNoPage;
    std::size_t count = 0;
  };
  struct HeldPage {
    enum class Kind : unsigned char { kMissing, kEmpty, kTitled };
    Kind kind = Kind::kTitled;
    CheckedPage page;
    // kTitled: the title and its group, and the group's next page.
    const std::string* title = nullptr;
    TitleGroup* group = nullptr;
    std::size_t next_in_group = kNoPage;
  };

  // The path's bytes, kept in blocks that never move, for the site's findings.
  std::string_view KeepPath(std::string_view path);
  void GiveFindings(std::size_t index, const std::function<void(const Finding&)>& found);

  CheckLimits limits_;
  std::deque<HeldPage> held_;
  std::unordered_map<std::string, TitleGroup> groups_;
  std::vector<std::unique_ptr<char[]>> path_blocks_;
  char* path_block_free_ = nullptr;
  std::size_t path_block_left_ = 0;
  CheckTotals totals_;
};

}  // namespace htmltitles
