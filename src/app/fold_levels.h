// The fold questions the editor control asks of a folding highlighter. The control needs only the
// two depths per line; everything else (which lines a fold hides) follows from them.
#pragma once

#include <memory>

namespace ostrel {

class CustomHighlighter;

class FoldLevels {
 public:
  virtual ~FoldLevels() = default;
  // Fold depth at the end of `line`; 0 for lines outside the text and for the last line.
  [[nodiscard]] virtual int FoldEndLevel(int line) = 0;
  // Smallest fold depth reached inside `line`.
  [[nodiscard]] virtual int FoldMinLevel(int line) = 0;
};

// The fold queries of `highlighter`, or null when it does not fold. A highlighter may implement
// FoldLevels itself; the fold base gets an adapter here that asks its queries for all groups with
// fold levels (group 0, flags 0), as the gutter does.
[[nodiscard]] std::unique_ptr<FoldLevels> FoldLevelsFor(CustomHighlighter* highlighter);

// Scintilla's encoding of one line's fold level (base 0x400, header flag 0x2000), chosen so that
// collapsing a header hides exactly the lines up to the fold's last line: a line that only closes
// stays inside the fold above it, and a line that closes and opens again («end else begin») heads
// a fold of its own.
[[nodiscard]] int ScintillaFoldLevel(int endBefore, int minLevel, int endLevel);

}  // namespace ostrel
