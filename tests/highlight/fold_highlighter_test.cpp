// The fold base through a toy language whose words open and close blocks:
//   begin   type 0, folds (fmFold)           dis  type 1, disabled and not essential
//   ess     type 2, disabled but essential   cmt  type 3, folds and hides (fmFold, fmHide)
//   mark    type 4, fold + markup            blk  type 7, no configuration
//   end     closes the innermost block       (   a language state carried to the next line
#include "highlight/fold_highlighter.h"

#include <gtest/gtest.h>

#include "highlight/property_harness.h"
#include "highlight/test_util.h"
#include "highlight/text_lines.h"

namespace ostrel {
namespace {

using test::Scanned;

// A range that caps the fold depth at 2 and carries one more field. Clone and Compare both have to
// cover Extra; if either left it out, states that differ only there would be taken for the same.
class DeepRange : public CustomHighlighterRange {
 public:
  [[nodiscard]] std::unique_ptr<CustomHighlighterRange> Clone() const override {
    auto r = std::make_unique<DeepRange>();
    // Assign is inherited and DeepRange adds no version of its own, so Extra is copied by hand
    // after it.
    r->Assign(this);
    r->Extra = Extra;
    return r;
  }
  // The base comparison decides first and Extra breaks the tie: with equal bases, 3 against 1
  // gives 2. The cast relies on other being a DeepRange as well.
  [[nodiscard]] int Compare(const CustomHighlighterRange& other) const override {
    if (int c = CustomHighlighterRange::Compare(other)) return c;
    return Extra - static_cast<const DeepRange&>(other).Extra;
  }
  [[nodiscard]] int MaxFoldDepth() const override { return 2; }
  int Extra = 0;
};

// Splits a line at spaces and turns certain words into OpenFoldBlock and CloseFoldBlock calls, so
// a test can write its nesting as plain text. StartLine scans the first token at once, and each
// NextToken call moves on by one until kind_ is 0 at the end of the line.
class ToyFold : public CustomFoldHighlighter {
 public:
  // InitFoldHighlighter is called from this body, so virtual calls made in it reach the overrides
  // below. limitDepth_ is set before the body runs, which lets CreateRange read it already.
  explicit ToyFold(bool limitDepth = false) : limitDepth_(limitDepth) {
    InitFoldHighlighter();
    word_ = AddAttribute(&str_attridentifier);
    ConnectAttributes();
  }

  [[nodiscard]] HighlighterAttributes* StandardAttribute(AttributeRole) const override { return nullptr; }
  // Types 0 to 4 have a configuration. The type of blk, 7, lies past this count, which is how it
  // ends up without one.
  [[nodiscard]] int FoldConfigCount() const override { return 5; }
  [[nodiscard]] int FoldConfigInternalCount() const override { return 5; }

  // The base call comes first because NextToken reads Line and Run, which have to stand at the new
  // line by then.
  void StartLine(std::string_view text, int line) override {
    CustomFoldHighlighter::StartLine(text, line);
    NextToken();
  }
  // A 0 character ends the line, so the loops need no length check. A run of spaces makes one
  // token and a word reaches to the next space or the end: "begin x" gives word, space, word and
  // then kind 0.
  void NextToken() override {
    TokenPos = Run;
    if (Line[Run] == 0) {
      kind_ = 0;
      return;
    }
    if (Line[Run] == ' ') {
      while (Line[Run] == ' ') ++Run;
      kind_ = 2;
      return;
    }
    while (Line[Run] != 0 && Line[Run] != ' ') ++Run;
    kind_ = 1;
    const std::string_view w = TokenSpan();
    // The flag passed on says whether the block counts as a fold. A type past the configured ones
    // leaves c null and counts as one; otherwise the configuration decides.
    auto open = [&](FoldBlockType t) {
      const CustomFoldConfig* c = t < FoldConfigCount() ? FoldConfigAt(static_cast<int>(t)) : nullptr;
      OpenFoldBlock(t, c == nullptr || c->Folds());
    };
    if (w == "begin") open(0);
    if (w == "dis") open(1);
    if (w == "ess") open(2);
    if (w == "cmt") open(3);
    if (w == "mark") open(4);
    if (w == "blk") open(7);
    if (w == "end") {
      // The top type is read before CloseFoldBlock removes the block. The flag is worked out as in
      // open, so that a block lowers the fold depth on closing only if it raised it on opening.
      const FoldBlockType t = TopFoldBlockType();
      const CustomFoldConfig* c = t < FoldConfigCount() ? FoldConfigAt(static_cast<int>(t)) : nullptr;
      CloseFoldBlock(c == nullptr || c->Folds());
    }
    // Changes the state without opening a block, so two lines with the same nesting can still end
    // in different ranges.
    if (w == "(") ++CurrentRange()->LanguageState;
  }
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == 0; }
  [[nodiscard]] int TokenKind() const override { return kind_; }
  // The kind indexes the table directly and must be 0 to 2, the values NextToken sets.
  [[nodiscard]] std::string_view TokenKindName(int kind) const override {
    static constexpr std::string_view kNames[] = {"Null", "Word", "Space"};
    return kNames[kind];
  }
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override { return kind_ == 1 ? word_ : nullptr; }

