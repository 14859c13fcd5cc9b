/*
 * Splits raw text into lines and edits the line vector; each edit changes the vector first and
 * notifies second, so a storage hook that asks for the line count gets the new one.
 */
#include "highlight/text_lines.h"

namespace ostrel {

std::vector<std::string> TextLines::SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  // Counting first spares the vector its regrowth moves on multi-megabyte texts.
  size_t breaks = 0;
  // A CRLF counts twice, which makes the reservation an upper bound: "a\r\nb" reserves 3 and
  // yields 2 lines.
  for (char c : text) breaks += c == '\n' || c == '\r';
  lines.reserve(breaks + 1);
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\n' && c != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CRLF, which would otherwise end an extra empty line.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void TextLines::ChangeLine(int line, std::string text) {
  lines_[static_cast<size_t>(line)] = std::move(text);
  NotifyLineChanged(line);
}

void TextLines::InsertLines(int line, std::vector<std::string> lines) {
  int count = static_cast<int>(lines.size());
  lines_.insert(lines_.begin() + line, std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
  NotifyLinesInserted(line, count);
}

void TextLines::DeleteLines(int line, int count) {
  // The range must lie inside the text, since erase does not check it.
  lines_.erase(lines_.begin() + line, lines_.begin() + line + count);
  NotifyLinesDeleted(line, count);
}

}  // namespace ostrel
