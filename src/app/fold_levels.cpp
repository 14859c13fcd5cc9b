/*
 * Turns a highlighter's two depths per line into the number Scintilla stores. FoldLevelsFor
 * returns a wrapper that only refers to the highlighter, which must therefore outlive it;
 * ScintillaFoldLevel is plain arithmetic on the depths passed in.
 */
#include "app/fold_levels.h"

#include <algorithm>

#include "highlight/fold_highlighter.h"
#include "highlight/highlighter.h"

namespace ostrel {

namespace {

class ForwardedFoldLevels : public FoldLevels {
 public:
  explicit ForwardedFoldLevels(FoldLevels& target) : target_(target) {}
  int FoldEndLevel(int line) override { return target_.FoldEndLevel(line); }
  int FoldMinLevel(int line) override { return target_.FoldMinLevel(line); }

 private:
  FoldLevels& target_;
};

// The gutter's view of the fold base: every group together, fold levels (not nest levels).
class FoldBaseLevels : public FoldLevels {
 public:
  explicit FoldBaseLevels(CustomFoldHighlighter& highlighter) : highlighter_(highlighter) {}
  int FoldEndLevel(int line) override { return highlighter_.FoldEndLevel(line, FoldFilter{0, 0}); }
  int FoldMinLevel(int line) override { return highlighter_.FoldMinLevel(line, FoldFilter{0, 0}); }

 private:
  CustomFoldHighlighter& highlighter_;
};

}  // namespace

std::unique_ptr<FoldLevels> FoldLevelsFor(CustomHighlighter* highlighter) {
  // A highlighter's own FoldLevels wins over the fold base; a null pointer fails both casts and
  // yields null.
  if (auto* direct = dynamic_cast<FoldLevels*>(highlighter)) return std::make_unique<ForwardedFoldLevels>(*direct);
  if (auto* folding = dynamic_cast<CustomFoldHighlighter*>(highlighter))
    return std::make_unique<FoldBaseLevels>(*folding);
  return nullptr;
}

int ScintillaFoldLevel(int endBefore, int minLevel, int endLevel) {
  constexpr int kBase = 0x400, kHeader = 0x2000, kMaxDepth = 0xFFF - kBase;
  const bool opens = endLevel > minLevel;
  // Depths 1, 0, 0 (a closing line) give 0x401; depths 1, 0, 1 (closing and reopening) give
  // 0x2400.
  int depth = opens ? minLevel : endBefore;
  // The cap of 0xBFF keeps the sum within 0xFFF, clear of the header bit.
  depth = std::clamp(depth, 0, kMaxDepth);
  return (kBase + depth) | (opens ? kHeader : 0);
}

}  // namespace ostrel
