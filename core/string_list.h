// TStringList: an ordered, unsorted list of Text. Additions go to the end, duplicates and
// empty entries stay.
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

 private:
  std::vector<Text> items_;
};

}  // namespace htmltitles
