#include "app/fold_levels.h"

#include <algorithm>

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

}  // namespace

std::unique_ptr<FoldLevels> FoldLevelsFor(CustomHighlighter* highlighter) {
  if (auto* direct = dynamic_cast<FoldLevels*>(highlighter)) return std::make_unique<ForwardedFoldLevels>(*direct);
  // The fold base (CustomFoldHighlighter) is adapted here once it is part of the core.
  return nullptr;
}

int ScintillaFoldLevel(int endBefore, int minLevel, int endLevel) {
  constexpr int kBase = 0x400, kHeader = 0x2000, kMaxDepth = 0xFFF - kBase;
  const bool opens = endLevel > minLevel;
  int depth = opens ? minLevel : endBefore;
  depth = std::clamp(depth, 0, kMaxDepth);
  return (kBase + depth) | (opens ? kHeader : 0);
}

}  // namespace ostrel