 protected:
  // The last argument marks a type as essential, meaning that its blocks go on the stack even
  // while it is disabled. Types 0 and 2 take what the base class makes.
  std::unique_ptr<CustomFoldConfig> NewFoldConfig(int i) override {
    switch (i) {
      case 1: return std::make_unique<CustomFoldConfig>(FoldConfigModes{fmFold}, false);
      case 3: return std::make_unique<CustomFoldConfig>(FoldConfigModes{fmFold, fmHide}, true);
      case 4: return std::make_unique<CustomFoldConfig>(FoldConfigModes{fmFold, fmMarkup}, true);
      default: return CustomFoldHighlighter::NewFoldConfig(i);
    }
  }
  std::unique_ptr<CustomFoldConfig> SetUpFoldConfig(int i) override {
    auto c = CustomFoldHighlighter::SetUpFoldConfig(i);
    // Types 1 and 2 start out disabled; of these only 2 is still pushed, as 1 was made
    // non-essential.
    c->SetEnabled(i != 1 && i != 2);
    return c;
  }
  std::unique_ptr<CustomHighlighterRange> CreateRange() const override {
    // DeepRange brings the depth limit of 2 with it; the highlighter itself checks nothing.
    if (limitDepth_) return std::make_unique<DeepRange>();
    return CustomFoldHighlighter::CreateRange();
  }

