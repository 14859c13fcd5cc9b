// Walking the tokens of one line as every consumer (window, exporter, command line) needs it.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "highlight/highlighter.h"

namespace ostrel {

struct TokenInfo {
  std::string_view text;
  int start = 0;                               // 0-based byte column
  int kind = -1;                               // -1: the rest of a line behind a NUL byte
  HighlighterAttributes* attribute = nullptr;  // may be null
};

// Calls f(TokenInfo) for each token of the line the highlighter has just started (StartAtLine,
// or ScanPendingTextWalking). A scanner sees a NUL byte as the end of its line; whatever follows
// it is handed on as one more token without kind or attribute, so that no byte of the line is
// lost.
//
// A walk that has no use for the token kinds (an export) says so with TokenFields::NoKind; every
// kind is then -1.
enum class TokenFields : std::uint8_t { All, NoKind };

template <TokenFields kFields = TokenFields::All, typename F>
void ForEachTokenOfStartedLine(CustomHighlighter& hl, F&& f) {
  const std::string_view text = hl.LineText();
  int end = 0;
  while (!hl.AtLineEnd()) {
    std::string_view span = hl.TokenSpan();
    TokenInfo t{span, hl.TokenStart(), kFields == TokenFields::All ? hl.TokenKind() : -1, hl.TokenAttribute()};
    end = t.start + static_cast<int>(span.size());
    f(t);
    hl.NextToken();
  }
  if (static_cast<size_t>(end) < text.size()) f(TokenInfo{text.substr(static_cast<size_t>(end)), end, -1, nullptr});
}

// The same for line `line` of the highlighter's current text.
template <typename F>
void ForEachToken(CustomHighlighter& hl, int line, F&& f) {
  hl.StartAtLine(line);
  ForEachTokenOfStartedLine(hl, std::forward<F>(f));
}

}  // namespace ostrel
