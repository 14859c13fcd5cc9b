/*
 * Tracks nested code blocks while text is scanned and answers fold questions per line. The current
 * range holds a pointer into a tree of block types plus depth counters, which OpenFoldBlock and
 * CloseFoldBlock move. At the end of a line the range is interned in a pool and serves as that
 * line's state, from which a later scan resumes and the level queries read. Fold nodes are not
 * stored: FoldNodeList scans a single line again with collecting switched on. The language's
 * constructor must call InitFoldHighlighter before any of this works.
 */
#include "highlight/fold_highlighter.h"

#include <utility>

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <typeindex>
#include <unordered_set>
#include <utility>

namespace ostrel {

namespace {

// Compares instead of subtracting, so distant values cannot overflow and unsigned ones cannot
// wrap.
template <typename T>
int Cmp(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Multiplication carries bits only upwards; adding h >> 29 brings the high bits of the previous
// hash back down, where the table index is taken.
std::size_t Mix(std::size_t h, std::size_t v) { return (h ^ v) * 0x100000001B3ull + (h >> 29); }

// Folding and hiding both yield FaFold and differ in the second action. For example, fmFold with
// fmMarkup gives FaFold, FaFoldable and FaMarkup.
FoldActions ActionsOf(FoldConfigModes modes) {
  FoldActions a;
  if (modes.Has(fmFold)) a += {FaFold, FaFoldable};
  if (modes.Has(fmHide)) a += {FaFold, FaHideable};
  if (modes.Has(fmMarkup)) a += {FaMarkup};
  if (modes.Has(fmOutline)) a += {FaOutline};
  return a;
}

// One pool per highlighter class and thread, alive while an instance of the class made on that
// thread is: interning is not guarded, so highlighters that scan on different threads at once
// (the command line's export of a large text) must not share a pool.
std::map<std::type_index, std::weak_ptr<CustomHighlighterRanges>>& PoolRegistry() {
  thread_local std::map<std::type_index, std::weak_ptr<CustomHighlighterRanges>> pools;
  return pools;
}

// The registry holds weak references, so the highlighters alone keep a pool alive and an expired
// entry is replaced by a new pool.
std::shared_ptr<CustomHighlighterRanges> PoolFor(std::type_index key) {
  auto& registry = PoolRegistry();
  auto it = registry.find(key);
  if (it != registry.end()) {
    if (auto pool = it->second.lock()) return pool;
  }
  // The deleter runs on whichever thread drops the last reference and sees that thread's registry.
  // The expired() test keeps it from erasing the entry of another pool that is still in use under
  // the same key.
  std::shared_ptr<CustomHighlighterRanges> pool(new CustomHighlighterRanges(), [key](CustomHighlighterRanges* p) {
    auto& reg = PoolRegistry();
    auto found = reg.find(key);
    if (found != reg.end() && found->second.expired()) reg.erase(found);
    delete p;
  });
  registry[key] = pool;
  return pool;
}

}  // namespace

// --- CustomFoldConfig

CustomFoldConfig::CustomFoldConfig() = default;

CustomFoldConfig::CustomFoldConfig(FoldConfigModes allowedModes, bool essential)
    : essential_(essential), modes_(allowedModes), allowedModes_(allowedModes), modeActions_(ActionsOf(allowedModes)) {}

void CustomFoldConfig::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Changed();
}

void CustomFoldConfig::SetModes(FoldConfigModes value) {
  // Modes that are not allowed are dropped before the comparison. With only fmFold allowed, asking
  // for fmFold and fmMarkup gives fmFold, and nothing is reported if that was already set.
  value = value * allowedModes_;
  if (modes_ == value) return;
  modes_ = value;
  modeActions_ = ActionsOf(modes_);
  Changed();
}

// Widening the allowed modes does not switch the new ones on; they stay off until SetModes asks
// for them. The field is stored first because SetModes masks with it.
void CustomFoldConfig::SetAllowedModes(FoldConfigModes value) {
  if (allowedModes_ == value) return;
  allowedModes_ = value;
  // Narrowing the allowed modes narrows the modes; that reports the change when they shrink.
  FoldConfigModes narrowed = modes_ * value;
  if (narrowed == modes_) {
    Changed();
  } else {
    SetModes(narrowed);
  }
}

// The allowed modes go before the modes, since SetModes would otherwise cut the new modes down to
// the old allowed set. This can report up to three changes, and essential_ is not copied.
void CustomFoldConfig::Assign(const CustomFoldConfig& source) {
  SetEnabled(source.enabled_);
  SetAllowedModes(source.allowedModes_);
  SetModes(source.modes_);
}

void CustomFoldConfig::Changed() {
  if (OnChange) OnChange(this);
}

// --- CustomCodeFoldBlock

CustomCodeFoldBlock::~CustomCodeFoldBlock() {
  // Deeply nested text makes a deep tree; take it apart without recursion, so that destroying
  // the highlighter of a file with a hundred thousand nested blocks cannot overflow the stack.
  std::vector<std::unique_ptr<CustomCodeFoldBlock>> pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<CustomCodeFoldBlock> block = std::move(pending.back());
    pending.pop_back();
    // The children are moved out before their block is destroyed, so its own destructor finds none
    // and does not recurse. For a plain chain of blocks, pending never holds more than one entry.
    for (auto& child : block->children_) pending.push_back(std::move(child));
    block->children_.clear();
  }
}