 private:
  bool limitDepth_;
  int kind_ = 0;
  HighlighterAttributes* word_;
};

std::vector<int> EndLevels(ToyFold& hl, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(hl.FoldEndLevel(i));
  return v;
}

std::vector<int> MinLevels(ToyFold& hl, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(hl.FoldMinLevel(i));
  return v;
}

TEST(FoldBase, WorkedExample_BeginXEnd) {
  ToyFold hl;
  Scanned s(hl, {"begin", "x", "end"});
  EXPECT_EQ(EndLevels(hl, 3), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(MinLevels(hl, 3), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(hl.FoldsOpenedAt(0), 1);
  EXPECT_EQ(hl.FoldsClosedAt(2), 1);
  EXPECT_EQ(hl.FoldLastLine(0, 0), 2);
  EXPECT_EQ(hl.FoldSpanLines(0, 0), 2);
  auto nodes = hl.FoldNodeList(0);
  ASSERT_EQ(nodes->Count(), 1);
  const FoldNodeInfo n = nodes->Item(0);
  EXPECT_EQ(n.Actions, (FoldActions{FaOpen, FaOpensFold, FaFold, FaFoldable, FaMultiLine}));
  EXPECT_EQ(n.FoldLevelBefore, 0);
  EXPECT_EQ(n.FoldLevelAfter, 1);
  EXPECT_EQ(n.StartColumn, 0);
  // The end column is one past the word: "begin" covers columns 0 to 4.
  EXPECT_EQ(n.EndColumn, 5);
  EXPECT_EQ(n.Group, 1);
  EXPECT_EQ(n.Line, 0);
}

TEST(FoldBase, DisabledNonEssentialType_IsNeverPushed) {
  ToyFold hl;
  Scanned s(hl, {"dis", "x", "end", "y"});
  EXPECT_EQ(EndLevels(hl, 3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(hl.StoredRange(0)->NestDepth, 0);
  EXPECT_EQ(hl.FoldNodeList(0)->Count(), 0);
  // "end" on line 2 finds nothing open and yields no node.
  EXPECT_EQ(hl.FoldNodeList(2)->Count(), 0);
}

// NestDepth counts every block on the stack, FoldDepth only those that fold. A disabled essential
// block therefore raises the first to 1 and leaves the second at 0, and its nodes lack FaFold.
TEST(FoldBase, EssentialDisabledType_IsPushedWithBareNodes) {
  ToyFold hl;
  Scanned s(hl, {"ess", "x", "end", "y"});
  EXPECT_EQ(hl.StoredRange(0)->NestDepth, 1);
  EXPECT_EQ(hl.StoredRange(0)->FoldDepth, 0);
  EXPECT_EQ(hl.StoredRange(2)->NestDepth, 0);
  EXPECT_EQ(EndLevels(hl, 3), (std::vector<int>{0, 0, 0}));
  auto open = hl.FoldNodeList(0)->Item(0);
  EXPECT_EQ(open.Actions, (FoldActions{FaOpen, FaOpensFold, FaMultiLine}));
  EXPECT_EQ(open.NestLevelAfter, 1);
  EXPECT_EQ(open.FoldLevelAfter, 0);
  auto close = hl.FoldNodeList(2)->Item(0);
  EXPECT_EQ(close.Actions, (FoldActions{FaClose, FaClosesFold, FaMultiLine}));
  EXPECT_EQ(close.BlockType, 2);
}

// A pair on one line has nothing to collapse, so both nodes lose FaFold and are marked as opener
// and closer of a pair instead.
TEST(FoldBase, SingleLinePair_LosesFoldAndDoesNotOpen) {
  ToyFold hl;
  Scanned s(hl, {"begin end", "x"});
  EXPECT_EQ(hl.FoldsOpenedAt(0), 0);
  auto nodes = hl.FoldNodeList(0);
  ASSERT_EQ(nodes->Count(), 2);
  const FoldNodeInfo open = nodes->Item(0);
  const FoldNodeInfo close = nodes->Item(1);
  EXPECT_EQ(open.Actions, (FoldActions{FaOpen, FaSingleLine, FaPairOpener}));
  EXPECT_EQ(close.Actions, (FoldActions{FaClose, FaSingleLine, FaPairCloser}));
  EXPECT_EQ(close.StartColumn, 6);
  EXPECT_EQ(close.EndColumn, 9);
  EXPECT_EQ(nodes->Count({FaFold}), 0);
}

// With fmHide allowed, a block can be hidden even within one line, so FaFold and FaOpensFold stay;
// only FaFoldable is missing.
TEST(FoldBase, SingleLineHideablePair_KeepsFoldButNotFoldable) {
  ToyFold hl;
  Scanned s(hl, {"cmt end", "x"});
  auto nodes = hl.FoldNodeList(0);
  ASSERT_EQ(nodes->Count(), 2);
  EXPECT_EQ(nodes->Item(0).Actions, (FoldActions{FaOpen, FaOpensFold, FaFold, FaHideable, FaSingleLine, FaPairOpener}));
  EXPECT_EQ(nodes->Item(1).Actions, (FoldActions{FaClose, FaClosesFold, FaFold, FaSingleLine, FaPairCloser}));
  EXPECT_EQ(nodes->Count({FaHideable, FaPairOpener}), 1);
}

TEST(FoldBase, PairingSkipsABlockOpenedOnAnEarlierLine) {
  ToyFold hl;
  Scanned s(hl, {"begin", "end begin end", "x"});
  auto nodes = hl.FoldNodeList(1);
  ASSERT_EQ(nodes->Count(), 3);
  EXPECT_TRUE(nodes->Item(0).Actions.Has(FaMultiLine));
  EXPECT_TRUE(nodes->Item(0).Actions.Has(FaFold));
  EXPECT_TRUE(nodes->Item(1).Actions.Has(FaPairOpener));
  EXPECT_TRUE(nodes->Item(2).Actions.Has(FaPairCloser));
}

// Without a configuration to ask, the block gets the fold, markup and outline actions together,
// but not FaHideable. The closing node has no FaFoldable, as a fold is operated from its opening
// line.
TEST(FoldBase, BlockWithoutConfiguration_GetsTheFullActionSet) {
  ToyFold hl;
  Scanned s(hl, {"blk", "end", ""});
  EXPECT_EQ(hl.FoldNodeList(0)->Item(0).Actions,
            (FoldActions{FaOpen, FaFold, FaFoldable, FaMarkup, FaOutline, FaOpensFold, FaMultiLine}));
  EXPECT_EQ(hl.FoldNodeList(1)->Item(0).Actions,
            (FoldActions{FaClose, FaFold, FaMarkup, FaOutline, FaClosesFold, FaMultiLine}));
}

// An open fold is treated as closed on the last line, which reports level 0 and one closed fold.
// This concerns the level queries only; the stored range of that line keeps its real depth.
TEST(FoldBase, FoldStillOpenAtTheEnd_EndsOnTheLastLine) {
  ToyFold hl;
  Scanned s(hl, {"begin", "x", "y"});
  EXPECT_EQ(EndLevels(hl, 3), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(hl.FoldLastLine(0, 0), 2);
  EXPECT_EQ(hl.FoldSpanLines(0, 0), 2);
  EXPECT_EQ(hl.FoldsClosedAt(2), 1);
}

TEST(FoldBase, EndElseBegin_SpanStopsOneLineEarlier) {
  ToyFold hl;
  Scanned s(hl, {"begin", "x", "end mark", "y", "end", ""});
  EXPECT_EQ(hl.FoldLastLine(0, 0), 2);
  EXPECT_EQ(hl.FoldSpanLines(0, 0), 1);
  EXPECT_EQ(hl.FoldsClosedAt(2), 1);
  EXPECT_EQ(hl.FoldsOpenedAt(2), 1);
  EXPECT_EQ(hl.FoldSpanLines(2, 0), 2);
}

TEST(FoldBase, NestedFolds_IndexCountsFromTheOutermost) {
  ToyFold hl;
  Scanned s(hl, {"begin begin", "x", "end", "y", "end", ""});
  EXPECT_EQ(hl.FoldsOpenedAt(0), 2);
  EXPECT_EQ(hl.FoldLastLine(0, 0), 4);
  EXPECT_EQ(hl.FoldLastLine(0, 1), 2);
  EXPECT_EQ(hl.FoldSpanLines(0, 1), 2);
  // No line goes below level 0, so a search for -1 runs through to the last line, 5.
  EXPECT_EQ(hl.FindLineWithMinLevel(1, -1), 5);
}

TEST(FoldBase, EqualStatesAreTheIdenticalPointer) {
  ToyFold hl;
  Scanned s(hl, {"begin", "end", "begin", "end", "( begin", "end"});
  const auto* list = hl.CurrentRanges();
  EXPECT_EQ(list->Slot(0), list->Slot(2));
  EXPECT_EQ(list->Slot(1), list->Slot(3));
  EXPECT_NE(list->Slot(4), list->Slot(0));  // the language state differs
  EXPECT_NE(list->Slot(5), list->Slot(3));
}

// The pool belongs to both highlighters together, so its ranges have to outlive either one. The
// size stays equal after the reset, and b can still read its levels.
TEST(FoldBase, TwoInstancesShareOnePool_DestroyingOneKeepsIt) {
  auto a = std::make_unique<ToyFold>();
  ToyFold b;
  EXPECT_EQ(&a->RangePool(), &b.RangePool());
  Scanned s(b, {"begin", "x", "end"});
  const size_t size = b.RangePool().Size();
  EXPECT_GT(size, 0u);
  a.reset();
  EXPECT_EQ(b.RangePool().Size(), size);
  EXPECT_EQ(b.FoldEndLevel(0), 1);
  b.RescanAll();
  EXPECT_EQ(b.RangePool().Size(), size);  // scanning again finds every range in the pool
}

TEST(FoldBase, MaxFoldDepth_PushBeyondIsIgnored) {
  ToyFold hl(true);
  Scanned s(hl, {"begin begin begin", "x", "end end end", "y"});
  EXPECT_EQ(hl.StoredRange(0)->FoldDepth, 2);
  EXPECT_EQ(hl.StoredRange(2)->FoldDepth, 0);
  EXPECT_NE(dynamic_cast<const DeepRange*>(hl.StoredRange(0)), nullptr);
  // The block that was not pushed shows no node: the nodes agree with the levels.
  EXPECT_EQ(hl.FoldNodeList(0)->Count(), 2);
  EXPECT_EQ(test::CheckNodeListsMatchLevels(hl, s.text), "");
}

// The root has to stay in place as Top, and the counters must not drop below 0, when there is
// nothing to pop.
TEST(FoldBase, PopAtTheRootChangesNothing) {
  CustomHighlighterRange r;
  CustomCodeFoldBlock root;
  r.Top = &root;
  r.Pop();
  EXPECT_EQ(r.Top, &root);
  EXPECT_EQ(r.FoldDepth, 0);
  EXPECT_EQ(r.NestDepth, 0);
}

// Asking for the same type again returns the same node, so one nesting path is one chain of nodes.
// A child keeps the type it was asked for by.
TEST(FoldBase, BlockTree_OneChildPerTypeAndOnlyTheRootTakesAType) {
  CustomCodeFoldBlock root;
  root.SetBlockType(30);
  CustomCodeFoldBlock* a = root.Child(1);
  EXPECT_EQ(root.Child(1), a);
  EXPECT_NE(root.Child(2), a);
  EXPECT_EQ(a->Parent(), &root);
  EXPECT_THROW(a->SetBlockType(3), HighlightError);
  // EXPECT_THROW checks only the exception's type, so a second call reads the message. Had nothing
  // been thrown, the check before it would already have failed.
  try {
    a->SetBlockType(3);
  } catch (const HighlightError& e) {
    EXPECT_STREQ(e.what(), "Attempt to modify a FoldBlock");
  }
}

TEST(FoldBase, TopFoldBlockType_WalksDownAndGivesNoneBelowTheRoot) {
  ToyFold hl;
  Scanned s(hl, {"begin mark", "x"});
  hl.StartAtLine(1);
  EXPECT_EQ(hl.TopFoldBlockType(0), 4);
  EXPECT_EQ(hl.TopFoldBlockType(1), 0);
  EXPECT_EQ(hl.TopFoldBlockType(2), 0);
  EXPECT_EQ(hl.TopFoldBlockType(9), 0);
}

TEST(FoldBase, LevelQueriesOutsideTheText_AreZero) {
  ToyFold hl;
  Scanned s(hl, {"begin", "x"});
  EXPECT_EQ(hl.FoldEndLevel(-1), 0);
  EXPECT_EQ(hl.FoldEndLevel(1), 0);
  EXPECT_EQ(hl.FoldEndLevel(7), 0);
  EXPECT_EQ(hl.FoldMinLevel(-3), 0);
  EXPECT_EQ(hl.FoldsOpenedAt(9), 0);
  EXPECT_EQ(hl.FoldsClosedAt(9), 0);
  auto list = hl.FoldNodeList(9);
  EXPECT_EQ(list->Count(), 0);
  // An index past the end gives a placeholder node that still names the line asked for, so callers
  // need no bounds check.
  EXPECT_EQ(list->Item(0).Actions, FoldActions{FaNone});
  EXPECT_EQ(list->Item(0).IndexInFilter, -1);
  EXPECT_EQ(list->Item(0).Line, 9);
}

TEST(FoldBase, NodeListFilter_CountsAndItemsByActionsAndGroup) {
  ToyFold hl;
  Scanned s(hl, {"mark begin cmt", "end end end", ""});
  auto list = hl.FoldNodeList(0);
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Count({FaMarkup}), 1);
  // A node must have all the actions given: the three nodes each have FaOpensFold, but only cmt is
  // also hideable.
  EXPECT_EQ(list->Count({FaHideable, FaOpensFold}), 1);
  EXPECT_EQ(list->Count({}, 1), 3);
  EXPECT_EQ(list->Count({}, 2), 0);
  const FoldNodeInfo hide = list->Item(0, {FaHideable});
  EXPECT_EQ(hide.BlockType, 3);
  // IndexInFilter counts matching nodes only, IndexInLine all of them: cmt is the first hideable
  // node and the third on its line.
  EXPECT_EQ(hide.IndexInFilter, 0);
  EXPECT_EQ(hide.IndexInLine, 2);
  EXPECT_EQ(list->Item(1, {FaHideable}).Actions, FoldActions{FaNone});
}

TEST(FoldBase, NodeList_IsCachedButNotRefilledWhileACallerHoldsIt) {
  ToyFold hl;
  Scanned s(hl, {"begin", "end", ""});
  auto first = hl.FoldNodeList(0);
  auto again = hl.FoldNodeList(0);
  EXPECT_EQ(first->Line(), 0);
  EXPECT_EQ(again->Line(), 0);
  auto other = hl.FoldNodeList(1);
  EXPECT_EQ(first->Line(), 0);  // the held list still describes line 0
  EXPECT_EQ(first->Item(0).Actions.Has(FaOpen), true);
  EXPECT_EQ(other->Line(), 1);
  EXPECT_TRUE(other->Item(0).Actions.Has(FaClose));
}

TEST(FoldBase, NodeList_IsDroppedWhenLinesAreScannedAgain) {
  ToyFold hl;
  Scanned s(hl, {"begin", "end", ""});
  EXPECT_EQ(hl.FoldNodeList(0)->Count(), 1);
  // Removing the only "begin" also leaves "end" without a partner, so a list kept from the earlier
  // scan would be wrong.
  s.text.ChangeLine(0, "x");
  hl.ScanInvalidLines();
  EXPECT_EQ(hl.FoldNodeList(0)->Count(), 0);
  EXPECT_EQ(hl.FoldEndLevel(0), 0);
}

TEST(FoldBase, IncrementalRescan_FollowsAnOpenedBlock) {
  ToyFold hl;
  Scanned s(hl, {"x", "y", "z", "w"});
  s.text.ChangeLine(0, "begin");
  hl.ScanInvalidLines();
  EXPECT_EQ(EndLevels(hl, 4), (std::vector<int>{1, 1, 1, 0}));
  s.text.ChangeLine(2, "end");
  hl.ScanInvalidLines();
  EXPECT_EQ(EndLevels(hl, 4), (std::vector<int>{1, 1, 0, 0}));
}

TEST(FoldBase, StepwiseScan_GoesOnPastThePendingRegionWhileStatesChange) {
  // Typing "begin" on line 0 changes the end state of every later line; the slices must carry the
  // change to the end of the text, not stop one line after the edited one.
  ToyFold hl;
  std::vector<std::string> lines(6000, "x");
  Scanned s(hl, lines);
  s.text.ChangeLine(0, "begin");
  // The counter only bounds the loop: a step that kept returning true would fail at 100 calls
  // instead of hanging.
  int calls = 0;
  while (hl.ScanInvalidLinesStep()) ASSERT_LT(++calls, 100);
  EXPECT_EQ(hl.FoldEndLevel(5998), 1);
  // The stored range of the last line shows the true depth, where FoldEndLevel would give 0.
  EXPECT_EQ(hl.StoredRange(5999)->FoldDepth, 1);
  EXPECT_EQ(hl.StoredRange(3000), hl.StoredRange(1));
}

TEST(FoldConfig, ModesStayInsideTheAllowedModes) {
  CustomFoldConfig c(FoldConfigModes{fmFold, fmMarkup});
  int changes = 0;
  c.OnChange = [&](CustomFoldConfig*) { ++changes; };
  EXPECT_EQ(c.Modes(), (FoldConfigModes{fmFold, fmMarkup}));
  EXPECT_EQ(c.ModeActions(), (FoldActions{FaFold, FaFoldable, FaMarkup}));
  c.SetModes({fmFold, fmHide, fmOutline});
  // Only modes in both sets survive: fold, hide and outline against the allowed fold and markup
  // leave fold.
  EXPECT_EQ(c.Modes(), FoldConfigModes{fmFold});
  EXPECT_EQ(changes, 1);
  c.SetModes({fmFold});
  EXPECT_EQ(changes, 1);  // unchanged: no notification
  // Narrowing the allowed modes cuts the current ones too; fold is no longer allowed, so nothing
  // remains.
  c.SetAllowedModes({fmHide, fmOutline});
  EXPECT_EQ(c.Modes(), FoldConfigModes{});
  c.SetModes({fmHide, fmOutline});
  // Hiding brings FaFold with it even though fmFold is not set, but not FaFoldable.
  EXPECT_EQ(c.ModeActions(), (FoldActions{FaFold, FaHideable, FaOutline}));
  c.SetEnabled(true);
  c.SetEnabled(true);
  EXPECT_TRUE(c.Enabled());
  EXPECT_TRUE(c.Folds());
}

TEST(FoldConfig, ChangingAConfigurationAsksForAFullRescan) {
  ToyFold hl;
  bool sawRescan = false;
  int calls = 0;
  hl.AddChangeHandler([&](CustomHighlighter* sender) {
    ++calls;
    sawRescan = sender->RescanOnChange();
  });
  hl.FoldConfigAt(0)->SetEnabled(false);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(sawRescan);
  // The flag is up only while the handlers run, so a handler has to read it during the call.
  EXPECT_FALSE(hl.RescanOnChange());

  CustomFoldConfig other(FoldConfigModes{fmFold});
  other.SetEnabled(true);
  calls = 0;
  hl.SetFoldConfigAt(0, other);
  EXPECT_EQ(calls, 1);  // one notification for the whole copy
  EXPECT_TRUE(hl.FoldConfigAt(0)->Enabled());
  EXPECT_EQ(hl.FoldConfigAt(99), nullptr);
}

// The handler rescans inside the notification, so the new levels can be read as soon as SetEnabled
// returns.
TEST(FoldConfig, DisablingABlockTypeChangesTheLevelsAfterARescan) {
  ToyFold hl;
  Scanned s(hl, {"begin", "x", "end", ""});
  hl.AddChangeHandler([&](CustomHighlighter* sender) {
    if (sender->RescanOnChange()) hl.RescanAll();
  });
  EXPECT_EQ(hl.FoldEndLevel(0), 1);
  hl.FoldConfigAt(0)->SetEnabled(false);
  EXPECT_EQ(hl.FoldEndLevel(0), 0);
  EXPECT_EQ(hl.StoredRange(0)->NestDepth, 1);  // type 0 is essential: still on the stack
}

TEST(FoldBase, CapabilitiesIncludeCodeFolding) {
  ToyFold hl;
  EXPECT_TRUE(hl.Capabilities() & static_cast<HighlighterCapabilities>(HighlighterCapability::CodeFolding));
}

TEST(FoldBase, RandomEditsGiveTheSameStatesAsAFullScan) {
  // The fragments hold every word the toy language acts on, plus a lone space, plain words and a
  // pair that opens and closes on one line.
  std::vector<std::string> fragments = {"begin", " ",   "end", "cmt", "dis",      "ess",
                                        "mark",  "blk", "(",   "x y", "begin end"};
  test::PropertyOptions options;
  options.rounds = 40;
  test::CheckHighlighterProperties([] { return std::make_unique<ToyFold>(); }, fragments, options);
}

}  // namespace
}  // namespace ostrel
