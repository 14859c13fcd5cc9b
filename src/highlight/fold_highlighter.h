// The fold highlighter base: fold blocks kept as interned stacks inside the LineState, the per-class
// pool of interned ranges, fold configurations, fold nodes collected on demand for one line, and the
// level queries the editor control's fold gutter asks.
//
// How a language uses it:
//  - derive from CustomFoldHighlighter and call InitFoldHighlighter() first thing in the body of the
//    most-derived constructor (C++ dispatches no virtual call to a derived class while a base is
//    being constructed, so the base cannot ask for the language's configurations itself);
//  - override FoldConfigInternalCount/FoldConfigCount/NewFoldConfig/SetUpFoldConfig for the block
//    types that have a configuration, CreateRootFoldBlock to give the root a type, CreateRange to
//    carry a range subclass;
//  - while scanning call OpenFoldBlock/CloseFoldBlock; keep the scanner state in LanguageState of
//    CurrentRange() (SaveLineState before the base, RestoreLineState after it).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "highlight/highlighter.h"

namespace ostrel {

// A block type: a small integer in every language of this system. 0 doubles as "none".
using FoldBlockType = std::intptr_t;

// --- fold actions

enum class FoldAction : std::uint8_t {
  FaOpen = 0,
  FaClose = 1,
  FaFold = 2,
  FaFoldable = 3,
  FaHideable = 4,
  FaMultiLine = 5,
  FaSingleLine = 6,
  FaCloseForNextLine = 7,
  FaLastLineClose = 8,
  FaDefaultCollapsed = 9,
  FaMarkup = 10,
  FaOutline = 11,
  FaStatementOutline = 12,
  FaSectionOutline = 13,
  FaRoutineOutline = 15,
  FaNone = 17,
  FaOpensFold = 18,
  FaClosesFold = 19,
  FaPairOpener = 20,
  FaPairCloser = 21,
};
using enum FoldAction;

// A set of fold actions, bit n standing for member n.
class FoldActions {
 public:
  constexpr FoldActions() = default;
  constexpr FoldActions(std::initializer_list<FoldAction> actions) {
    for (FoldAction a : actions) bits_ |= Bit(a);
  }
  [[nodiscard]] static constexpr FoldActions FromBits(std::uint32_t bits) {
    FoldActions f;
    f.bits_ = bits;
    return f;
  }
  [[nodiscard]] constexpr std::uint32_t Bits() const { return bits_; }
  [[nodiscard]] constexpr bool Has(FoldAction a) const { return (bits_ & Bit(a)) != 0; }
  // True when every member of `other` is in this set.
  [[nodiscard]] constexpr bool Contains(FoldActions other) const { return (bits_ & other.bits_) == other.bits_; }
  [[nodiscard]] constexpr bool Empty() const { return bits_ == 0; }
  constexpr FoldActions& Include(FoldAction a) {
    bits_ |= Bit(a);
    return *this;
  }
  constexpr FoldActions& Exclude(FoldAction a) {
    bits_ &= ~Bit(a);
    return *this;
  }
  constexpr FoldActions& operator+=(FoldActions o) {
    bits_ |= o.bits_;
    return *this;
  }
  constexpr FoldActions& operator-=(FoldActions o) {
    bits_ &= ~o.bits_;
    return *this;
  }
  friend constexpr FoldActions operator+(FoldActions a, FoldActions b) { return a += b; }
  friend constexpr FoldActions operator-(FoldActions a, FoldActions b) { return a -= b; }
  friend constexpr bool operator==(FoldActions, FoldActions) = default;

