// Helpers shared by the highlighter tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "highlight/checks.h"
#include "highlight/highlighter.h"
#include "highlight/text_lines.h"
#include "highlight/token_walk.h"

namespace ostrel::test {

// What follows the given lines in a Scanned text. The last line of a text reports no fold levels,
// so a test that reads the levels of all its lines lets an empty one follow them.
enum class Then : std::uint8_t { Nothing, AnEmptyLine };

// A text scanned from scratch and kept attached, so that the queries that read it (fold levels and
// nodes, the state a line ends in) can be asked.
template <class H>
struct Scanned {
  Scanned(H& hl, std::vector<std::string> lines, Then then = Then::Nothing)
      : hl(hl), text(std::move(lines)), followers(then == Then::AnEmptyLine ? 1 : 0) {
    if (followers > 0) text.InsertLines(text.LineCount(), {""});
    hl.AttachToText(text);
    hl.SetCurrentText(&text);
    hl.ScanInvalidLines();
  }
  ~Scanned() { hl.DetachFromText(text); }
  Scanned(const Scanned&) = delete;
  Scanned& operator=(const Scanned&) = delete;

  // Fold highlighters: the end level of each line but the one added behind them.
  [[nodiscard]] std::vector<int> EndLevels() {
    std::vector<int> v;
    for (int i = 0; i + followers < text.LineCount(); ++i) v.push_back(hl.FoldEndLevel(i));
    return v;
  }
  // The state a walk through every token of `line` ends in.
  [[nodiscard]] auto StateAfter(int line) {
    hl.StartAtLine(line);
    while (!hl.AtLineEnd()) hl.NextToken();
    return hl.State();
  }

  H& hl;
  TextLines text;
  int followers;  // lines added behind the given ones
};

struct Tok {
  std::string kind;  // the kind's name, "-" for the rest behind a NUL byte
  std::string text;
  friend bool operator==(const Tok&, const Tok&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Tok& t) { return os << t.kind << "«" << t.text << "»"; }

// Scans `text` from scratch and returns the tokens of each line.
inline std::vector<std::vector<Tok>> ScanText(CustomHighlighter& hl, const std::vector<std::string>& lines) {
  Scanned s(hl, lines);
  std::vector<std::vector<Tok>> result;
  for (int i = 0; i < s.text.LineCount(); ++i) {
    auto& line = result.emplace_back();
    ForEachToken(hl, i, [&](const TokenInfo& t) {
      line.push_back({t.kind < 0 ? "-" : std::string(hl.TokenKindName(t.kind)), std::string(t.text)});
    });
  }
  return result;
}

inline std::vector<Tok> ScanLine(CustomHighlighter& hl, const std::string& line) { return ScanText(hl, {line})[0]; }

// Scans `lines` from scratch, then walks every line's tokens as painting does: "" when each line
// ends in the state the scan stored for it, else the first line that does not. A language whose
// state scan takes shortcuts must still end where its tokens end.
[[nodiscard]] inline std::string CheckStateScanAgreesWithWalk(CustomHighlighter& hl,
                                                              const std::vector<std::string>& lines) {
  Scanned s(hl, lines);
  return CheckWalkEndsInStoredStates(hl, s.text);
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