// Only a root may be retyped. For other blocks the type is the key under which Child finds them,
// and ranges already refer to them by address.
void CustomCodeFoldBlock::SetBlockType(FoldBlockType type) {
  if (parent_ != nullptr) throw HighlightError("Attempt to modify a FoldBlock");
  blockType_ = type;
}

// Finds or creates the child, so the same sequence of open types leads to the same block. Opening,
// closing and reopening type 3 gives one address both times, which lets Compare treat equal Top
// pointers as equal nesting. The blocks are held by unique_ptr, so their addresses survive growth
// of the vector.
CustomCodeFoldBlock* CustomCodeFoldBlock::Child(FoldBlockType type) {
  for (auto& c : children_) {
    if (c->blockType_ == type) return c.get();
  }
  auto child = std::make_unique<CustomCodeFoldBlock>();
  child->blockType_ = type;
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

// --- CustomHighlighterRange

std::unique_ptr<CustomHighlighterRange> CustomHighlighterRange::Clone() const {
  auto r = std::make_unique<CustomHighlighterRange>();
  r->Assign(this);
  return r;
}

int CustomHighlighterRange::Compare(const CustomHighlighterRange& other) const {
  if (int c = Cmp(LanguageState, other.LanguageState)) return c;
  if (int c = Cmp(reinterpret_cast<std::uintptr_t>(Top), reinterpret_cast<std::uintptr_t>(other.Top))) return c;
  if (int c = Cmp(NestMinDepth, other.NestMinDepth)) return c;
  if (int c = Cmp(NestDepth, other.NestDepth)) return c;
  if (int c = Cmp(FoldMinDepth, other.FoldMinDepth)) return c;
  return Cmp(FoldDepth, other.FoldDepth);
}

// Must use no field that Compare ignores, or equal ranges could hash differently and be stored
// twice. Pointers lose their low four bits, which alignment leaves nearly constant.
std::size_t CustomHighlighterRange::Hash() const {
  std::size_t h = 0xCBF29CE484222325ull;
  h = Mix(h, static_cast<std::size_t>(LanguageState));
  h = Mix(h, reinterpret_cast<std::uintptr_t>(Top) >> 4);
  // Two depths share one word: minimum 1 and depth 2 give 0x100000002. The cast through uint32
  // keeps a negative depth from spreading its sign into the upper half.
  h = Mix(h, static_cast<std::size_t>(static_cast<std::uint32_t>(NestMinDepth)) << 32 |
                 static_cast<std::uint32_t>(NestDepth));
  h = Mix(h, static_cast<std::size_t>(static_cast<std::uint32_t>(FoldMinDepth)) << 32 |
                 static_cast<std::uint32_t>(FoldDepth));
  return h;
}

// At the depth limit nothing changes and null is returned. The range does not record
// increaseLevel, so the matching Pop must be given the same value, or FoldDepth drifts away from
// the blocks.
CustomCodeFoldBlock* CustomHighlighterRange::Push(FoldBlockType type, bool increaseLevel) {
  if (AtMaxFoldDepth()) return nullptr;
  Top = Top->Child(type);
  ++NestDepth;
  if (increaseLevel) ++FoldDepth;
  return Top;
}

void CustomHighlighterRange::Pop(bool decreaseLevel) {
  // The root has no parent and is never popped, so surplus closers cannot take the depths below
  // zero.
  if (Top == nullptr || Top->Parent() == nullptr) return;
  Top = Top->Parent();
  --NestDepth;
  // Remembers the lowest depth reached on the line. A line that starts at depth 2, closes one
  // block and opens another ends at 2 with minimum 1; the end depth alone would hide both events.
  NestMinDepth = std::min(NestMinDepth, NestDepth);
  if (decreaseLevel) {
    --FoldDepth;
    FoldMinDepth = std::min(FoldMinDepth, FoldDepth);
  }
}

void CustomHighlighterRange::Clear() {
  FoldDepth = NestDepth = FoldMinDepth = NestMinDepth = 0;
  LanguageState = 0;
  Top = nullptr;
}

void CustomHighlighterRange::Assign(const CustomHighlighterRange* source) {
  if (source == nullptr) {
    Clear();
    return;
  }
  FoldDepth = source->FoldDepth;
  NestDepth = source->NestDepth;
  FoldMinDepth = source->FoldMinDepth;
  NestMinDepth = source->NestMinDepth;
  LanguageState = source->LanguageState;
  Top = source->Top;
}

// --- CustomHighlighterRanges

struct CustomHighlighterRanges::Impl {
  struct HashOf {
    std::size_t operator()(const CustomHighlighterRange* r) const { return r->Hash(); }
  };
  struct Equal {
    bool operator()(const CustomHighlighterRange* a, const CustomHighlighterRange* b) const {
      // The type is compared first, so ranges of different classes never count as equal, even when
      // the fields Compare looks at match.
      return typeid(*a) == typeid(*b) && a->Compare(*b) == 0;
    }
  };
  std::unordered_set<const CustomHighlighterRange*, HashOf, Equal> set;
  // Owns the objects that the set and both shortcuts point to. Nothing is removed while the pool
  // lives, so pointers handed out stay valid that long.
  std::vector<std::unique_ptr<CustomHighlighterRange>> owned;
  // Consecutive lines often end in the same state; one comparison then spares the hash lookup.
  const CustomHighlighterRange* last = nullptr;
  // The states met recently, by hash: a text returns to a few states again and again, and a
  // direct look here is cheaper than the set's.
  std::array<const CustomHighlighterRange*, 256> recent{};
};

CustomHighlighterRanges::CustomHighlighterRanges() : impl_(std::make_unique<Impl>()) { impl_->set.reserve(256); }

CustomHighlighterRanges::~CustomHighlighterRanges() = default;

// Returns one shared pointer for all equal states, so two line states can be compared by address.
// The cheap checks come first: the last result, then the recent slot, then the set, and only an
// unknown state is cloned. Interned ranges must not be modified, because the set relies on their
// hash.
const CustomHighlighterRange* CustomHighlighterRanges::Intern(const CustomHighlighterRange* range) {
  if (range == nullptr) return nullptr;
  if (impl_->last != nullptr && Impl::Equal()(impl_->last, range)) return impl_->last;
  const std::size_t hash = range->Hash();
  // A reference, so the assignments below refill the slot. Two hashes sharing one of the 256 slots
  // only displace each other: each hit is confirmed by Equal, and a miss falls through to the set.
  const CustomHighlighterRange*& recent = impl_->recent[(hash ^ (hash >> 17)) & 255];
  if (recent != nullptr && Impl::Equal()(recent, range)) return impl_->last = recent;
  auto it = impl_->set.find(range);
  if (it != impl_->set.end()) return impl_->last = recent = *it;
  auto copy = range->Clone();
  const CustomHighlighterRange* stored = copy.get();
  // Ownership is taken before the raw pointer enters the set, so a failing push_back leaves no
  // dangling entry there.
  impl_->owned.push_back(std::move(copy));
  impl_->set.insert(stored);
  return impl_->last = recent = stored;
}

std::size_t CustomHighlighterRanges::Size() const { return impl_->set.size(); }

// --- FoldNodeInfoList

int FoldNodeInfoList::Count(FoldActions actions, int group) const {
  // Minus one marks an outdated list, as opposed to a line that has no matching nodes.
  if (!valid_) return -1;
  if (actions.Empty() && group == 0) return static_cast<int>(nodes_.size());
  int n = 0;
  for (const FoldNodeInfo& node : nodes_) {
    if (node.Actions.Contains(actions) && (group == 0 || node.Group == group)) ++n;
  }
  return n;
}

FoldNodeInfo FoldNodeInfoList::Item(int i, FoldActions actions, int group) const {
  if (valid_ && i >= 0) {
    // Asked in order, item i+1 is searched from where item i was found.
    int n = 0;
    size_t from = 0;
    const ItemCache& c = itemCache_;
    // The cached position helps only for the same filter and an item at or after it. If item 4 was
    // found at node 9, item 5 starts counting from 4 at node 9, while item 3 starts again from
    // node 0.
    if (c.index >= 0 && c.index <= i && c.actions == actions && c.group == group && c.at < nodes_.size()) {
      n = c.index;
      from = c.at;
    }
    for (size_t k = from; k < nodes_.size(); ++k) {
      const FoldNodeInfo& node = nodes_[k];
      if (!node.Actions.Contains(actions) || (group != 0 && node.Group != group)) continue;
      if (n == i) {
        itemCache_ = {actions, group, i, k};
        // A copy is returned, so the filter-dependent index does not get into the stored node.
        FoldNodeInfo found = node;
        found.IndexInFilter = i;
        return found;
      }
      ++n;
    }
  }
  // An invalid list, a negative index or one past the last match ends here; callers recognise it
  // by FaNone and index -1.
  FoldNodeInfo placeholder;
  placeholder.Line = line_;
  placeholder.IndexInFilter = -1;
  placeholder.Actions = {FaNone};
  return placeholder;
}

// Also makes an invalidated list usable again. Line -1 matches no real line, so the next
// FoldNodeList request collects anew.
void FoldNodeInfoList::Clear() {
  nodes_.clear();
  pairedOpener_.clear();
  nextPairedOpener_ = -1;
  itemCache_ = {};
  valid_ = true;
  line_ = -1;
}

FoldNodeInfo& FoldNodeInfoList::Add(FoldNodeInfo node) {
  node.IndexInLine = static_cast<std::int32_t>(nodes_.size());
  nodes_.push_back(node);
  // Keeps pairedOpener_ parallel to nodes_. The value that PairNodes left for this node is taken
  // and reset to -1, so the next node does not inherit it.
  pairedOpener_.push_back(std::exchange(nextPairedOpener_, -1));
  itemCache_ = {};
  return nodes_.back();
}

// --- CustomFoldHighlighter

CustomFoldHighlighter::CustomFoldHighlighter() = default;

CustomFoldHighlighter::~CustomFoldHighlighter() {
  // The cached list may outlive us in a caller's hands; it must not point back here.
  if (nodeListCache_) nodeListCache_->SetHighlighter(nullptr);
}

void CustomFoldHighlighter::InitFoldHighlighter() {
  // The first call wins. Virtual calls and typeid inside a constructor see only the class being
  // constructed, so a base class calling this early would fix its own configs and pool for the
  // derived language.
  if (initialized_) return;
  const int n = FoldConfigInternalCount();
  configs_.clear();
  configs_.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) configs_.push_back(SetUpFoldConfig(i));
  pool_ = PoolFor(std::type_index(typeid(*this)));
  root_ = CreateRootFoldBlock();
  currentRange_ = CreateRange();
  currentRange_->Top = root_.get();
  initialized_ = true;
}