 private:
  static constexpr std::uint32_t Bit(FoldAction a) { return 1u << static_cast<int>(a); }
  std::uint32_t bits_ = 0;
};

// --- fold configurations

enum class FoldConfigMode : std::uint8_t { fmFold = 0, fmHide = 1, fmMarkup = 2, fmOutline = 3 };
using enum FoldConfigMode;

class FoldConfigModes {
 public:
  constexpr FoldConfigModes() = default;
  constexpr FoldConfigModes(std::initializer_list<FoldConfigMode> modes) {
    for (FoldConfigMode m : modes) bits_ |= Bit(m);
  }
  [[nodiscard]] constexpr bool Has(FoldConfigMode m) const { return (bits_ & Bit(m)) != 0; }
  [[nodiscard]] constexpr bool Empty() const { return bits_ == 0; }
  [[nodiscard]] constexpr std::uint8_t Bits() const { return bits_; }
  constexpr FoldConfigModes& Include(FoldConfigMode m) {
    bits_ |= Bit(m);
    return *this;
  }
  constexpr FoldConfigModes& Exclude(FoldConfigMode m) {
    bits_ = static_cast<std::uint8_t>(bits_ & ~Bit(m));
    return *this;
  }
  friend constexpr FoldConfigModes operator+(FoldConfigModes a, FoldConfigModes b) {
    a.bits_ |= b.bits_;
    return a;
  }
  friend constexpr FoldConfigModes operator*(FoldConfigModes a, FoldConfigModes b) {
    a.bits_ &= b.bits_;
    return a;
  }
  friend constexpr bool operator==(FoldConfigModes, FoldConfigModes) = default;

 private:
  static constexpr std::uint8_t Bit(FoldConfigMode m) { return static_cast<std::uint8_t>(1u << static_cast<int>(m)); }
  std::uint8_t bits_ = 0;
};

// How one block type folds. Modes are always a subset of AllowedModes.
class CustomFoldConfig {
 public:
  CustomFoldConfig();
  explicit CustomFoldConfig(FoldConfigModes allowedModes, bool essential = true);
  CustomFoldConfig(const CustomFoldConfig&) = delete;
  CustomFoldConfig& operator=(const CustomFoldConfig&) = delete;
  virtual ~CustomFoldConfig() = default;

  [[nodiscard]] bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  [[nodiscard]] FoldConfigModes Modes() const { return modes_; }
  void SetModes(FoldConfigModes value);
  [[nodiscard]] FoldConfigModes AllowedModes() const { return allowedModes_; }
  void SetAllowedModes(FoldConfigModes value);
  [[nodiscard]] bool Essential() const { return essential_; }
  void SetEssential(bool value) { essential_ = value; }
  // FaFold+FaFoldable for fmFold, FaFold+FaHideable for fmHide, FaMarkup, FaOutline.
  [[nodiscard]] FoldActions ModeActions() const { return modeActions_; }
  // True when the block type takes part in folding and folds or hides.
  [[nodiscard]] bool Folds() const { return enabled_ && (modes_.Has(fmFold) || modes_.Has(fmHide)); }

  // Copies Enabled, AllowedModes and Modes, in this order.
  virtual void Assign(const CustomFoldConfig& source);

  std::function<void(CustomFoldConfig*)> OnChange;

 private:
  void Changed();
  bool enabled_ = false;
  bool essential_ = true;
  FoldConfigModes modes_{fmFold};
  FoldConfigModes allowedModes_{fmFold};
  FoldActions modeActions_{FaFold, FaFoldable};
};

// --- fold blocks and ranges

// One node of the tree of interned block stacks: a stack of open blocks is its top block, so equal
// stacks are the identical pointer.
class CustomCodeFoldBlock {
 public:
  CustomCodeFoldBlock() = default;
  CustomCodeFoldBlock(const CustomCodeFoldBlock&) = delete;
  CustomCodeFoldBlock& operator=(const CustomCodeFoldBlock&) = delete;
  virtual ~CustomCodeFoldBlock();

  [[nodiscard]] FoldBlockType BlockType() const { return blockType_; }
  // Only the root may be given a type; any other block raises "Attempt to modify a FoldBlock".
  void SetBlockType(FoldBlockType type);
  [[nodiscard]] CustomCodeFoldBlock* Parent() const { return parent_; }
  // The unique child of this block for `type`, created on first use.
  [[nodiscard]] CustomCodeFoldBlock* Child(FoldBlockType type);
  [[nodiscard]] int ChildCount() const { return static_cast<int>(children_.size()); }

