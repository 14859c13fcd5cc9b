// A text held as a vector of lines: the command-line tool, the exporter's copies, the tests and
// the benchmarks scan it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/text_buffer.h"

namespace ostrel {

class TextLines : public TextBuffer {
public:
  TextLines() = default;
  explicit TextLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  // Splits at LF, CRLF or CR; the line ends are not kept and a final line end adds no line.
  [[nodiscard]] static std::vector<std::string> SplitLines(std::string_view text);

  [[nodiscard]] int LineCount() const override { return static_cast<int>(lines_.size()); }
  [[nodiscard]] std::string_view Line(int line) const override { return lines_[static_cast<size_t>(line)]; }
  [[nodiscard]] bool ZeroTerminatedLines() const override { return true; }
  [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }

  void ChangeLine(int line, std::string text);
  void InsertLines(int line, std::vector<std::string> lines);
  void DeleteLines(int line, int count);

  void HighlightChanged(int first, int count) override {
    if (OnHighlightChanged) OnHighlightChanged(first, count);
  }
  std::function<void(int first, int count)> OnHighlightChanged;

private:
  std::vector<std::string> lines_;
};

}  // namespace ostrel