void CustomFoldHighlighter::RequireInitialized() const {
  if (!initialized_) {
    throw std::logic_error("CustomFoldHighlighter: the language's constructor must call InitFoldHighlighter()");
  }
}

CustomFoldConfig* CustomFoldHighlighter::FoldConfigAt(int i) const {
  if (i < 0 || i >= static_cast<int>(configs_.size())) return nullptr;
  return configs_[static_cast<size_t>(i)].get();
}

void CustomFoldHighlighter::SetFoldConfigAt(int i, const CustomFoldConfig& config) {
  CustomFoldConfig* mine = FoldConfigAt(i);
  if (mine == nullptr) return;
  BeginUpdate();
  mine->Assign(config);
  EndUpdate();
}

std::unique_ptr<CustomFoldConfig> CustomFoldHighlighter::NewFoldConfig(int /*i*/) {
  return std::make_unique<CustomFoldConfig>(FoldConfigModes{fmFold}, true);
}

std::unique_ptr<CustomFoldConfig> CustomFoldHighlighter::SetUpFoldConfig(int i) {
  auto config = NewFoldConfig(i);
  // The handler holds a bare this, so a config must not outlive its highlighter.
  config->OnChange = [this](CustomFoldConfig*) { FoldConfigChanged(); };
  config->SetEnabled(false);
  return config;
}

