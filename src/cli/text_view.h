// A read-only text over one buffer of bytes: the command-line tool scans its input in place.
// Every line end in the buffer is overwritten with a 0 byte, so each line is zero-terminated
// where it lies and no line is copied or allocated on its own.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "highlight/large_pages.h"
#include "highlight/text_buffer.h"

namespace ostrel::cli {

class TextView : public TextBuffer {
 public:
  // Lines split as TextLines::SplitLines does: at LF, CRLF or CR, a final line end adds no line.
  explicit TextView(std::string_view bytes);
  // Takes over the first `size` bytes of `bytes`, which must hold at least one more byte behind
  // them (the view puts a 0 there): a file can be read straight into it without the buffer being
  // cleared first.
  TextView(LargeBytes bytes, std::size_t size);
  // A view over bytes it must not change (a file mapped read-only, which the caller keeps mapped
  // while the view lives): lines are not zero-terminated, and nothing is read past `bytes`.
  struct ReadOnly {};
  TextView(ReadOnly, std::string_view bytes);

  [[nodiscard]] int LineCount() const override { return static_cast<int>(ends_.size()); }
  [[nodiscard]] std::string_view Line(int line) const override {
    const auto i = static_cast<size_t>(line);
    const std::size_t start = i == 0 ? 0 : ends_[i - 1] >> 1;
    const std::size_t end = (ends_[i] >> 1) - 1 - (ends_[i] & 1);
    return {base_ + start, end - start};
  }
  [[nodiscard]] bool ZeroTerminatedLines() const override { return zeroTerminated_; }
  // Where line `line` starts in the text: the bytes of the lines before it with their line ends.
  [[nodiscard]] std::size_t LineOffset(int line) const {
    return line <= 0 ? 0 : ends_[static_cast<size_t>(line - 1)] >> 1;
  }

 private:
  void Split();

  LargeBytes bytes_;
  const char* base_ = nullptr;  // the text: bytes_ or the caller's read-only bytes
  std::size_t size_ = 0;
  bool zeroTerminated_ = true;
  // Per line, eight bytes: the offset just past its line end (the final line without one ends at
  // the 0 byte behind the text) shifted left by one, and in the low bit whether that end is CRLF.
  std::vector<std::size_t, LargePageAllocator<std::size_t>> ends_;
};

}  // namespace ostrel::cli
