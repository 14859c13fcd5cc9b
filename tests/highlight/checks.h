// Highlighter checks shared by the property tests and the fuzz targets (no test framework here,
// so the fuzzers can link them): each returns "" when the property holds, else what broke.
#pragma once

#include <string>
#include <string_view>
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

struct CoverageOptions {
  // The scanner reads on past a NUL byte, which is then part of the line (PHP).
  bool nulInsideLine = false;
  // A token may be empty where two others meet (PHP: the piece of a string between two embedded
  // variables); two empty tokens in a row still mean a scanner that does not advance.
  bool emptyTokens = false;
  // Two empty tokens may follow each other (XML family: an empty element name before an empty
  // attribute name, HTML: the `&` inside a tag before the empty text ahead of an entity); three
  // in a row still mean a scanner that does not advance.
  bool emptyTokenPairs = false;
};

// The shape of the token stream of a language, by its registry name.
[[nodiscard]] CoverageOptions CoverageOptionsFor(std::string_view language);

// Tokens of one line of the current text cover it exactly, in order, inside the line, with
// TokenText equal to the span, and WalkLine hands out the same tokens.
[[nodiscard]] std::string CheckLineCoverage(CustomHighlighter& hl, int line, const CoverageOptions& options = {});

// Walking every token of each line (as painting does) ends the line in the state the scan stored
// for it. Catches a scanner whose fast path while skipping to the line end differs from its tokens.
[[nodiscard]] std::string CheckWalkEndsInStoredStates(CustomHighlighter& hl, TextBuffer& text);

// Fold highlighters: no line's end or minimum fold level is negative, in any group.
[[nodiscard]] std::string CheckFoldLevelsNotNegative(CustomHighlighter& hl, TextBuffer& text);

// Fold highlighters: on every line whose levels the editor reads (all but the last), the fold
// nodes of each group step from the previous line's end level to this line's end level, each
// node starting where the one before ended, and the lowest level they pass is the line's
// minimum; fold levels, and nest levels where the highlighter answers them. The fold end search
// and the gutter read the two sides, so a node that disagrees with the levels folds the wrong
// lines.
[[nodiscard]] std::string CheckNodeListsMatchLevels(CustomHighlighter& hl, TextBuffer& text);

// After edits and a re-scan of `edited`, its stored states and tokens equal a fresh full scan of
// the same lines. Leaves `edited` as the current text.
[[nodiscard]] std::string CheckSameAsFreshScan(CustomHighlighter& hl, TextLines& edited);

}  // namespace ostrel::test
