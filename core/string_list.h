// TStringList: an ordered, unsorted list of Text. Additions go to the end, duplicates and
// empty entries stay. The update state is a counter that callers raise while they make
// many changes; the list itself sends no notifications, so the counter is only observed.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "text.h"

namespace htmltitles {

class TStringList {
 public:
  using const_iterator = std::vector<Text>::const_iterator;

  void Add(std::string_view item) { items_.emplace_back(item); }
  // Releases every entry; the list keeps its capacity for the next fill.
  void Clear() noexcept { items_.clear(); }

  std::size_t Count() const noexcept { return items_.size(); }
  bool Empty() const noexcept { return items_.empty(); }
  const Text& operator[](std::size_t index) const { return items_[index]; }
  const_iterator begin() const noexcept { return items_.begin(); }
  const_iterator end() const noexcept { return items_.end(); }

  void BeginUpdate() noexcept { ++update_count_; }
  void EndUpdate() noexcept { --update_count_; }
  int UpdateCount() const noexcept { return update_count_; }

  // Holds the list in its update state for the lifetime of the guard.
  class UpdateGuard {
   public:
    explicit UpdateGuard(TStringList& list) noexcept : list_(list) { list_.BeginUpdate(); }
    ~UpdateGuard() { list_.EndUpdate(); }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

   private:
    TStringList& list_;
  };

 private:
  std::vector<Text> items_;
  int update_count_ = 0;
};

}  // namespace htmltitles
