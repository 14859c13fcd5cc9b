// The Pascal block operations: opening and closing blocks on the fold block stack (and the
// conditional-directive and region counters beside it), with the fold nodes they make while a line's
// nodes are collected.
#include "highlight/lang/pas.h"

#include <algorithm>
#include <limits>

#include "highlight/lang/pas_internal.h"

namespace ostrel {

using namespace pasflag;
using namespace pas_internal;

namespace {

// Folds variants of a block into one type for the node's CompatibleType field: BlkAnsiComment and
// BlkBraceComment both give BlkNestedComment, so the two count as one kind there while BlockType
// still tells them apart. A type without a case stands for itself.
constexpr int CompatibleType(int type) {
  switch (type) {
    case BlkRoutineBegin: return BlkBegin;
    case BlkLocalSection: return BlkSection;
    case BlkAnsiComment:
    case BlkBraceComment: return BlkNestedComment;
    default: return type;
  }
}

}  // namespace

// --- block operations

void PasHighlighter::InitPasNode(FoldNodeInfo& node, bool isClose, int type, FoldActions actions, bool folds) {
  // Outline actions belong to opening nodes only; a closing node gets none of them here, whatever
  // its type.
  if (!isClose) {
    if (In(kStatementBlocks, type)) actions.Include(FaStatementOutline);
    if (type == BlkClassSection || type == BlkExcept) actions.Include(FaSectionOutline);
    if (type == BlkRoutine) actions.Include(FaStatementOutline).Include(FaRoutineOutline);
  }
  actions.Include(FaMultiLine);
  node.Line = LineIndex();
  node.StartColumn = Run;
  node.EndColumn = Run + wordLength_;
  node.BlockType = type;
  node.CompatibleType = CompatibleType(type);
  node.Actions = actions;
  // The depths are read as they stand now, so callers must build the node before they push or pop
  // the block or move a counter. Otherwise the Before levels would already hold the After values.
  const PasHighlighterRange& r = Range();
  bool pairs = false;
  if (type == BlkIfDef || type == BlkRegion) {
    const int depth = type == BlkIfDef ? counters_.IfDefDepth : counters_.RegionDepth;
    const int min = type == BlkIfDef ? counters_.IfDefMin : counters_.RegionMin;
    node.Group = type == BlkIfDef ? 3 : 2;
    node.FoldLevelBefore = folds ? depth : 0;
    node.NestLevelBefore = depth;
    // A minimum below the present level means that level was entered again after the minimum was
    // recorded, so this close has an opening node to pair with. With minimum 1 and depth 2 it
    // pairs; with minimum 2 and depth 2 the block was open before that, and it does not.
    pairs = min < node.FoldLevelBefore;
  } else {
    node.Group = 1;
    if (folds) {
      node.FoldLevelBefore = r.FoldDepth;
      node.NestLevelBefore = r.NestDepth;
      pairs = r.FoldMinDepth < node.FoldLevelBefore;
    } else {
      // A block that does not fold carries the nest depth in both level fields.
      // EndPascalBlockLastLine relies on this when it shifts nodes that are already collected.
      node.FoldLevelBefore = node.NestLevelBefore = r.NestDepth;
      pairs = r.NestMinDepth < node.NestLevelBefore;
    }
  }
  const int delta = isClose ? -1 : 1;
  node.NestLevelAfter = node.NestLevelBefore + delta;
  // The nest level moves with every node, the fold level only with FaFold. Opening at fold 2 and
  // nest 3 gives 3 and 4 with FaFold, but 2 and 4 without it.
  node.FoldLevelAfter = actions.Has(FaFold) ? node.FoldLevelBefore + delta : node.FoldLevelBefore;
  if (isClose && pairs) PairNodes(node);
}

void PasHighlighter::StartPascalBlock(int type, bool force) {
  const CustomFoldConfig* config = FoldConfigAt(type);
  const bool enabled = config->Enabled();
  // A disabled type is dropped altogether unless the caller forces it or the config calls it
  // essential. In those cases the block still goes on the stack, and its node lacks only the mode
  // actions.
  if (!enabled && !force && !config->Essential()) return;
  const bool folds = config->Folds();
  // Beyond the depth limit the block is not pushed, and so shows no node.
  if (IsCollectingNodes() && !CurrentRange()->AtMaxFoldDepth()) {
    FoldActions actions{FaOpen, FaOpensFold};
    if (enabled) actions += config->ModeActions();
    if (!atLineStart_) actions.Exclude(FaHideable);
    FoldNodeInfo node;
    InitPasNode(node, false, type, actions, folds);
    CollectingList()->Add(node);
  }
  // Adding kPasBlockTypeCount records on the stack that the block was opened without folding.
  // EndPascalBlock reads this back, so a close undoes what its open did even if the config has
  // changed in between.
  OpenFoldBlock(folds ? type : type + kPasBlockTypeCount, folds, true);
}

void PasHighlighter::EndPascalBlock(bool noMarkup) {
  const CustomCodeFoldBlock* topBlock = CurrentRange()->Top;
  const int t = TopType();
  // Both flags are cleared ahead of the root test below, so AfterEqual goes away even when there
  // is no block to close.
  if (In(kSections, t)) flags_ &= ~InTypeSection;
  flags_ &= ~AfterEqual;
  if (topBlock == nullptr || topBlock->Parent() == nullptr) return;  // nothing open
  const bool folds = topBlock->BlockType() < kPasBlockTypeCount;
  if (IsCollectingNodes()) {
    FoldActions actions{FaClose, FaClosesFold};
    const CustomFoldConfig* config = FoldConfigAt(t);
    if (config != nullptr && config->Enabled()) {
      actions += config->ModeActions();
      actions -= {FaFoldable, FaHideable};
    }
    // Without FaFold, InitPasNode leaves the node's fold level unchanged, which agrees with the
    // CloseFoldBlock(false) that follows.
    if (!folds) actions -= {FaFold, FaFoldable, FaHideable};
    if (noMarkup) actions.Exclude(FaMarkup);
    FoldNodeInfo node;
    InitPasNode(node, true, t, actions, folds);
    CollectingList()->Add(node);
  }
  CloseFoldBlock(folds);
  // Falling below the depth at line start means a block from an earlier line was closed: starting
  // at 3, a drop to 2 sets the flag, while closing a block opened on this line does not.
  if (Range().NestDepth < lineStartNest_) closedEarlierBlock_ = true;
}

void PasHighlighter::EndPascalBlockLastLine() {
  FoldNodeInfoList* list = IsCollectingNodes() ? CollectingList() : nullptr;
  // EndPascalBlock may return without adding a node, so the count taken before the call tells
  // whether the last node in the list is really this close.
  const int nodesBefore = list != nullptr ? list->CountAll() : 0;
  // Only comments precede, and none of them ended a block of an earlier line (else the close
  // would cross it).
  const bool movable = atLineStart_ && !closedEarlierBlock_;
  EndPascalBlock(false);
  const bool added = list != nullptr && list->CountAll() > nodesBefore;
  PasHighlighterRange& r = Range();
  if (movable) {
    closedEarlierBlock_ = false;  // this close counts for the line before
    bool nestMoved = false, foldMoved = false;
    if (r.NestDepth < lineStartNest_ && lineStartNest_ > 0) {
      --r.LastLineNestFix;
      // The line's starting depth drops along with the fix, so that repeated calls can each move a
      // block. Starting at 3, the first close leaves depth 2 and start 2, the next leaves 1 and 1,
      // and LastLineNestFix has gone down by 2.
      --lineStartNest_;
      nestMoved = true;
      if (added) list->RemoveLast();  // the line before shows it (see ScanNodes)
    }
    if (r.FoldDepth < lineStartFold_ && lineStartFold_ > 0) {
      --r.LastLineFoldFix;
      --lineStartFold_;
      foldMoved = true;
    }
    // The nodes already collected on this line (comments before the word) stood inside the block
    // that now counts as closed on the line before: their levels drop with it.
    for (int i = 0; list != nullptr && i < nodesBefore; ++i) {
      FoldNodeInfo& node = list->NodeAt(i);
      // Groups 2 and 3 take their levels from the directive and region counters, which this close
      // does not touch. A group 1 comment node at nest levels 3 to 4 becomes 2 to 3.
      if (node.Group != 1) continue;
      const bool nodeFolds = FoldConfigAt(node.BlockType)->Folds();
      const int nestDrop = nestMoved ? 1 : 0;
      const int foldDrop = nodeFolds ? (foldMoved ? 1 : 0) : nestDrop;
      node.NestLevelBefore -= nestDrop;
      node.NestLevelAfter -= nestDrop;
      node.FoldLevelBefore -= foldDrop;
      node.FoldLevelAfter -= foldDrop;
    }
  } else if (added) {
    // The close could not be moved, so its node stays on this line, but without markup and with
    // end column 0, since the word at Run is not what closes the block.
    FoldNodeInfo& node = list->NodeAt(list->CountAll() - 1);
    node.Actions.Exclude(FaMarkup);
    node.EndColumn = 0;
  }
}

void PasHighlighter::StartCustomBlock(int type) {
  // The counters are stored in 16 bits; wrapping would make the levels negative.
  const std::int16_t open = type == BlkIfDef ? counters_.IfDefDepth : counters_.RegionDepth;
  if (open == std::numeric_limits<std::int16_t>::max()) return;
  const CustomFoldConfig* config = FoldConfigAt(type);
  const bool folds = config->Folds();
  if (IsCollectingNodes()) {
    FoldActions actions{FaOpen, FaOpensFold};
    if (config->Enabled()) actions += config->ModeActions();
    if (!atLineStart_) actions.Exclude(FaHideable);
    FoldNodeInfo node;
    InitPasNode(node, false, type, actions, folds);
    // The collapsed flag has to be set on the element that Add returns, as the local node has
    // already been handed over.
    FoldNodeInfo& added = CollectingList()->Add(node);
    if (type == BlkRegion && RegionStartsCollapsed(Run)) added.Actions.Include(FaDefaultCollapsed);
  }
  if (type == BlkIfDef) {
    ++counters_.IfDefDepth;
  } else {
    ++counters_.RegionDepth;
  }
}

void PasHighlighter::EndCustomBlock(int type) {
  std::int16_t& depth = type == BlkIfDef ? counters_.IfDefDepth : counters_.RegionDepth;
  std::int16_t& min = type == BlkIfDef ? counters_.IfDefMin : counters_.RegionMin;
  // An end without a start is ignored, which keeps the depth from going negative.
  if (depth <= 0) return;  // nothing open
  const CustomFoldConfig* config = FoldConfigAt(type);
  const bool folds = config->Folds();
  if (IsCollectingNodes()) {
    FoldActions actions{FaClose, FaClosesFold};
    if (config->Enabled()) {
      actions += config->ModeActions();
      actions -= {FaFoldable, FaHideable};
    }
    if (!folds) actions -= {FaFold, FaFoldable, FaHideable};
    FoldNodeInfo node;
    InitPasNode(node, true, type, actions, folds);
    CollectingList()->Add(node);
  }
  --depth;
  // InitPasNode compares against this minimum. After a close from 1 to 0, a new open brings the
  // depth back to 1, and its close sees 0 < 1 and pairs.
  if (depth < min) min = depth;
}

void PasHighlighter::EnsureSectionsClosed() {
  if (In(kSections, TopType())) EndPascalBlockLastLine();
}

void PasHighlighter::CloseUnfinishedCode() {
  // Without this test the last step would close a routine that has no unfinished code block above
  // it.
  if (!In(kCodeAndAsmBlocks, TopType())) return;
  while (In(kCodeAndAsmBlocks, TopType())) EndPascalBlockLastLine();
  if (TopType() == BlkRoutine) EndPascalBlockLastLine();
}

void PasHighlighter::UnwindTo(int type) {
  // Looks at the top three blocks at most, and passes only through code and asm blocks. A match at
  // depth 2 closes the two blocks above it and leaves the match itself open; -1 (no match) and 0
  // (already on top) close nothing.
  int depth = -1;
  for (int d = 0; d < 3; ++d) {
    const int t = TopType(d);
    if (t < 0) break;
    if (t == type) {
      depth = d;
      break;
    }
    if (!In(kCodeAndAsmBlocks, t)) break;
  }
  // Only the root has no parent; a match there is no block.
  if (depth <= 0) return;
  for (int d = 0; d < depth; ++d) EndPascalBlockLastLine();
}

bool PasHighlighter::RegionStartsCollapsed(int from) const {
  bool quoted = false;
  int braces = 0;
  // Gives 1 when the fold switch is found, -1 when the closing brace comes first, and 0 when the
  // text runs out undecided. The quote and brace state lives outside the lambda, so it carries on
  // into the next line.
  auto scan = [&](std::string_view s) -> int {
    for (size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '\'') {
        // A doubled quote is skipped as a pair and leaves the quoted state as it was.
        if (i + 1 < s.size() && s[i + 1] == '\'') {
          ++i;
        } else {
          quoted = !quoted;
        }
        continue;
      }
      if (quoted) continue;
      if (c == '{') {
        ++braces;
      } else if (c == '}') {
        if (braces == 0) return -1;
        --braces;
      } else if ((c == '/' || c == '-') &&
                 (i == 0 || s[i - 1] == 9 || s[i - 1] == 10 || s[i - 1] == 13 || s[i - 1] == 32)) {
        // The switch must be a whole word after white space: "/fold" at the end of a line matches
        // with after equal to the size, while "/folder" fails on the e.
        if (s.size() - i - 1 >= 4 && EqualsNoCase(s.substr(i + 1, 4), "fold")) {
          const size_t after = i + 5;
          if (after == s.size() || s[after] == 9 || s[after] == 10 || s[after] == 13 || s[after] == 32 ||
              s[after] == '}') {
            return 1;
          }
        }
      }
    }
    return 0;
  };
  // The clamp to 0 matters because a negative length turned into size_t would become huge.
  int r = scan(std::string_view(Line + from, static_cast<size_t>(std::max(lineLen_ - from, 0))));
  const TextBuffer* text = CurrentText();
  for (int l = LineIndex() + 1; r == 0 && text != nullptr && l < text->LineCount(); ++l) r = scan(text->Line(l));
  return r == 1;
}

}  // namespace ostrel
