#include "core/check/site_check.h"

#include <numeric>

namespace htmltitles {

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
  return std::accumulate(std::begin(by_rule), std::end(by_rule), std::uint64_t{0});
}

std::size_t CodePointCount(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) {
    count += static_cast<std::size_t>((static_cast<unsigned char>(byte) & 0xC0) != 0x80);
  }
  return count;
}

SiteCheck::SiteCheck(CheckLimits limits) : limits_(limits) {}

void SiteCheck::AddPage(std::string_view path, const std::optional<Text>& title, TitlePlace place) {
  ++totals_.pages;
  HeldPage held{.page = {.path = std::string(path), .place = place}, .missing = !title};
  if (title && !title->empty()) {
    const auto group = groups_.try_emplace(*title).first;
    group->second.pages.push_back(held_.size());
    held.title = &group->first;
    held.group = &group->second;
  }
  held_.push_back(std::move(held));
}

void SiteCheck::EndSite(const std::function<void(const Finding&)>& found) {
  const auto give = [&](Finding& finding) {
    ++totals_.by_rule[static_cast<std::size_t>(finding.rule)];
    found(finding);
  };
  for (std::size_t index = 0; index < held_.size(); ++index) {
    const HeldPage& held = held_[index];
    Finding finding;
    finding.page = &held.page;
    if (held.missing) {
      finding.rule = CheckRule::kMissing;
      give(finding);
      continue;
    }
    if (held.title == nullptr) {
      finding.rule = CheckRule::kEmpty;
      finding.title = std::string_view();
      give(finding);
      continue;
    }
    finding.title = *held.title;
    const std::vector<std::size_t>& group = held.group->pages;
    if (group.size() > 1) {
      Finding duplicate = finding;
      duplicate.rule = CheckRule::kDuplicate;
      duplicate.other_count = group.size() - 1;
      duplicate.first_other = &held_[group[group[0] == index ? 1 : 0]].page;
      for (std::size_t member = 0;
           member < group.size() && duplicate.others.size() < limits_.listed_others; ++member) {
        if (group[member] != index) {
          duplicate.others.push_back(&held_[group[member]].page);
        }
      }
      give(duplicate);
    }
    if (!limits_.most_length && !limits_.least_length) {
      continue;
    }
    const std::size_t length = CodePointCount(*held.title);
    finding.length = length;
    if (limits_.most_length && length > *limits_.most_length) {
      finding.rule = CheckRule::kLong;
      finding.limit = *limits_.most_length;
      give(finding);
    }
    if (limits_.least_length && length < *limits_.least_length) {
      finding.rule = CheckRule::kShort;
      finding.limit = *limits_.least_length;
      give(finding);
    }
  }
  held_.clear();
  groups_.clear();
}

}  // namespace htmltitles
