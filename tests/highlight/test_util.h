// Helpers shared by the highlighter tests.
#pragma once

#include <random>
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

// Scans `lines` from scratch, then walks every line's tokens as a painter does and returns the
// first line whose end state differs from the one the scan stored (-1: none). A language that
// takes shortcuts while SkippingToLineEnd must still end where its tokens end.
inline int FirstLineWherePaintingDiffers(CustomHighlighter& hl, const std::vector<std::string>& lines) {
  TextLines text(lines);
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  hl.ScanInvalidLines();
  int found = -1;
  for (int i = 0; i < text.LineCount() && found < 0; ++i) {
    hl.StartAtLine(i);
    while (!hl.AtLineEnd()) hl.NextToken();
    if (hl.SaveLineState() != hl.CurrentRanges()->Slot(i)) found = i;
  }
  hl.DetachFromText(text);
  return found;
}

// Lines made of random pieces of `fragments` and random bytes, NUL bytes included.
inline std::vector<std::string> RandomLines(const std::vector<std::string>& fragments, std::uint32_t seed, int count) {
  std::mt19937 rng(seed);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::string line;
    for (int parts = static_cast<int>(rng() % 7); parts > 0; --parts) {
      if (!fragments.empty() && rng() % 6 != 0) {
        line += fragments[rng() % fragments.size()];
      } else {
        line += static_cast<char>(rng() % 256);
      }
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace ostrel::test