void CustomFoldHighlighter::FoldConfigChanged() {
  // Disabling a type can stop its blocks from being pushed at all, so stored line states may no
  // longer fit and a rescan is requested before listeners are told.
  SetRescanOnChange();
  NotifyHighlightChanged();
}

std::unique_ptr<CustomHighlighterRange> CustomFoldHighlighter::CreateRange() const {
  return std::make_unique<CustomHighlighterRange>();
}

std::unique_ptr<CustomCodeFoldBlock> CustomFoldHighlighter::CreateRootFoldBlock() {
  return std::make_unique<CustomCodeFoldBlock>();
}

HighlighterCapabilities CustomFoldHighlighter::Capabilities() const {
  return static_cast<HighlighterCapabilities>(CustomHighlighter::Capabilities() |
                                              static_cast<HighlighterCapabilities>(HighlighterCapability::CodeFolding));
}

// Depth 0 is the innermost open block and 1 the one around it. Going past the root gives 0, which
// cannot be told from a block of type 0.
FoldBlockType CustomFoldHighlighter::TopFoldBlockType(int depth) const {
  if (!currentRange_) return 0;
  const CustomCodeFoldBlock* block = currentRange_->Top;
  while (block != nullptr && depth > 0) {
    block = block->Parent();
    --depth;
  }
  return block != nullptr ? block->BlockType() : 0;
}