 private:
  FoldBlockType blockType_ = 0;
  CustomCodeFoldBlock* parent_ = nullptr;
  std::vector<std::unique_ptr<CustomCodeFoldBlock>> children_;  // few per block; searched linearly
};

// The LineState of fold highlighters. Languages derive their own range class, add fields and
// extend Compare, Hash, Assign and Clear (and Clone, which must give the language's class).
class CustomHighlighterRange {
 public:
  CustomHighlighterRange() = default;
  CustomHighlighterRange(const CustomHighlighterRange&) = delete;
  CustomHighlighterRange& operator=(const CustomHighlighterRange&) = delete;
  virtual ~CustomHighlighterRange() = default;

  // A copy of this range of the same class.
  [[nodiscard]] virtual std::unique_ptr<CustomHighlighterRange> Clone() const;
  // A total order; 0 exactly when every field is equal.
  [[nodiscard]] virtual int Compare(const CustomHighlighterRange& other) const;
  // Equal ranges hash alike.
  [[nodiscard]] virtual std::size_t Hash() const;
  // Pushes a block of `type` on top; none beyond MaxFoldDepth.
  virtual CustomCodeFoldBlock* Push(FoldBlockType type, bool increaseLevel = true);
  // Pops the top block; nothing at the root.
  virtual void Pop(bool decreaseLevel = true);
  // -1 = unlimited.
  [[nodiscard]] virtual int MaxFoldDepth() const { return -1; }
  // Push would refuse another block.
  [[nodiscard]] bool AtMaxFoldDepth() const {
    const int max = MaxFoldDepth();
    return max > 0 && FoldDepth >= max;
  }
  // All fields zero or none.
  virtual void Clear();
  // Copies `source` (same class); null clears.
  virtual void Assign(const CustomHighlighterRange* source);

  std::int32_t FoldDepth = 0;
  std::int32_t NestDepth = 0;
  std::int32_t FoldMinDepth = 0;
  std::int32_t NestMinDepth = 0;
  std::intptr_t LanguageState = 0;
  CustomCodeFoldBlock* Top = nullptr;
};

// The set of interned ranges shared by the instances of one highlighter class made on one thread.
class CustomHighlighterRanges {
 public:
  CustomHighlighterRanges();
  ~CustomHighlighterRanges();
  CustomHighlighterRanges(const CustomHighlighterRanges&) = delete;
  CustomHighlighterRanges& operator=(const CustomHighlighterRanges&) = delete;

  // The pooled range equal to `range` (adding a copy when there is none); null stays null.
  [[nodiscard]] const CustomHighlighterRange* Intern(const CustomHighlighterRange* range);
  [[nodiscard]] std::size_t Size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// --- fold nodes

struct FoldNodeInfo {
  std::int32_t Line = -1;
  std::int32_t IndexInFilter = -1;
  std::int32_t IndexInLine = -1;
  std::int32_t StartColumn = 0;
  std::int32_t EndColumn = 0;
  std::int32_t FoldLevelBefore = 0;
  std::int32_t FoldLevelAfter = 0;
  std::int32_t NestLevelBefore = 0;
  std::int32_t NestLevelAfter = 0;
  FoldActions Actions;
  FoldBlockType BlockType = 0;
  FoldBlockType CompatibleType = 0;
  std::int32_t Group = 0;
};

class CustomFoldHighlighter;

// The fold nodes of one line, in the order the scanner produced them, and queries over them.
// Held through shared_ptr: the highlighter keeps one cached list and refills it unless a caller
// still holds it.
class FoldNodeInfoList {
 public:
  [[nodiscard]] int Line() const { return line_; }
  [[nodiscard]] bool Valid() const { return valid_; }
  // -1 when not valid; with no actions and group 0 all nodes, otherwise the nodes whose actions
  // contain all of `actions` and (group ≠ 0) whose group is `group`.
  [[nodiscard]] int Count(FoldActions actions = {}, int group = 0) const;
  // The i-th matching node (IndexInFilter = i), or the placeholder node (IndexInFilter -1,
  // actions {FaNone}) when i is out of range or the list is not valid.
  [[nodiscard]] FoldNodeInfo Item(int i, FoldActions actions = {}, int group = 0) const;
  [[nodiscard]] const std::vector<FoldNodeInfo>& Nodes() const { return nodes_; }

