// Pascal folding: the fold configurations, the nodes of a line, the fold level queries and the
// divider lines, all read from the block stacks and counters the scan stored.
#include "highlight/lang/pas.h"

#include <algorithm>
#include <vector>

#include "highlight/lang/pas_internal.h"

namespace ostrel {

using namespace pasflag;
using namespace pas_internal;

namespace {

// Decides which Pascal blocks can fold, turns a line's late closes into nodes, and answers where a
// fold ends and which divider belongs under a line. Two tables indexed by PascalBlockType feed the
// configurations. Code blocks live on each line's stored block stack, while regions and
// conditional directives are only counted in PasLineCounters, so the level queries add the two
// sources. A line can close blocks on behalf of the line before it, so a query about one line also
// reads the next line's range. The last line ends at level 0, and ScanNodes closes there whatever
// is still open.
constexpr std::array<FoldConfigModes, kPasBlockTypeCount> kAllowedModes = {{
    {fmFold, fmMarkup, fmOutline},  // BlkBegin
    {fmFold, fmMarkup, fmOutline},  // BlkRoutineBegin
    {fmFold, fmHide},               // BlkNestedComment
    {fmFold, fmMarkup, fmOutline},  // BlkRoutine
    {fmFold, fmOutline},            // BlkUses
    {fmFold},                       // BlkSection
    {fmFold, fmOutline},            // BlkLocalSection
    {fmFold, fmMarkup, fmOutline},  // BlkClass
    {fmFold, fmOutline},            // BlkClassSection
    {fmFold},                       // BlkUnitPart
    {fmFold, fmMarkup},             // BlkProgram
    {fmFold},                       // BlkUnit
    {fmFold, fmMarkup, fmOutline},  // BlkRecord
    {fmFold, fmMarkup, fmOutline},  // BlkTry
    {fmFold, fmMarkup, fmOutline},  // BlkExcept
    {fmFold, fmMarkup, fmOutline},  // BlkRepeat
    {fmFold, fmMarkup, fmOutline},  // BlkAsm
    {fmFold, fmMarkup, fmOutline},  // BlkCase
    {fmFold, fmMarkup},             // BlkIfDef
    {fmFold, fmHide, fmMarkup},     // BlkRegion
    {fmFold, fmHide},               // BlkAnsiComment
    {fmFold, fmHide},               // BlkBraceComment
    {fmFold, fmHide},               // BlkSlashComment
    {fmMarkup, fmOutline},          // BlkIfThen
    {fmMarkup, fmOutline},          // BlkFor
    {fmMarkup, fmOutline},          // BlkWhile
    {fmMarkup, fmOutline},          // BlkWith
    {fmOutline},                    // BlkIfElse
    {},                             // BlkCaseElse
    {fmOutline},                    // BlkPackage
    {fmOutline},                    // BlkFile
}};

// Indexed by PascalBlockType like the table above, so a new block type needs an entry at the same
// position in both; NewFoldConfig passes the two entries of one index together.
constexpr std::array<bool, kPasBlockTypeCount> kEssential = {
    false,  // BlkBegin
    true,   // BlkRoutineBegin
    true,   // BlkNestedComment
    true,   // BlkRoutine
    false,  // BlkUses
    true,   // BlkSection
    true,   // BlkLocalSection
    true,   // BlkClass
    true,   // BlkClassSection
    true,   // BlkUnitPart
    true,   // BlkProgram
    false,  // BlkUnit
    true,   // BlkRecord
    true,   // BlkTry
    false,  // BlkExcept
    false,  // BlkRepeat
    true,   // BlkAsm
    false,  // BlkCase
    false,  // BlkIfDef
    false,  // BlkRegion
    true,   // BlkAnsiComment
    true,   // BlkBraceComment
    true,   // BlkSlashComment
    false,  // BlkIfThen
    false,  // BlkFor
    false,  // BlkWhile
    false,  // BlkWith
    true,   // BlkIfElse
    false,  // BlkCaseElse
    true,   // BlkPackage
    true,   // BlkFile
};

}  // namespace

// --- folding configuration

std::unique_ptr<CustomFoldConfig> PasHighlighter::NewFoldConfig(int i) {
  // Indexes outside both tables go to the base class, so the lookups below stay in bounds.
  if (i < 0 || i >= kPasBlockTypeCount) return CustomFoldHighlighter::NewFoldConfig(i);
  return std::make_unique<CustomFoldConfig>(kAllowedModes[static_cast<size_t>(i)], kEssential[static_cast<size_t>(i)]);
}

// Starts from the base configuration and works out the default modes from what the block type
// allows; the enabled state is derived last because it depends on the final modes.
std::unique_ptr<CustomFoldConfig> PasHighlighter::SetUpFoldConfig(int i) {
  auto c = CustomFoldHighlighter::SetUpFoldConfig(i);
  FoldConfigModes modes = c->AllowedModes() + FoldConfigModes{fmFold};
  // Statement blocks drop every default except folding; an outline mode they allow is put back
  // below.
  if (In(kStatementBlocks, i)) modes = FoldConfigModes{fmFold};
  if (i == BlkSlashComment) modes = modes + FoldConfigModes{fmFold, fmHide};
  // Cuts the wish list down to the allowed modes. For BlkUnit, which allows only fmFold, just
  // fmFold remains; for BlkCaseElse, which allows nothing, the set becomes empty.
  modes = modes * c->AllowedModes();
  if (c->AllowedModes().Has(fmOutline)) modes.Include(fmOutline);
  c->SetModes(modes);
  // BlkCaseElse and the types after it start disabled even when they have a mode: BlkPackage (29)
  // keeps fmOutline but fails the comparison with 28, while BlkIfElse (27) passes it.
  c->SetEnabled(i < BlkCaseElse && !c->Modes().Empty());
  return c;
}

std::unique_ptr<CustomHighlighterRange> PasHighlighter::CreateRange() const {
  return std::make_unique<PasHighlighterRange>();
}

// The root stands for the whole file. The stack walks in this file stop at the block without a
// parent, so the root is never closed, counted or returned as a fold.
std::unique_ptr<CustomCodeFoldBlock> PasHighlighter::CreateRootFoldBlock() {
  auto root = CustomFoldHighlighter::CreateRootFoldBlock();
  root->SetBlockType(BlkFile);
  return root;
}

// The Pascal block operations build their own nodes.
void PasHighlighter::CollectNode(bool /*isClose*/, FoldBlockType /*type*/, bool /*levelFlag*/) {}

// Must create a PasRangeList, because the level queries and StoreLineState cast the current list
// to that type without a check.
std::unique_ptr<HighlighterRangeList> PasHighlighter::CreateStateList(TextBuffer& /*text*/) {
  return std::make_unique<PasRangeList>();
}

bool PasHighlighter::StoreLineState(int line) {
  // The base class stores the range first, whatever the counters say. The counters are not part of
  // the range, so a line where only an {$ifdef} depth differs has to be reported as changed here.
  bool changed = CustomFoldHighlighter::StoreLineState(line);
  auto* list = static_cast<PasRangeList*>(CurrentRanges());
  if (!(list->Counters(line) == counters_)) {
    list->SetCounters(line, counters_);
    changed = true;
  }
  return changed;
}

DividerDrawConfig* PasHighlighter::DividerConfig(int i) {
  return i >= 0 && i < static_cast<int>(dividers_.size()) ? dividers_[static_cast<size_t>(i)].get() : nullptr;
}
// --- fold nodes and queries

void PasHighlighter::ScanNodes() {
  // Cleared before and after the skip, so TokenBounds() gives an empty span at Run for the closes
  // made below instead of the span of the last word.
  wordLength_ = 0;
  SkipToLineEnd();
  wordLength_ = 0;
  const int line = LineIndex();
  const int n = TextLineCount();
  FoldNodeInfoList* list = CollectingList();
  if (line + 1 < n) {
    const auto* next = static_cast<const PasHighlighterRange*>(StoredRange(line + 1));
    // The fix is zero or negative: a LastLineNestFix of -2 on the next line means that two blocks
    // still on the stack here end with this line.
    const int count = next != nullptr ? -next->LastLineNestFix : 0;
    for (int k = 0; k < count; ++k) {
      const int before = list->CountAll();
      EndPascalBlock(false);
      // EndPascalBlock may add no node. Without the count check the flag would then land on an
      // older node that has nothing to do with this close.
      if (list->CountAll() > before) list->NodeAt(list->CountAll() - 1).Actions.Include(FaCloseForNextLine);
    }
  }
  // Nothing follows the last line, so the code blocks above the root and the open directives and
  // regions are closed here. Remembering the first new index limits FaLastLineClose to these
  // forced closes and leaves the line's real ones unmarked.
  if (line == n - 1) {
    const int first = list->CountAll();
    while (CurrentRange()->Top != nullptr && CurrentRange()->Top->Parent() != nullptr) EndPascalBlock(true);
    while (counters_.IfDefDepth > 0) EndCustomBlock(BlkIfDef);
    while (counters_.RegionDepth > 0) EndCustomBlock(BlkRegion);
    for (int i = first; i < list->CountAll(); ++i) list->NodeAt(i).Actions.Include(FaLastLineClose);
  }
}

int PasHighlighter::FoldEndLevel(int line, FoldFilter filter) {
  const int n = TextLineCount();
  // The last line counts as level 0, in step with ScanNodes closing everything there; it also
  // guarantees that line + 1 exists below.
  if (line < 0 || line >= n - 1) return 0;
  // Bit 0 of the flags selects nesting depth, which includes blocks that are tracked but do not
  // fold; otherwise only folding blocks count. Group 0 means all groups together.
  const bool nest = (filter.flags & 1) != 0;
  int result = 0;
  if (filter.group == 0 || filter.group == 1) {
    const auto* r = static_cast<const PasHighlighterRange*>(StoredRange(line));
    const auto* next = static_cast<const PasHighlighterRange*>(StoredRange(line + 1));
    if (r != nullptr) {
      // The fixes are negative, so adding them takes off blocks the next line closes for this one:
      // a NestDepth of 3 with a fix of -1 gives 2.
      result = nest ? r->NestDepth + (next != nullptr ? next->LastLineNestFix : 0)
                    : r->FoldDepth + (next != nullptr ? next->LastLineFoldFix : 0);
    }
  }
  const auto* list = static_cast<const PasRangeList*>(CurrentRanges());
  const PasLineCounters c = list->Counters(line);
  // Regions and directives have no place on the block stack, so their counters are added here.
  // They count when their folding is enabled, or in nesting mode regardless.
  if ((filter.group == 0 || filter.group == 2) && (FoldConfigAt(BlkRegion)->Enabled() || nest)) result += c.RegionDepth;
  if ((filter.group == 0 || filter.group == 3) && (FoldConfigAt(BlkIfDef)->Enabled() || nest)) result += c.IfDefDepth;
  return result;
}

int PasHighlighter::FoldMinLevel(int line, FoldFilter filter) {
  const int n = TextLineCount();
  if (line < 0 || line >= n - 1) return 0;
  const bool nest = (filter.flags & 1) != 0;
  int result = 0;
  if (filter.group == 0 || filter.group == 1) {
    const auto* r = static_cast<const PasHighlighterRange*>(StoredRange(line));
    const auto* next = static_cast<const PasHighlighterRange*>(StoredRange(line + 1));
    // With a FoldMinDepth of 2, a FoldDepth of 2 and a fix of -1, the result is 1, so the minimum
    // never exceeds the level FoldEndLevel reports for the code group.
    if (r != nullptr) {
      // Blocks the next line closes at its start count as closed at the end of this line.
      result = nest ? std::min(r->NestMinDepth, r->NestDepth + (next != nullptr ? next->LastLineNestFix : 0))
                    : std::min<int>(r->FoldMinDepth, r->FoldDepth + (next != nullptr ? next->LastLineFoldFix : 0));
    }
  }
  const auto* list = static_cast<const PasRangeList*>(CurrentRanges());
  const PasLineCounters c = list->Counters(line);
  if ((filter.group == 0 || filter.group == 2) && (FoldConfigAt(BlkRegion)->Enabled() || nest)) result += c.RegionMin;
  if ((filter.group == 0 || filter.group == 3) && (FoldConfigAt(BlkIfDef)->Enabled() || nest)) result += c.IfDefMin;
  return result;
}

// Index 0 is the outermost block open at the end of the line. Regions and directives are not on
// the stack, so their groups have no answer here.
std::optional<FoldBlockType> PasHighlighter::NestedFoldType(int line, int index, FoldFilter filter) {
  if (filter.group != 0 && filter.group != 1) return std::nullopt;
  const auto* r = static_cast<const PasHighlighterRange*>(StoredRange(line));
  if (r == nullptr || index < 0) return std::nullopt;
  const auto* next = static_cast<const PasHighlighterRange*>(StoredRange(line + 1));
  const bool nest = (filter.flags & 1) != 0;
  std::vector<int> types;  // from the top down
  for (const CustomCodeFoldBlock* b = r->Top; b != nullptr && b->Parent() != nullptr; b = b->Parent()) {
    // A type of 31 or more marks a block pushed without folding; it is listed only in nesting
    // mode, and the modulo restores its real type.
    if (nest || b->BlockType() < kPasBlockTypeCount)
      types.push_back(static_cast<int>(b->BlockType() % kPasBlockTypeCount));
  }
  const int drop = next == nullptr ? 0 : -(nest ? next->LastLineNestFix : next->LastLineFoldFix);
  const int total = static_cast<int>(types.size()) - std::max(drop, 0);
  if (index >= total) return std::nullopt;
  // The list runs from the innermost block outwards, so the index counts back from its end. With
  // four types and one dropped, total is 3: index 0 reads types[3], the outermost, and index 2
  // reads types[1], the innermost that survives.
  return types[static_cast<size_t>(std::max(drop, 0) + total - 1 - index)];
}

int PasHighlighter::FoldLastLine(int line, int index, FoldFilter /*filter*/) {
  const FoldNodeInfo node = FoldNodeList(line)->Item(index, {FaFold, FaOpensFold});
  if (node.Actions.Has(FaNone)) return -1;
  // This opener has its close on the same line, so there is no later line to search for.
  if (node.Actions.Has(FaPairOpener)) return line;
  const FoldFilter group{node.Group, 0};
  const int n = TextLineCount();
  for (int l = line + 1; l < n; ++l) {
    // The fold ends on the first line whose minimum drops below the level right after the opener.
    // With a FoldLevelAfter of 2 and following minima of 2, 2 and 1, that is the third line. Using
    // the node's own group keeps a closing region from ending a code fold.
    if (FoldMinLevel(l, group) < node.FoldLevelAfter) return l;
  }
  return n - 1;
}

int PasHighlighter::FoldSpanLines(int line, int index) {
  const FoldNodeInfo node = FoldNodeList(line)->Item(index, {FaFold, FaOpensFold});
  if (node.Actions.Has(FaNone)) return -1;
  if (node.Actions.Has(FaPairOpener)) return 0;
  int e = FoldLastLine(line, index);
  const FoldFilter group{node.Group, 0};
  if (FoldMinLevel(e, group) < FoldEndLevel(e, group)) --e;
  return e - line;
}

int PasHighlighter::FoldNodeGroup(int line, int index, bool closing) {
  const FoldNodeInfo node =
      FoldNodeList(line)->Item(index, closing ? FoldActions{FaFold, FaClosesFold} : FoldActions{FaFold, FaOpensFold});
  // An index past the last matching node yields FaNone, which maps to group 0.
  if (node.Actions.Has(FaNone)) return 0;
  if (node.BlockType == BlkIfDef) return 3;
  if (node.BlockType == BlkRegion) return 2;
  return 1;
}

// --- dividers

DividerDrawSetting PasHighlighter::DividerSetting(int line) {
  const int n = TextLineCount();
  // The first line has no previous stack to take closed blocks from, so it gets no divider.
  if (line <= 0 || line >= n) return {};
  const FoldFilter nest{1, 1};
  const int closed = FoldsClosedAt(line, nest);
  // A divider needs a line that closes blocks and opens nothing afterwards. If the end level is
  // above the minimum, a new block continues below and a line there would cut through it.
  if (closed <= 0 || FoldMinLevel(line, nest) != FoldEndLevel(line, nest)) return {};

  auto typeOf = [](const CustomCodeFoldBlock* b) { return static_cast<int>(b->BlockType() % kPasBlockTypeCount); };
  auto colourOf = [&](const CustomCodeFoldBlock* block) -> Color {
    const int t = typeOf(block);
    auto simple = [&](int cfg) {
      const DividerDrawConfig& c = *dividers_[static_cast<size_t>(cfg)];
      return c.MaxDrawDepth() > 0 ? c.TopColor() : clNone;
    };
    // The allowance is the number of levels the block uses up itself. With a MaxDrawDepth of 2 and
    // an allowance of 1, count 0 gets TopColor, count 1 gets NestColor and count 2 gets nothing.
    auto byCount = [&](int cfg, int count, int allowance) {
      const DividerDrawConfig& c = *dividers_[static_cast<size_t>(cfg)];
      if (count > c.MaxDrawDepth() - allowance) return clNone;
      return count == 0 ? c.TopColor() : c.NestColor();
    };
    switch (t) {
      case BlkUnitPart: return simple(0);
      case BlkUses: return simple(1);
      case BlkSection: return simple(2);
      case BlkRoutineBegin: return simple(7);
      case BlkRoutine:
      case BlkLocalSection: {
        int count = 0;
        const CustomCodeFoldBlock* b = block->Parent();
        // Skips the block that directly holds the section, so a section of an outermost routine
        // has count 0 and is coloured as top level rather than nested.
        if (t == BlkLocalSection && b != nullptr) b = b->Parent();
        for (; b != nullptr && b->Parent() != nullptr; b = b->Parent()) count += typeOf(b) == BlkRoutine ? 1 : 0;
        return byCount(t == BlkRoutine ? 6 : 3, count, 1);
      }
      case BlkClass:
      case BlkRecord: {
        int count = 0;
        int cfg = 4;
        // Counts enclosing classes and records up to the nearest declaration section. A routine
        // met before that section switches from configuration 4 to 5.
        for (const CustomCodeFoldBlock* b = block->Parent(); b != nullptr && b->Parent() != nullptr; b = b->Parent()) {
          const int bt = typeOf(b);
          if (bt == BlkSection || bt == BlkLocalSection) break;
          if (bt == BlkRoutine) cfg = 5;
          if (bt == BlkClass || bt == BlkRecord) ++count;
        }
        return byCount(cfg, count, 1);
      }
      case BlkTry: {
        int count = 0;
        for (const CustomCodeFoldBlock* b = block->Parent(); b != nullptr && b->Parent() != nullptr; b = b->Parent()) {
          const int bt = typeOf(b);
          // Nesting is counted inside one routine only, so a try in a nested routine starts again
          // at 0.
          if (bt == BlkRoutine) break;
          if (bt == BlkTry) ++count;
        }
        return byCount(8, count, 1);
      }
      case BlkBegin:
      case BlkRepeat:
      case BlkAsm:
      case BlkCase: {
        int count = 0;
        for (const CustomCodeFoldBlock* b = block->Parent(); b != nullptr && b->Parent() != nullptr; b = b->Parent()) {
          const int bt = typeOf(b);
          if (bt == BlkRoutineBegin || bt == BlkRoutine) break;
          if (bt == BlkBegin || bt == BlkRepeat || bt == BlkAsm || bt == BlkCase) ++count;
        }
        const DividerDrawConfig& c = *dividers_[7];
        // Shares configuration 7 with the routine's own begin, which takes the first level; hence
        // the allowance of 2. A MaxDrawDepth of 1 draws nothing here, and 2 draws only blocks with
        // count 0.
        return count <= c.MaxDrawDepth() - 2 ? c.NestColor() : clNone;
      }
      default: return clNone;
    }
  };
  // The top `count` blocks of a stack after skipping `skip`, outermost first.
  auto topBlocks = [](const PasHighlighterRange* r, int skip, int count) {
    std::vector<const CustomCodeFoldBlock*> blocks;
    if (r == nullptr) return blocks;
    const CustomCodeFoldBlock* b = r->Top;
    for (; skip > 0 && b != nullptr && b->Parent() != nullptr; --skip) b = b->Parent();
    for (; count > 0 && b != nullptr && b->Parent() != nullptr; --count) {
      blocks.push_back(b);
      b = b->Parent();
    }
    std::reverse(blocks.begin(), blocks.end());
    return blocks;
  };

  const auto* r = static_cast<const PasHighlighterRange*>(StoredRange(line));
  const auto* next = static_cast<const PasHighlighterRange*>(StoredRange(line + 1));
  const auto* prev = static_cast<const PasHighlighterRange*>(StoredRange(line - 1));
  // These blocks are still on this line's stored stack although they end here. They enclose the
  // ones closed on the line itself, so they are tried first and the outermost block with a colour
  // decides the divider.
  const int byNext = next != nullptr ? -next->LastLineNestFix : 0;
  for (const CustomCodeFoldBlock* b : topBlocks(r, 0, byNext)) {
    if (Color c = colourOf(b); c != clNone) return {c};
  }
  // Blocks this line closed for the previous one belong to that line's divider and are skipped. If
  // the previous stack holds 5 blocks, byThis is 1, closed is 3 and byNext is 1, the fifth block
  // is skipped and the third and fourth are examined, the third first.
  const int byThis = r != nullptr ? -r->LastLineNestFix : 0;
  for (const CustomCodeFoldBlock* b : topBlocks(prev, byThis, closed - byNext)) {
    if (Color c = colourOf(b); c != clNone) return {c};
  }
  return {};
}

}  // namespace ostrel
