// Highlighter checks shared by the property tests and the fuzz targets (no test framework here,
// so the fuzzers can link them): each returns "" when the property holds, else what broke.
#pragma once

#include <string>
#include <vector>

#include "highlight/highlighter.h"
#include "highlight/text_lines.h"

namespace ostrel::test {

struct TokenRecord {
  int start;
  int kind;
  std::string text;
  const void* attribute;
  friend bool operator==(const TokenRecord&, const TokenRecord&) = default;
};

// Tokens of every line of `text`, which must be the highlighter's current text.
[[nodiscard]] std::vector<std::vector<TokenRecord>> AllTokens(CustomHighlighter& hl, TextBuffer& text);
// The states the highlighter stored for `text`.
[[nodiscard]] std::vector<LineState> StoredStates(CustomHighlighter& hl, TextBuffer& text);

// Tokens of one line of the current text cover it exactly, in order, inside the line, with
// TokenText equal to the span.
[[nodiscard]] std::string CheckLineCoverage(CustomHighlighter& hl, int line);

// After edits and a re-scan of `edited`, its stored states and tokens equal a fresh full scan of
// the same lines. Leaves `edited` as the current text.
[[nodiscard]] std::string CheckSameAsFreshScan(CustomHighlighter& hl, TextLines& edited);

}  // namespace ostrel::test
