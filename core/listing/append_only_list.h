// A list that only grows at its end and never moves what it holds: entry i stays where it
// was put for as long as the list lives. So one thread may add entries while others read
// those below a count it has told them (with release order) without a lock; nothing else
// of the list may be used by the readers meanwhile.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

namespace htmltitles {

template <typename T>
class AppendOnlyList {
 public:
  AppendOnlyList() = default;
  AppendOnlyList(AppendOnlyList&& other) noexcept { *this = std::move(other); }
  AppendOnlyList& operator=(AppendOnlyList&& other) noexcept {
    segments_ = std::move(other.segments_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  template <typename... Args>
  T& emplace_back(Args&&... args) {
    const std::size_t segment = SegmentOf(size_);
    if (!segments_[segment]) {
      segments_[segment] = std::make_unique<T[]>(SegmentSize(segment));
    }
    T& added = segments_[segment][size_ - SegmentStart(segment)];
    added = T(std::forward<Args>(args)...);
    ++size_;
    return added;
  }
  void push_back(T value) { emplace_back(std::move(value)); }

  // Releases every entry.
  void clear() noexcept {
    for (auto& segment : segments_) {
      segment.reset();
    }
    size_ = 0;
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  const T& operator[](std::size_t index) const {
    const std::size_t segment = SegmentOf(index);
    return segments_[segment][index - SegmentStart(segment)];
  }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    const_iterator(const AppendOnlyList* list, std::size_t index) : list_(list), index_(index) {}
    reference operator*() const { return (*list_)[index_]; }
    pointer operator->() const { return &(*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const AppendOnlyList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  const_iterator begin() const noexcept { return {this, 0}; }
  const_iterator end() const noexcept { return {this, size_}; }

 private:
  // Segment 0 holds the first kFirst entries and segment s > 0 the next kFirst << (s - 1):
  // each doubles what the list holds, as a vector's growth does, without moving anything.
  static constexpr std::size_t kFirstBits = 6;
  static constexpr std::size_t kFirst = std::size_t{1} << kFirstBits;
  static constexpr std::size_t kSegments = 64 - kFirstBits + 1;

  static std::size_t SegmentOf(std::size_t index) {
    return static_cast<std::size_t>(std::bit_width(index >> kFirstBits));
  }
  static std::size_t SegmentStart(std::size_t segment) {
    return segment == 0 ? 0 : kFirst << (segment - 1);
  }
  static std::size_t SegmentSize(std::size_t segment) {
    return segment == 0 ? kFirst : kFirst << (segment - 1);
  }

  std::array<std::unique_ptr<T[]>, kSegments> segments_;
  std::size_t size_ = 0;
};

}  // namespace htmltitles
