#include "cli/text_view.h"

#include <gtest/gtest.h>

#include <random>

#include "highlight/text_lines.h"

namespace ostrel::cli {
namespace {

std::vector<std::string> LinesOf(const TextView& view) {
  std::vector<std::string> lines;
  for (int i = 0; i < view.LineCount(); ++i) lines.emplace_back(view.Line(i));
  return lines;
}

// The view splits exactly as the line list does, and every line is followed by a 0 byte where it
// lies, which the scanners rely on when they read lines in place.
void ExpectSameSplit(const std::string& text) {
  TextView view(text);
  EXPECT_EQ(LinesOf(view), TextLines::SplitLines(text)) << testing::PrintToString(text);
  for (int i = 0; i < view.LineCount(); ++i) {
    const std::string_view line = view.Line(i);
    EXPECT_EQ(line.data()[line.size()], '\0') << "line " << i << " of " << testing::PrintToString(text);
  }
  // A view over bytes it may not change splits alike and leaves them as they were.
  const std::string before = text;
  const TextView readOnly(TextView::ReadOnly{}, text);
  EXPECT_FALSE(readOnly.ZeroTerminatedLines());
  EXPECT_EQ(LinesOf(readOnly), TextLines::SplitLines(text)) << testing::PrintToString(text);
  EXPECT_EQ(text, before);
}

TEST(TextView, SplitsLikeTheLineList) {
  for (const char* text : {"", "a", "a\n", "a\nb", "\n\n", "a\r\nb\r\n", "a\rb\r", "a\r\n\rb\n\r\nc", "\r", "x\r\r\n",
                           "tab\tline\n  \n"}) {
    ExpectSameSplit(text);
  }
  ExpectSameSplit(std::string("nul\0inside\nline", 16));
  ExpectSameSplit(std::string("\0\n\0", 3));
}

TEST(TextView, RandomTextsSplitLikeTheLineList) {
  std::mt19937 random(7);
  const char alphabet[] = {'a', ' ', '\n', '\r', '\0', 'z'};
  for (int t = 0; t < 300; ++t) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    ExpectSameSplit(text);
  }
  // Longer texts, searched sixteen bytes at a time: line feeds only, one CR somewhere, and CRs
  // and CRLFs anywhere (a CRLF across two blocks).
  const char lfOnly[] = {'a', ' ', '\n', '\0', 'z', 'q', 'w'};
  const char mixed[] = {'a', '\r', '\n', '\0', 'z', 'q', 'w', 'e'};
  for (int t = 0; t < 300; ++t) {
    std::string text(random() % 120, ' ');
    for (char& c : text) c = lfOnly[random() % sizeof lfOnly];
    ExpectSameSplit(text);
    if (!text.empty()) {
      text[random() % text.size()] = '\r';
      ExpectSameSplit(text);
    }
    for (char& c : text) c = mixed[random() % sizeof mixed];
    ExpectSameSplit(text);
  }
  for (size_t at = 12; at < 20; ++at) {
    std::string text(40, 'x');
    text.replace(at, 2, "\r\n");
    ExpectSameSplit(text);
  }
}

}  // namespace
}  // namespace ostrel::cli
