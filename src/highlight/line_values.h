// One value per line of a text, kept in step with inserted and deleted lines, where a line whose
// value was never set holds the default. Only the values up to the last line set are held in
// memory: a text attached just to be exported once (the command line's input) stores few or no
// line states, and so touches no memory for the lines it never stores anything for. Memory first
// touched is what a large file costs most on a virtual machine.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "highlight/large_pages.h"

namespace ostrel {

template <typename T>
class LineValues {
 public:
  [[nodiscard]] std::size_t Count() const { return count_; }
  // The value of `line` (any line, inside the text or not).
  [[nodiscard]] T Get(std::size_t line) const { return line < held_.size() ? held_[line] : T{}; }
  // The value of `line` as a reference, or null where it holds the default and is not in memory.
  [[nodiscard]] const T* Find(std::size_t line) const { return line < held_.size() ? &held_[line] : nullptr; }
  // The value of `line` to change; brings it into memory.
  T& At(std::size_t line) {
    if (line >= held_.size()) [[unlikely]]
      Hold(line);
    return held_[line];
  }
  // Sets `line`; a default value for a line not in memory leaves it out.
  void Set(std::size_t line, T value) {
    if (line >= held_.size() && value == T{}) return;
    At(line) = std::move(value);
  }

  // `count` lines holding the default come in before `line`.
  void Insert(std::size_t line, std::size_t count) {
    count_ += count;
    if (line >= held_.size()) return;
    if (held_.capacity() < held_.size() + count) {
      // Headroom, so that typing Enter in a huge file does not move the whole vector each time.
      held_.reserve(held_.size() + count + held_.size() / 8);
    }
    held_.insert(held_.begin() + static_cast<std::ptrdiff_t>(line), count, T{});
  }
  // The `count` lines from `line` go.
  void Erase(std::size_t line, std::size_t count) {
    count_ -= std::min(count, count_ - std::min(line, count_));
    if (line >= held_.size()) return;
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(line),
                held_.begin() + static_cast<std::ptrdiff_t>(std::min(line + count, held_.size())));
  }

 private:
  // Room for the whole text is taken at once (memory that is not touched yet costs nothing) and
  // values come into memory some lines at a time, so that a scan storing line after line neither
  // moves the vector nor grows it on every line.
  void Hold(std::size_t line) {
    constexpr std::size_t kStep = 1024;
    const std::size_t end = std::max(count_, line + 1);
    const std::size_t target = std::min(end, std::max(line + 1, held_.size() + kStep));
    if (held_.capacity() < target) held_.reserve(std::max(target, end + end / 8));
    held_.resize(target);
  }

  std::vector<T, LargePageAllocator<T>> held_;
  std::size_t count_ = 0;  // lines of the text, held or not
};

}  // namespace ostrel
