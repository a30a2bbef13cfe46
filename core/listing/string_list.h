// TStringList: an ordered, unsorted list of Text. Additions go to the end, duplicates and
// empty entries stay. An entry never moves once added, so that the names of a listing still
// going on can be read by other threads up to a count they were told.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/listing/append_only_list.h"
#include "core/text.h"

namespace htmltitles {

class TStringList {
 public:
  using const_iterator = AppendOnlyList<Text>::const_iterator;

  void Add(std::string_view item) { items_.emplace_back(item); }
  // Releases every entry.
  void Clear() noexcept { items_.clear(); }

  std::size_t Count() const noexcept { return items_.size(); }
  bool Empty() const noexcept { return items_.empty(); }
  const Text& operator[](std::size_t index) const { return items_[index]; }
  const_iterator begin() const noexcept { return items_.begin(); }
  const_iterator end() const noexcept { return items_.end(); }

 private:
  AppendOnlyList<Text> items_;
};

}  // namespace htmltitles