  // Used while a line's nodes are collected.
  void Clear();
  void SetLine(int line) { line_ = line; }
  void Invalidate() { valid_ = false; }
  FoldNodeInfo& Add(FoldNodeInfo node);
  void RemoveLast() {
    nodes_.pop_back();
    pairedOpener_.pop_back();
    itemCache_ = {};
  }
  // The node added next is a closer paired with the opener at `opener` on this line: a search
  // back for an opener jumps from it over the pair's inside (see CustomFoldHighlighter::PairNodes).
  void SetNextPairedOpener(int opener) { nextPairedOpener_ = opener; }
  // The opener the closer at `i` was paired with, or -1.
  [[nodiscard]] int PairedOpener(int i) const { return pairedOpener_[static_cast<size_t>(i)]; }
  [[nodiscard]] int CountAll() const { return static_cast<int>(nodes_.size()); }
  [[nodiscard]] FoldNodeInfo& NodeAt(int i) {
    itemCache_ = {};  // the node may change
    return nodes_[static_cast<size_t>(i)];
  }
  [[nodiscard]] CustomFoldHighlighter* Highlighter() const { return highlighter_; }
  void SetHighlighter(CustomFoldHighlighter* hl) { highlighter_ = hl; }

 private:
  std::vector<FoldNodeInfo> nodes_;
  std::vector<std::int32_t> pairedOpener_;  // per node
  int nextPairedOpener_ = -1;
  // Where the last Item found its node, so that asking for the items in order costs one pass.
  struct ItemCache {
    FoldActions actions;
    int group = 0;
    int index = -1;     // in the filter
    size_t at = 0;      // in nodes_
  };
  mutable ItemCache itemCache_;
  int line_ = -1;
  bool valid_ = true;
  CustomFoldHighlighter* highlighter_ = nullptr;
};

// The (group, flags) pair of the fold queries: group 0 = all groups; flags bit 0 = nest levels
// instead of fold levels.
struct FoldFilter {
  int group = 0;
  int flags = 0;
};

// --- the fold highlighter

class CustomFoldHighlighter : public CustomHighlighter {
 public:
  CustomFoldHighlighter();
  ~CustomFoldHighlighter() override;

  // --- configurations
  [[nodiscard]] virtual CustomFoldConfig* FoldConfigAt(int i) const;
  // BeginUpdate; copy `config` into the i-th configuration; EndUpdate.
  virtual void SetFoldConfigAt(int i, const CustomFoldConfig& config);
  // Block types below this number have a configuration that OpenFoldBlock honours.
  [[nodiscard]] virtual int FoldConfigCount() const { return 0; }
  // The length of the configuration array.
  [[nodiscard]] virtual int FoldConfigInternalCount() const { return 0; }

  // --- queries of the editor control (it sets CurrentText first)
  [[nodiscard]] virtual int FoldsOpenedAt(int line, FoldFilter filter = {});
  [[nodiscard]] virtual int FoldsClosedAt(int line, FoldFilter filter = {});
  [[nodiscard]] virtual int FoldEndLevel(int line, FoldFilter filter = {});
  [[nodiscard]] virtual int FoldMinLevel(int line, FoldFilter filter = {});
  // The type of the index-th block (from the outermost) open at the end of the line.
  [[nodiscard]] virtual std::optional<FoldBlockType> NestedFoldType(int line, int index, FoldFilter filter = {});
  [[nodiscard]] virtual int FoldGroupCount() const { return 1; }
  [[nodiscard]] virtual int FindLineWithMinLevel(int line, int level, FoldFilter filter = {});
  // The line on which the index-th fold opened on `line` (0 = outermost) ends.
  [[nodiscard]] virtual int FoldLastLine(int line, int index, FoldFilter filter = {});
  // How many lines the index-th fold of `line` hides.
  [[nodiscard]] virtual int FoldSpanLines(int line, int index);
  // The fold nodes of `line`, scanned again on demand; the caller may keep the pointer.
  [[nodiscard]] std::shared_ptr<FoldNodeInfoList> FoldNodeList(int line);
  // The block type `depth` levels below the top of the current range (0 = the top).
  [[nodiscard]] FoldBlockType TopFoldBlockType(int depth = 0) const;

