/*
 * Gathers one site's pages and turns them into findings once the site is over. AddPage stores each
 * page and links those with equal titles into a list by index. EndSite then walks the pages in the
 * order added, and GiveFindings judges each one against its finished list and the limits. Only the
 * totals and limits outlast EndSite.
 */
#include "core/check/site_check.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/decode/text_decoding.h"

namespace htmltitles {
namespace {

// Paths are kept in blocks of this many bytes; a longer one has a block of its own.
constexpr std::size_t kPathBlock = 64 * 1024;

}  // namespace

std::string_view CheckRuleName(CheckRule rule) {
  switch (rule) {
    case CheckRule::kMissing:
      return "missing";
    case CheckRule::kEmpty:
      return "empty";
    case CheckRule::kDuplicate:
      return "duplicate";
    case CheckRule::kLong:
      return "long";
    case CheckRule::kShort:
      break;
  }
  return "short";
}

std::uint64_t CheckTotals::Findings() const {
  // The 64-bit start value sets the type of the sum; a plain 0 would add up in int.
  return std::accumulate(std::begin(by_rule), std::end(by_rule), std::uint64_t{0});
}

CheckTotals& CheckTotals::operator+=(const CheckTotals& other) {
  pages += other.pages;
  for (std::size_t rule = 0; rule < kCheckRules; ++rule) {
    by_rule[rule] += other.by_rule[rule];
  }
  return *this;
}

SiteCheck::SiteCheck(CheckLimits limits) : limits_(limits) {}

std::string_view SiteCheck::KeepPath(std::string_view path) {
  // A path that does not fit leaves the rest of the block unused: with 10 bytes left, one of 30
  // opens a new block and leaves 65506.
  if (path.size() > path_block_left_) {
    const std::size_t size = std::max(kPathBlock, path.size());
    path_blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    path_block_free_ = path_blocks_.back().get();
    path_block_left_ = size;
  }
  char* const at = path_block_free_;
  std::memcpy(at, path.data(), path.size());
  path_block_free_ += path.size();
  path_block_left_ -= path.size();
  return {at, path.size()};
}

void SiteCheck::AddPage(std::string_view path, const std::optional<Text>& title, TitlePlace place) {
  ++totals_.pages;
  HeldPage& held = held_.emplace_back();
  held.page = {.path = KeepPath(path), .place = place};
  if (!title) {
    held.kind = HeldPage::Kind::kMissing;
    return;
  }
  if (title->empty()) {
    held.kind = HeldPage::Kind::kEmpty;
    return;
  }
  // Rehashing does not move the map's elements, so the pointers kept below hold until groups_ is
  // cleared.
  auto& [kept_title, group] = *groups_.try_emplace(*title).first;
  const std::size_t index = held_.size() - 1;
  if (group.count++ == 0) {
    group.first = index;
  } else {
    // Pages 0, 2 and 5 with one title link as 0 to 2 to 5, and 5 keeps kNoPage as the end.
    held_[group.last].next_in_group = index;
  }
  group.last = index;
  held.title = &kept_title;
  held.group = &group;
}

void SiteCheck::GiveFindings(std::size_t index, const std::function<void(const Finding&)>& found) {
  const HeldPage& held = held_[index];
  // One Finding serves all of the page's rules, so found must copy what it wants to keep.
  Finding finding;
  finding.page = held.page;
  const auto give = [&](CheckRule rule) {
    finding.rule = rule;
    ++totals_.by_rule[static_cast<std::size_t>(rule)];
    found(finding);
  };
  switch (held.kind) {
    case HeldPage::Kind::kMissing:
      give(CheckRule::kMissing);
      return;
    case HeldPage::Kind::kEmpty:
      finding.title = std::string_view();
      give(CheckRule::kEmpty);
      return;
    case HeldPage::Kind::kTitled:
      break;
  }
  finding.title = *held.title;
  const TitleGroup& group = *held.group;
  if (group.count > 1) {
    finding.other_count = group.count - 1;
    finding.first_other =
        held_[group.first == index ? held_[group.first].next_in_group : group.first].page;
    // The page itself is skipped without using up a place: with two listed, page 2 of 0, 2, 5 and
    // 7 lists 0 and 5.
    for (std::size_t other = group.first;
         other != kNoPage && finding.others.size() < limits_.listed_others;
         other = held_[other].next_in_group) {
      if (other != index) {
        finding.others.push_back(held_[other].page.path);
      }
    }
    give(CheckRule::kDuplicate);
    finding.others.clear();
  }
  if (!limits_.most_length && !limits_.least_length) {
    return;
  }
  finding.length = CodePointCount(*held.title);
  // A length equal to a limit breaks neither rule.
  if (limits_.most_length && finding.length > *limits_.most_length) {
    finding.limit = *limits_.most_length;
    give(CheckRule::kLong);
  }
  if (limits_.least_length && finding.length < *limits_.least_length) {
    finding.limit = *limits_.least_length;
    give(CheckRule::kShort);
  }
}

void SiteCheck::EndSite(const std::function<void(const Finding&)>& found) {
  for (std::size_t index = 0; index < held_.size(); ++index) {
    GiveFindings(index, found);
  }
  held_.clear();
  groups_.clear();
  path_blocks_.clear();
  // The blocks are freed, so the next path must find no room left and open a new one.
  path_block_free_ = nullptr;
  path_block_left_ = 0;
}

}  // namespace htmltitles