// A type that is disabled and not essential is left out of the nesting unless forced, and null
// tells the caller that nothing was opened. Types without a config are not filtered. The node is
// collected before Push because InitNode reads the current depths as the levels before the block.
CustomCodeFoldBlock* CustomFoldHighlighter::OpenFoldBlock(FoldBlockType type, bool increaseLevel, bool force) {
  if (type >= 0 && type < FoldConfigCount() && !force) {
    const CustomFoldConfig* config = FoldConfigAt(static_cast<int>(type));
    if (config != nullptr && !config->Enabled() && !config->Essential()) return nullptr;
  }
  // A block beyond the depth limit is not pushed, so it must not show a node either: the node
  // would open a fold the levels never have.
  if (collectingNodes_ && !currentRange_->AtMaxFoldDepth()) CollectNode(false, type, increaseLevel);
  return currentRange_->Push(type, increaseLevel);
}

void CustomFoldHighlighter::CloseFoldBlock(bool decreaseLevel) {
  // Closing with nothing open changes nothing, so it yields no node either.
  const CustomCodeFoldBlock* top = currentRange_->Top;
  if (top == nullptr || top->Parent() == nullptr) return;
  // Collected before Pop, while the block's type is still on top and the depths still include it.
  if (collectingNodes_) CollectNode(true, TopFoldBlockType(0), decreaseLevel);
  currentRange_->Pop(decreaseLevel);
}