  // --- LineState
  [[nodiscard]] LineState SaveLineState() override;
  void RestoreLineState(LineState state) override;
  void ResetLineState() override;
  void StartLine(std::string_view text, int line) override;
  [[nodiscard]] HighlighterCapabilities Capabilities() const override;

  // The range stored for `line` in the current state list, or null.
  [[nodiscard]] const CustomHighlighterRange* StoredRange(int line) const;
  [[nodiscard]] CustomHighlighterRange* CurrentRange() const { return currentRange_.get(); }
  [[nodiscard]] CustomCodeFoldBlock* RootFoldBlock() const { return root_.get(); }
  [[nodiscard]] bool IsCollectingNodes() const { return collectingNodes_; }
  // The pool this highlighter interns into (shared by its class on the thread that made it).
  [[nodiscard]] const CustomHighlighterRanges& RangePool() const { return *pool_; }

 protected:
  // Runs the construction steps that need the language's overrides: the configuration array,
  // the class's range pool, the root block and the current range. The most-derived constructor
  // calls it first.
  void InitFoldHighlighter();

  // A configuration with AllowedModes [fmFold], Essential true; languages give other modes per type.
  [[nodiscard]] virtual std::unique_ptr<CustomFoldConfig> NewFoldConfig(int i);
  // NewFoldConfig(i), change callback to FoldConfigChanged, Enabled false.
  [[nodiscard]] virtual std::unique_ptr<CustomFoldConfig> SetUpFoldConfig(int i);
  virtual void FoldConfigChanged();
  // A new, empty range of the language's own range class.
  [[nodiscard]] virtual std::unique_ptr<CustomHighlighterRange> CreateRange() const;
  [[nodiscard]] virtual std::unique_ptr<CustomCodeFoldBlock> CreateRootFoldBlock();

  // Pushes a block unless its configuration is disabled and not essential (force overrides).
  CustomCodeFoldBlock* OpenFoldBlock(FoldBlockType type, bool increaseLevel = true, bool force = false);
  void CloseFoldBlock(bool decreaseLevel = true);

  // Node collection, while IsCollectingNodes().
  virtual void CollectNode(bool isClose, FoldBlockType type, bool levelFlag);
  virtual void InitNode(FoldNodeInfo& node, bool isClose, FoldBlockType type, FoldActions actions);
  virtual void PairNodes(FoldNodeInfo& closeNode);
  // Start and end (exclusive) column of the current token.
  [[nodiscard]] virtual std::pair<int, int> TokenBounds() const;
  [[nodiscard]] virtual std::shared_ptr<FoldNodeInfoList> CreateNodeList();
  virtual void ScanNodes();
  [[nodiscard]] FoldNodeInfoList* CollectingList() const { return collectingList_; }
  [[nodiscard]] virtual int CurrentFoldMinDepth() const { return currentRange_->FoldMinDepth; }
  [[nodiscard]] virtual int CurrentFoldDepth() const { return currentRange_->FoldDepth; }

  int ScanLines(int first, int last, bool stopAtLast) override;
  void CurrentTextChanged() override;
  // Lines of the current text (0 without one).
  [[nodiscard]] int TextLineCount() const;

 private:
  void DropNodeListCache();
  void RequireInitialized() const;

  std::vector<std::unique_ptr<CustomFoldConfig>> configs_;
  std::unique_ptr<CustomHighlighterRange> currentRange_;
  std::shared_ptr<CustomHighlighterRanges> pool_;
  std::unique_ptr<CustomCodeFoldBlock> root_;
  std::shared_ptr<FoldNodeInfoList> nodeListCache_;
  FoldNodeInfoList* collectingList_ = nullptr;
  bool collectingNodes_ = false;
  bool initialized_ = false;
};

}  // namespace ostrel
