/*
 * Scans a text line by line and stores the scanner state reached at each line's end, so that after
 * an edit the scan can stop once a stored state comes out unchanged. The text's hooks widen a
 * pending region in HighlighterRangeList, and the scan routines work it off, whole or in slices,
 * then report the affected lines to the text. AttachToText must create the state list before
 * SetCurrentText can pick it up. The same base class keeps the sorted attribute list and passes
 * setting changes to the registered handlers, with BeginUpdate and EndUpdate merging several into
 * one call.
 */
#include "highlight/highlighter.h"

#include <algorithm>
#include <typeinfo>

namespace ostrel {

namespace {

// Orders by bytes with ASCII letters folded to upper case; when one string is a prefix of the
// other, the shorter comes first. RegisterAttribute relies on this order for both sorting and
// duplicate detection.
int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 32);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Resets the scanning flag however the scan ends, so an error from a language leaves no flag set.
class ScanningGuard {
 public:
  explicit ScanningGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~ScanningGuard() { flag_ = false; }
  ScanningGuard(const ScanningGuard&) = delete;
  ScanningGuard& operator=(const ScanningGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

CharSet MakeCharSet(std::string_view chars) {
  CharSet set;
  // Where char is signed, a byte from 128 up would be negative and turn into a huge bit index; the
  // cast keeps it within 0 to 255.
  for (char c : chars) set.set(static_cast<unsigned char>(c));
  return set;
}

CharSet AlnumUnderscoreChars() {
  return MakeCharSet("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
}

CharSet AlnumUnderscoreHighChars() {
  CharSet set = AlnumUnderscoreChars();
  for (int c = 128; c < 256; ++c) set.set(static_cast<size_t>(c));
  return set;
}

// --- DividerDrawConfig

void DividerDrawConfig::SetMaxDrawDepth(std::int32_t value) {
  if (maxDrawDepth_ == value) return;
  maxDrawDepth_ = value;
  Changed();
}

void DividerDrawConfig::SetTopColor(Color value) {
  if (topColor_ == value) return;
  topColor_ = value;
  Changed();
}

void DividerDrawConfig::SetNestColor(Color value) {
  if (nestColor_ == value) return;
  nestColor_ = value;
  Changed();
}

void DividerDrawConfig::Assign(const DividerDrawConfig& source) {
  maxDrawDepth_ = source.maxDrawDepth_;
  OnChange = source.OnChange;
}

void DividerDrawConfig::Changed() {
  if (OnChange) OnChange(this);
}

// --- HighlighterRangeList

void HighlighterRangeList::LineChanged(int line) {
  if (RescanFirst < 0) {
    RescanFirst = RescanLast = line;
  } else if (line < RescanFirst) {
    RescanFirst = line;
  } else if (line > RescanLast) {
    RescanLast = line;
  }
}

void HighlighterRangeList::LinesInserted(int line, int count) {
  if (RescanFirst < 0 || RescanFirst > line) RescanFirst = line;
  // A region already reaching the insertion point moves its end along with the text: inserting 3
  // lines at 10 turns 5 to 20 into 5 to 23. With nothing pending the result is 10 to 13.
  if (RescanLast < 0 || RescanLast < line) {
    RescanLast = line + count;
  } else {
    RescanLast += count;
  }
}

void HighlighterRangeList::LinesDeleted(int line, int /*count*/) {
  if (line >= Count()) return;
  if (RescanFirst < 0 || RescanFirst > line) RescanFirst = line;
  if (RescanLast < 0 || RescanLast < line) RescanLast = line;
}

// --- CustomHighlighter

CustomHighlighter::CustomHighlighter() {
  // These ranges cover the ASCII punctuation except #, $ and the underscore, which therefore do
  // not break words by default.
  for (int c = 33; c <= 34; ++c) wordBreakCharacters_.set(static_cast<size_t>(c));
  for (int c = 37; c <= 47; ++c) wordBreakCharacters_.set(static_cast<size_t>(c));
  for (int c = 58; c <= 64; ++c) wordBreakCharacters_.set(static_cast<size_t>(c));
  for (int c = 91; c <= 94; ++c) wordBreakCharacters_.set(static_cast<size_t>(c));
  wordBreakCharacters_.set(96);
  for (int c = 123; c <= 126; ++c) wordBreakCharacters_.set(static_cast<size_t>(c));
}

CustomHighlighter::~CustomHighlighter() {
  // Handlers run from a local list, so one that calls RemoveDestroyHandler does not disturb the
  // walk. The derived parts are already destroyed by now, so virtual calls made by a handler reach
  // only this base class.
  auto destroyHandlers = std::move(destroyHandlers_);
  for (auto& [id, handler] : destroyHandlers) handler(this);
  while (!attributes_.empty()) attributes_.pop_back();
}

HighlighterAttributes* CustomHighlighter::AttributeAt(int i) const {
  if (i < 0 || i >= static_cast<int>(attributes_.size())) return nullptr;
  return attributes_[static_cast<size_t>(i)].get();
}

HighlighterAttributes* CustomHighlighter::RegisterAttribute(std::unique_ptr<HighlighterAttributes> attribute) {
  const std::string& name = attribute->StorageName();
  // The binary search finds the place that keeps the list sorted, and an equal name could only be
  // at that place. The returned pointer survives later insertions, because growing the vector
  // moves the owning pointers and not the attributes.
  auto it = std::lower_bound(attributes_.begin(), attributes_.end(), name, [](const auto& a, const std::string& n) {
    return CompareNoCase(a->StorageName(), n) < 0;
  });
  if (it != attributes_.end() && CompareNoCase((*it)->StorageName(), name) == 0) {
    throw HighlightError("String list does not allow duplicates");
  }
  return attributes_.insert(it, std::move(attribute))->get();
}

HighlighterAttributes* CustomHighlighter::AddAttribute(const TranslatableString* name, std::string storageName) {
  return RegisterAttribute(std::make_unique<HighlighterAttributes>(name, std::move(storageName)));
}

HighlighterAttributes* CustomHighlighter::RegisterAttribute(std::unique_ptr<HighlighterAttributes> attribute,
                                                            AttributeRole role) {
  HighlighterAttributes* registered = RegisterAttribute(std::move(attribute));
  // Reached only if the registration did not throw. A second attribute for the same role replaces
  // the first one here, while both stay in the list.
  standardAttributes_[static_cast<size_t>(role)] = registered;
  return registered;
}

HighlighterAttributes* CustomHighlighter::AddAttribute(const TranslatableString* name, AttributeRole role) {
  return AddAttribute(name, {}, role);
}

HighlighterAttributes* CustomHighlighter::AddAttribute(const TranslatableString* name, std::string storageName,
                                                       AttributeRole role) {
  return RegisterAttribute(std::make_unique<HighlighterAttributes>(name, std::move(storageName)), role);
}

// Covers only the attributes registered so far, so it has to be called after the last one has been
// added.
void CustomHighlighter::ConnectAttributes() {
  for (auto it = attributes_.rbegin(); it != attributes_.rend(); ++it) {
    (*it)->OnChange = [this](HighlighterAttributes*) { NotifyHighlightChanged(); };
  }
}

CharSet CustomHighlighter::WordCharacters() const { return AlnumUnderscoreChars(); }

HighlighterCapabilities CustomHighlighter::Capabilities() const {
  return static_cast<HighlighterCapabilities>(HighlighterCapability::Registry);
}

void CustomHighlighter::Assign(const CustomHighlighter* source) {
  if (source == nullptr) throw HighlightError(std::string("Cannot assign a nil to a ") + typeid(*this).name() + ".");
  // Attributes are paired by exact storage name, not by position, so two different languages can
  // share settings. An attribute without a counterpart keeps its own.
  for (auto& own : attributes_) {
    for (int i = 0; i < source->AttributeCount(); ++i) {
      HighlighterAttributes* src = source->AttributeAt(i);
      if (src->StorageName() == own->StorageName()) own->Assign(src);
    }
  }
  // DividerConfig is not a const method; the source's configurations are only read here.
  auto* mutableSource = const_cast<CustomHighlighter*>(source);
  for (int i = 0; i < DividerConfigCount(); ++i) {
    DividerDrawConfig* mine = DividerConfig(i);
    DividerDrawConfig* theirs = mutableSource->DividerConfig(i);
    if (mine != nullptr && theirs != nullptr) mine->Assign(*theirs);
  }
  // The sample text belongs to a language, so it is copied only between objects of the same
  // dynamic class.
  if (typeid(*source) == typeid(*this)) SetSampleText(source->SampleText());
  SetWordBreakCharacters(source->WordBreakCharacters());
  SetDefaultFilter(source->DefaultFilter());
  SetEnabled(source->Enabled());
}

int CustomHighlighter::AddChangeHandler(ChangeHandler handler) {
  // Change and destroy handlers draw from one counter, so an id is never used in both lists.
  int id = nextHandlerId_++;
  handlers_.emplace_back(id, std::move(handler));
  return id;
}

void CustomHighlighter::RemoveChangeHandler(int id) {
  std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

int CustomHighlighter::AddDestroyHandler(ChangeHandler handler) {
  int id = nextHandlerId_++;
  destroyHandlers_.emplace_back(id, std::move(handler));
  return id;
}

void CustomHighlighter::RemoveDestroyHandler(int id) {
  std::erase_if(destroyHandlers_, [id](const auto& h) { return h.first == id; });
}

void CustomHighlighter::BeginUpdate() { ++updateCount_; }

void CustomHighlighter::EndUpdate() {
  if (updateCount_ <= 0) return;
  --updateCount_;
  // Only the outermost EndUpdate notifies, and only if something changed meanwhile. The flag is
  // cleared first, so that a handler opening its own update starts afresh.
  if (updateCount_ == 0 && notificationPending_) {
    notificationPending_ = false;
    NotifyHighlightChanged();
  }
}

void CustomHighlighter::NotifyHighlightChanged() {
  if (updateCount_ >= 1) {
    notificationPending_ = true;
    return;
  }
  // A handler may remove itself; walk a copy.
  auto handlers = handlers_;
  // Because a copy is walked, a handler removed by an earlier one in this round is still called.
  // The rescan flag is cleared only afterwards, so handlers can read it through RescanOnChange.
  for (auto& [id, handler] : handlers) handler(this);
  rescanOnChange_ = false;
}

std::unique_ptr<HighlighterRangeList> CustomHighlighter::CreateStateList(TextBuffer& /*text*/) {
  return std::make_unique<HighlighterRangeList>();
}

void CustomHighlighter::AttachToText(TextBuffer& text) {
  auto* list = static_cast<HighlighterRangeList*>(text.Storage(StateListKey()));
  if (list != nullptr) {
    // A new list starts with a RefCount of 1, so only a list that already exists is counted up
    // here.
    ++list->RefCount;
  } else {
    auto created = CreateStateList(text);
    list = created.get();
    text.SetStorage(StateListKey(), std::move(created));
    list->RescanFirst = 0;
    list->RescanLast = text.LineCount() - 1;
  }
  StateListAttached(*list);
  // Forgetting the current text makes the next SetCurrentText look up the list again; with the
  // same text it would otherwise return early and keep the old list pointer.
  SetCurrentText(nullptr);
}

void CustomHighlighter::DetachFromText(TextBuffer& text) {
  auto* list = static_cast<HighlighterRangeList*>(text.Storage(StateListKey()));
  if (list == nullptr) return;
  --list->RefCount;
  // The hook runs after the count has dropped but while the list still exists, so an override can
  // read RefCount to see whether this was the last user.
  StateListDetaching(*list);
  if (list->RefCount == 0) {
    // The cached pointers are cleared before the storage slot is emptied, so they cannot outlive
    // the list.
    if (list == currentRanges_) {
      currentRanges_ = nullptr;
      currentText_ = nullptr;
    }
    text.SetStorage(StateListKey(), nullptr);
  }
}

void CustomHighlighter::SetCurrentText(TextBuffer* text) {
  if (text == currentText_) return;
  currentText_ = text;
  currentRanges_ = text != nullptr ? static_cast<HighlighterRangeList*>(text->Storage(StateListKey())) : nullptr;
  CurrentTextChanged();
}

bool CustomHighlighter::HasInvalidLines() const {
  return currentRanges_ != nullptr && currentRanges_->RescanFirst >= 0;
}

// The result tells whether the line now ends in a different state. An unchanged state means the
// following lines would scan as before, which is what lets ScanLines stop.
bool CustomHighlighter::StoreLineState(int line) {
  LineState s = SaveLineState();
  if (s == currentRanges_->Slot(line)) return false;
  currentRanges_->SetSlot(line, s);
  return true;
}

int CustomHighlighter::ScanLines(int first, int last, bool stopAtLast) {
  int cur = first;
  const int n = currentText_->LineCount();
  lastStoreChanged_ = false;
  if (n == 0 || cur >= n) return cur;
  StartAtLine(cur);
  SkipToLineEnd();
  for (;;) {
    bool changed = StoreLineState(cur);
    lastStoreChanged_ = changed;
    if (!changed && cur > last) return cur;
    ++cur;
    if (cur == n) return cur;
    if (stopAtLast && cur > last) return cur;
    // No state is restored here: the scanner carries it over from the line just finished, so lines
    // must follow one another without gaps.
    NextLine();
    SkipToLineEnd();
  }
}

void CustomHighlighter::ScanInvalidLines() {
  HighlighterRangeList* list = currentRanges_;
  if (list == nullptr) return;
  int s = list->RescanFirst;
  if (s < 0 || s >= currentText_->LineCount()) return;
  int e = list->RescanLast + 1;
  {
    ScanningGuard guard(scanning_);
    e = ScanLines(s, e, false);
  }
  // Earlier slices may have moved RescanFirst forward; RescanOrigin remembers where they began, so
  // the report covers their lines too.
  s = list->RescanOrigin >= 0 ? list->RescanOrigin : list->RescanFirst;
  list->RescanFirst = list->RescanLast = list->RescanOrigin = -1;
  if (s <= 0) {
    currentText_->HighlightChanged(s, e - s);
  } else {
    currentText_->HighlightChanged(s - 1, e - s + 1);
  }
}

bool CustomHighlighter::ScanPendingTextWalking(const std::function<bool(int line)>& walk, bool keepStates) {
  HighlighterRangeList* list = currentRanges_;
  const int n = currentText_ != nullptr ? currentText_->LineCount() : 0;
  if (list == nullptr || n == 0 || list->RescanFirst != 0 || list->RescanLast < n - 1) return false;
  int line = 0;
  {
    ScanningGuard guard(scanning_);
    StartAtLine(line);
    for (;;) {
      // A refused line has been started but not stored, so it is still pending when the loop ends.
      if (!walk(line)) break;
      SkipToLineEnd();  // what the walk left of the line, if anything
      // The scan goes on from the state the line ended in, stored or not.
      if (keepStates) StoreLineState(line);
      if (++line == n) break;
      NextLine();
    }
  }
  // With no states stored, the pending region must stay as it was and nothing is reported.
  if (!keepStates) return true;
  if (line == n) {
    list->RescanFirst = list->RescanLast = list->RescanOrigin = -1;
  } else {
    list->RescanFirst = line;
    list->RescanOrigin = -1;
  }
  if (line > 0) currentText_->HighlightChanged(0, line);
  return true;
}

bool CustomHighlighter::ScanInvalidLinesStep() {
  HighlighterRangeList* list = currentRanges_;
  if (list == nullptr) return false;
  int s = list->RescanFirst;
  if (s < 0 || s >= currentText_->LineCount()) return false;
  const int target = list->RescanLast + 1;
  int e = std::min(target, s + 2500);
  // A slice that reaches the end of the pending region while the end state of its last line
  // still changed has not settled: the lines after it were scanned from the old state. Follow
  // them line by line within this slice's budget, and leave the rest to the next slices.
  const int n = currentText_->LineCount();
  {
    ScanningGuard guard(scanning_);
    e = ScanLines(s, e, true);
    while (e >= target && e < n && lastStoreChanged_ && e < s + 2501) e = ScanLines(e, e, true);
  }
  const bool unsettled = e >= target && e < n && lastStoreChanged_;
  // A pending region may reach past the text's end (lines were inserted at the end, or deleted
  // after it was widened): reaching the last line finishes the scan all the same.
  if ((e < target && e < n) || unsettled) {
    // Set by the first slice only, so that the final report reaches back to where the whole scan
    // began.
    if (list->RescanOrigin < 0) list->RescanOrigin = list->RescanFirst;
    list->RescanFirst = e;
    // The old region is used up but its effect still spreads, so the region is extended by up to
    // 2500 lines from e, within the text.
    if (unsettled) list->RescanLast = std::min(n - 1, e + 2499);
    return true;
  }
  s = list->RescanOrigin >= 0 ? list->RescanOrigin : list->RescanFirst;
  list->RescanFirst = list->RescanLast = list->RescanOrigin = -1;
  int from = std::max(s - 1, 0);
  currentText_->HighlightChanged(from, e - from);
  return false;
}

int CustomHighlighter::FirstPendingLine() {
  HighlighterRangeList* list = currentRanges_;
  if (list == nullptr || list->RescanFirst < 0) return -1;
  const int n = currentText_->LineCount();
  if (list->RescanFirst >= n) {
    list->RescanFirst = list->RescanLast = list->RescanOrigin = -1;
    return -1;
  }
  // Brings the end inside the text and not before the start: in a text of 100 lines, 95 to 110
  // becomes 95 to 99.
  list->RescanLast = std::min(std::max(list->RescanLast, list->RescanFirst), n - 1);
  return list->RescanFirst;
}

void CustomHighlighter::InvalidateAllLines() {
  if (currentRanges_ == nullptr) return;
  currentRanges_->RescanFirst = 0;
  currentRanges_->RescanLast = currentText_->LineCount() - 1;
}

void CustomHighlighter::RescanAll() {
  if (currentRanges_ == nullptr) return;
  InvalidateAllLines();
  ScanInvalidLines();
}

void CustomHighlighter::StartAtLine(int line) {
  lineIndex_ = line;
  if (line > 0) {
    RestoreLineState(currentRanges_->Slot(line - 1));
  } else {
    ResetLineState();
  }
  StartLineOf(line);
}

void CustomHighlighter::NextLine() {
  ++lineIndex_;
  StartLineOf(lineIndex_);
}

void CustomHighlighter::StartLineOf(int line) {
  // The flag holds only during this call, so a StartLine called from elsewhere copies its text and
  // need not pass a zero-terminated view.
  inPlaceLine_ = currentText_->ZeroTerminatedLines();
  StartLine(currentText_->Line(line), line);
  inPlaceLine_ = false;
}

void CustomHighlighter::SkipToLineEnd() {
  skippingToLineEnd_ = true;
  WalkLine(nullptr);
  skippingToLineEnd_ = false;
}

void CustomHighlighter::StartLine(std::string_view text, int line) {
  if (inPlaceLine_) {
    Line = text.data();
  } else {
    // The copy supplies the terminating zero that scanners read up to. Line points into it and is
    // valid until the next line is started.
    lineText_.assign(text.data(), text.size());
    Line = lineText_.c_str();
  }
  lineLength_ = text.size();
  // Cleared here as well, because an error thrown during SkipToLineEnd bypasses the reset there.
  skippingToLineEnd_ = false;
  lineIndex_ = line;
  Run = 0;
  TokenPos = 0;
}

std::string CustomHighlighter::TokenText() const { return std::string(TokenSpan()); }

int CustomHighlighter::WalkLine(TokenReceiver* receiver) {
  int end = 0;
  while (!AtLineEnd()) {
    // The span is taken before NextToken moves the scanner on. A token of 2 characters at column 3
    // gives an end of 5, and a line without tokens gives 0.
    const std::string_view span = TokenSpan();
    end = TokenStart() + static_cast<int>(span.size());
    if (receiver != nullptr) {
      const WalkedToken token{span.data(), span.size(), TokenAttribute()};
      receiver->Tokens(&token, 1);
    }
    NextToken();
  }
  return end;
}

}  // namespace ostrel