void CustomFoldHighlighter::CollectNode(bool isClose, FoldBlockType type, bool /*levelFlag*/) {
  if (!collectingNodes_ || collectingList_ == nullptr) return;
  const bool hasConfig = type >= 0 && type < FoldConfigCount();
  const CustomFoldConfig* config = hasConfig ? FoldConfigAt(static_cast<int>(type)) : nullptr;
  const bool enabled = config != nullptr && config->Enabled();
  FoldActions actions;
  if (!isClose) {
    // A configured but disabled type keeps just these two actions, so its node is listed without
    // being foldable. A type without any config gets the full set below.
    actions = {FaOpen, FaOpensFold};
    if (enabled) {
      actions += config->ModeActions();
    } else if (!hasConfig) {
      actions = {FaOpen, FaFold, FaFoldable, FaMarkup, FaOutline, FaOpensFold};
    }
  } else {
    actions = {FaClose, FaClosesFold};
    if (enabled) {
      actions += config->ModeActions();
    } else if (!hasConfig) {
      actions = {FaClose, FaFold, FaFoldable, FaMarkup, FaOutline, FaClosesFold};
    }
    // A fold is started from its opener, so closers lose these two. With fmFold enabled, an opener
    // has FaOpen, FaOpensFold, FaFold and FaFoldable, and its closer FaClose, FaClosesFold and
    // FaFold.
    actions -= {FaFoldable, FaHideable};
  }
  FoldNodeInfo node;
  InitNode(node, isClose, type, actions);
  collectingList_->Add(node);
}

void CustomFoldHighlighter::InitNode(FoldNodeInfo& node, bool isClose, FoldBlockType type, FoldActions actions) {
  const auto [start, end] = TokenBounds();
  node.Line = LineIndex();
  node.StartColumn = start;
  node.EndColumn = end;
  node.BlockType = type;
  node.CompatibleType = type;
  node.Actions = actions + FoldActions{FaMultiLine};
  node.Group = 1;
  node.FoldLevelBefore = currentRange_->FoldDepth;
  node.NestLevelBefore = currentRange_->NestDepth;
  const int delta = isClose ? -1 : 1;
  // Nesting changes for each block, the fold level only for nodes with FaFold. An opener at nest 3
  // and fold 2 gives 4 and 3 with FaFold, but 4 and 2 without it.
  node.NestLevelAfter = node.NestLevelBefore + delta;
  node.FoldLevelAfter = actions.Has(FaFold) ? node.FoldLevelBefore + delta : node.FoldLevelBefore;
  // A block opened on this line: its opener is among the nodes collected so far.
  if (isClose && CurrentFoldMinDepth() < node.FoldLevelBefore) PairNodes(node);
}

// Runs before the closer is added to the list, so the search starts at the node just before it.
void CustomFoldHighlighter::PairNodes(FoldNodeInfo& closeNode) {
  if (collectingList_ == nullptr) return;
  // Searched backwards, a closer already paired is passed with the nodes between it and its
  // opener: they stand inside a block closed before this one opened, at deeper levels. So each
  // search costs about one step however many pairs the line holds or how deep they nest (a line
  // of 300,000 nested braces took minutes node by node).
  for (int i = collectingList_->CountAll() - 1; i >= 0; --i) {
    // For two nested pairs starting at level 0, the openers are nodes 0 and 1 and the inner closer
    // is node 2. The outer closer jumps from 2 to 1, whose level after is 2 instead of the wanted
    // 1, and then matches node 0.
    if (const int opener = collectingList_->PairedOpener(i); opener >= 0 && opener < i) {
      i = opener + 1;  // the loop's step lands on the opener
      continue;
    }
    FoldNodeInfo& opener = collectingList_->NodeAt(i);
    if (opener.BlockType != closeNode.BlockType || opener.Group != closeNode.Group) continue;
    if (!opener.Actions.Has(FaOpensFold) || opener.FoldLevelAfter != closeNode.FoldLevelBefore) continue;
    // The closer has no index yet, so the opener is parked here and the Add that follows in
    // CollectNode stores it.
    collectingList_->SetNextPairedOpener(i);
    opener.Actions.Exclude(FaMultiLine).Include(FaSingleLine).Include(FaPairOpener);
    closeNode.Actions.Exclude(FaMultiLine).Include(FaSingleLine).Include(FaPairCloser);
    // A block that opens and closes on one line has no further lines to fold away. A hideable pair
    // can still be hidden, so it keeps FaFold; other pairs lose their fold actions altogether.
    if (opener.Actions.Has(FaHideable)) {
      opener.Actions.Exclude(FaFoldable);
      closeNode.Actions.Exclude(FaFoldable);
    } else {
      opener.Actions -= {FaFold, FaFoldable, FaOpensFold};
      closeNode.Actions -= {FaFold, FaFoldable, FaClosesFold};
    }
    return;
  }
}

