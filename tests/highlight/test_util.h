// Helpers shared by the highlighter tests.
#pragma once

#include <string>
#include <vector>

#include "highlight/highlighter.h"
#include "highlight/text_lines.h"
#include "highlight/token_walk.h"

namespace ostrel::test {

struct Tok {
  std::string kind;  // the kind's name, "-" for the rest behind a NUL byte
  std::string text;
  friend bool operator==(const Tok&, const Tok&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Tok& t) { return os << t.kind << "«" << t.text << "»"; }

// Scans `text` from scratch and returns the tokens of each line.
inline std::vector<std::vector<Tok>> ScanText(CustomHighlighter& hl, const std::vector<std::string>& lines) {
  TextLines text(lines);
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  hl.ScanInvalidLines();
  std::vector<std::vector<Tok>> result;
  for (int i = 0; i < text.LineCount(); ++i) {
    auto& line = result.emplace_back();
    ForEachToken(hl, i, [&](const TokenInfo& t) {
      line.push_back({t.kind < 0 ? "-" : std::string(hl.TokenKindName(t.kind)), std::string(t.text)});
    });
  }
  hl.DetachFromText(text);
  return result;
}

inline std::vector<Tok> ScanLine(CustomHighlighter& hl, const std::string& line) { return ScanText(hl, {line})[0]; }

}  // namespace ostrel::test
