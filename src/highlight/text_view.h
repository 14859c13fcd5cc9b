// A read-only text over one buffer of bytes: the command-line tool scans its input in place.
// Every line end in the buffer is overwritten with a 0 byte, so each line is zero-terminated
// where it lies and no line is copied or allocated on its own.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "highlight/large_pages.h"
#include "highlight/text_buffer.h"

namespace ostrel {

class TextView : public TextBuffer {
 public:
  // Lines split as TextLines::SplitLines does: at LF, CRLF or CR, a final line end adds no line.
  explicit TextView(std::string_view bytes);
  // Takes over the first `size` bytes of `bytes`, which must hold at least one more byte behind
  // them (the view puts a 0 there): a file can be read straight into it without the buffer being
  // cleared first.
  TextView(LargeBytes bytes, std::size_t size);

  [[nodiscard]] int LineCount() const override { return static_cast<int>(lines_.size()); }
  [[nodiscard]] std::string_view Line(int line) const override {
    const Span& s = lines_[static_cast<size_t>(line)];
    return {bytes_.data() + s.start, s.length};
  }
  [[nodiscard]] bool ZeroTerminatedLines() const override { return true; }

 private:
  struct Span {
    std::size_t start;
    std::size_t length;
  };
  void Split();

  LargeBytes bytes_;
  std::size_t size_ = 0;
  std::vector<Span, LargePageAllocator<Span>> lines_;
};

}  // namespace ostrel