std::pair<int, int> CustomFoldHighlighter::TokenBounds() const {
  const int start = TokenStart();
  // The end is exclusive: a token of three bytes starting at 4 gives 4 and 7.
  return {start, start + static_cast<int>(TokenSpan().size())};
}

std::shared_ptr<FoldNodeInfoList> CustomFoldHighlighter::CreateNodeList() {
  return std::make_shared<FoldNodeInfoList>();
}

// Running through the line is enough, because the open and close calls made on the way fill the
// collecting list.
void CustomFoldHighlighter::ScanNodes() { SkipToLineEnd(); }

// --- LineState

LineState CustomFoldHighlighter::SaveLineState() { return pool_->Intern(currentRange_.get()); }

void CustomFoldHighlighter::RestoreLineState(LineState state) {
  RequireInitialized();
  // Copied, not referenced, since scanning changes the current range while the interned one is
  // shared between lines. A null state clears the range, and the root must then be put back
  // because Push dereferences Top.
  currentRange_->Assign(static_cast<const CustomHighlighterRange*>(state));
  if (currentRange_->Top == nullptr) currentRange_->Top = root_.get();
}

void CustomFoldHighlighter::ResetLineState() {
  RequireInitialized();
  currentRange_->Clear();
  currentRange_->Top = root_.get();
}

void CustomFoldHighlighter::StartLine(std::string_view text, int line) {
  CustomHighlighter::StartLine(text, line);
  // The restored state still carries the minimum of the line before. Starting each line from its
  // own depth makes the minimum describe this line alone.
  currentRange_->FoldMinDepth = currentRange_->FoldDepth;
  currentRange_->NestMinDepth = currentRange_->NestDepth;
}

// --- the node list

void CustomFoldHighlighter::DropNodeListCache() {
  if (!nodeListCache_) return;
  // A list held only by the cache is emptied and reused. One that a caller also holds is marked
  // invalid and let go, so the caller can notice that it is outdated.
  if (nodeListCache_.use_count() == 1) {
    nodeListCache_->Clear();
  } else {
    nodeListCache_->Invalidate();
    nodeListCache_.reset();
  }
}

std::shared_ptr<FoldNodeInfoList> CustomFoldHighlighter::FoldNodeList(int line) {
  RequireInitialized();
  // A caller still holding the previous list keeps its contents; refilling it for another line
  // would change them under that caller.
  if (nodeListCache_ && nodeListCache_.use_count() > 1) nodeListCache_.reset();
  if (!nodeListCache_) {
    nodeListCache_ = CreateNodeList();
    nodeListCache_->SetHighlighter(this);
  } else if (HasInvalidLines()) {
    // Lines waiting for a rescan can make the nodes stale. Clearing also forgets the line number,
    // which forces the collection below even for the same line.
    nodeListCache_->Clear();
  }
  if (line >= 0 && line != nodeListCache_->Line()) {
    nodeListCache_->Clear();
    nodeListCache_->SetLine(line);
    if (CurrentText() != nullptr && line < CurrentText()->LineCount() && CurrentRanges() != nullptr) {
      struct Collecting {
        CustomFoldHighlighter& hl;
        // Runs on exceptions too; otherwise later ordinary scans would go on adding nodes to this
        // list.
        ~Collecting() {
          hl.collectingNodes_ = false;
          hl.collectingList_ = nullptr;
        }
      } guard{*this};
      collectingNodes_ = true;
      collectingList_ = nodeListCache_.get();
      // Collecting is already on at this point, so a block opened or closed while moving to the
      // line is recorded as well.
      StartAtLine(line);
      ScanNodes();
    }
  }
  return nodeListCache_;
}

int CustomFoldHighlighter::ScanLines(int first, int last, bool stopAtLast) {
  // Dropped before scanning, because the scan moves the current range and may replace the states
  // the nodes were made from.
  DropNodeListCache();
  return CustomHighlighter::ScanLines(first, last, stopAtLast);
}

void CustomFoldHighlighter::CurrentTextChanged() {
  DropNodeListCache();
  CustomHighlighter::CurrentTextChanged();
}

// --- level queries

int CustomFoldHighlighter::TextLineCount() const { return CurrentText() != nullptr ? CurrentText()->LineCount() : 0; }

const CustomHighlighterRange* CustomFoldHighlighter::StoredRange(int line) const {
  if (CurrentRanges() == nullptr || line < 0 || line >= CurrentRanges()->Count()) return nullptr;
  return static_cast<const CustomHighlighterRange*>(CurrentRanges()->Slot(line));
}

int CustomFoldHighlighter::FoldEndLevel(int line, FoldFilter /*filter*/) {
  if (line < 0 || line >= TextLineCount() - 1) return 0;
  const CustomHighlighterRange* r = StoredRange(line);
  return r != nullptr ? r->FoldDepth : 0;
}

int CustomFoldHighlighter::FoldMinLevel(int line, FoldFilter /*filter*/) {
  if (line < 0 || line >= TextLineCount() - 1) return 0;
  const CustomHighlighterRange* r = StoredRange(line);
  return r != nullptr ? r->FoldMinDepth : 0;
}

int CustomFoldHighlighter::FoldsOpenedAt(int line, FoldFilter filter) {
  if (line < 0 || line >= TextLineCount()) return 0;
  // With minimum 1 and end 3, two folds start on the line and are still open at its end; those
  // opened and closed within the line do not count.
  return FoldEndLevel(line, filter) - FoldMinLevel(line, filter);
}

int CustomFoldHighlighter::FoldsClosedAt(int line, FoldFilter filter) {
  if (line < 0 || line >= TextLineCount()) return 0;
  return FoldEndLevel(line - 1, filter) - FoldMinLevel(line, filter);
}

std::optional<FoldBlockType> CustomFoldHighlighter::NestedFoldType(int /*line*/, int /*index*/, FoldFilter /*filter*/) {
  return std::nullopt;
}

int CustomFoldHighlighter::FindLineWithMinLevel(int line, int level, FoldFilter filter) {
  const int n = TextLineCount();
  for (int l = std::max(line, 0); l < n; ++l) {
    if (FoldMinLevel(l, filter) <= level) return l;
  }
  // Reached for a negative level or a start beyond the text; an empty text gives -1.
  return n - 1;
}

int CustomFoldHighlighter::FoldLastLine(int line, int index, FoldFilter filter) {
  // Index 0 is the outermost fold opened on the line. With minimum 1 and end 3, index 0 gives e =
  // 2 and the search wants a line whose minimum is at most 1; index 1 gives 3 and wants 2. Larger
  // indexes are capped at the innermost fold.
  const int e = std::min(FoldMinLevel(line, filter) + index + 1, FoldEndLevel(line, filter));
  return FindLineWithMinLevel(line + 1, e - 1, filter);
}

int CustomFoldHighlighter::FoldSpanLines(int line, int index) {
  int c = FoldLastLine(line, index);
  if (FoldMinLevel(c) < FoldEndLevel(c)) --c;
  return c - line;
}

}  // namespace ostrel
