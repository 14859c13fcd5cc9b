// The Pascal highlighter's set-up: the LineState class and its per-line counters, construction,
// settings, attributes, saving and restoring the scan state, and the window's configuration. The
// scanner, the keyword actions, the block operations and the fold queries have files of their own.
#include "highlight/lang/pas.h"

#include "highlight/lang/pas_internal.h"

namespace ostrel {

using namespace pasflag;
using namespace pas_internal;

// --- PasHighlighterRange

std::unique_ptr<CustomHighlighterRange> PasHighlighterRange::Clone() const {
  // The copy is made through Assign, so a field added to the class but not to Assign would be lost
  // in each clone.
  auto r = std::make_unique<PasHighlighterRange>();
  r->Assign(this);
  return r;
}

// The base class decides first, and the Pascal fields only break a tie. The cast is unchecked, so
// both ranges must be Pascal ranges. BracketLevel and LastLineNestFix are compared rather than
// subtracted, which cannot overflow.
int PasHighlighterRange::Compare(const CustomHighlighterRange& other) const {
  if (int c = CustomHighlighterRange::Compare(other)) return c;
  const auto& o = static_cast<const PasHighlighterRange&>(other);
  if (Mode != o.Mode) return Mode - o.Mode;
  if (BracketLevel != o.BracketLevel) return BracketLevel < o.BracketLevel ? -1 : 1;
  if (LastLineNestFix != o.LastLineNestFix) return LastLineNestFix < o.LastLineNestFix ? -1 : 1;
  if (LastLineFoldFix != o.LastLineFoldFix) return LastLineFoldFix - o.LastLineFoldFix;
  return static_cast<int>(NestedComments) - static_cast<int>(o.NestedComments);
}

// Uses the same Pascal fields as Compare, so ranges that compare equal there also add the same
// value here. A field added to the hash must be added to Compare too. Signed values pass through
// an unsigned type of fixed width first, so that a negative one, such as -1, does not fill the
// upper bits by sign extension.
std::size_t PasHighlighterRange::Hash() const {
  std::size_t h = CustomHighlighterRange::Hash();
  h ^= (static_cast<std::size_t>(static_cast<std::uint32_t>(BracketLevel)) * 0x9E3779B97F4A7C15ull) +
       (static_cast<std::size_t>(Mode) << 3) + (static_cast<std::size_t>(NestedComments) << 7) +
       (static_cast<std::size_t>(static_cast<std::uint32_t>(LastLineNestFix)) << 11) +
       (static_cast<std::size_t>(static_cast<std::uint16_t>(LastLineFoldFix)) << 23);
  return h;
}

// Mode and NestedComments are not cleared here; ApplyConfiguredMode writes them when a scan is
// reset.
void PasHighlighterRange::Clear() {
  CustomHighlighterRange::Clear();
  BracketLevel = 0;
  LastLineNestFix = 0;
  LastLineFoldFix = 0;
}

void PasHighlighterRange::Assign(const CustomHighlighterRange* source) {
  CustomHighlighterRange::Assign(source);
  // With a null source only the base class acts, and the Pascal fields keep their values.
  // RestoreLineState sets the mode itself in that case.
  if (source == nullptr) return;
  const auto* s = static_cast<const PasHighlighterRange*>(source);
  Mode = s->Mode;
  BracketLevel = s->BracketLevel;
  LastLineNestFix = s->LastLineNestFix;
  LastLineFoldFix = s->LastLineFoldFix;
  NestedComments = s->NestedComments;
}

// --- PasRangeList

void PasRangeList::InsertSlots(int line, int count) {
  HighlighterRangeList::InsertSlots(line, count);
  counters_.Insert(static_cast<size_t>(line), static_cast<size_t>(count));
}

void PasRangeList::DeleteSlots(int line, int count) {
  HighlighterRangeList::DeleteSlots(line, count);
  counters_.Erase(static_cast<size_t>(line), static_cast<size_t>(count));
}

// --- PasHighlighter: construction and settings

PasHighlighter::PasHighlighter() {
  InitFoldHighlighter();
  // One depth for each divider, by index. The loop runs over dividers_ and indexes this array
  // unchecked, so a divider added there needs a depth here.
  static constexpr std::array<int, 9> kMaxDepth = {1, 0, 1, 0, 1, 0, 2, 0, 0};
  for (size_t i = 0; i < dividers_.size(); ++i) {
    dividers_[i] = std::make_unique<DividerDrawConfig>();
    dividers_[i]->SetMaxDrawDepth(kMaxDepth[i]);
    // Attached after the depth is set, so the initial value does not trigger a notification
    // through this handler.
    dividers_[i]->OnChange = [this](DividerDrawConfig*) { NotifyHighlightChanged(); };
  }
  asmAttri_ = AddAttribute(&str_attrassembler, RoleAsm);
  commentAttri_ = AddAttribute(&str_attrcomment, RoleComment);
  commentAttri_->SetStyle({fsItalic});
  ideDirectiveAttri_ = static_cast<HighlighterAttributesModifier*>(
      RegisterAttribute(std::make_unique<HighlighterAttributesModifier>(&str_attridedirective)));
  identifierAttri_ = AddAttribute(&str_attridentifier, RoleIdentifier);
  keyAttri_ = AddAttribute(&str_attrreservedword, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber, RoleNumber);
  spaceAttri_ = AddAttribute(&str_attrspace, RoleWhitespace);
  stringAttri_ = AddAttribute(&str_attrstring, RoleString);
  symbolAttri_ = AddAttribute(&str_attrsymbol);
  caseLabelAttri_ = static_cast<HighlighterAttributesModifier*>(
      RegisterAttribute(std::make_unique<HighlighterAttributesModifier>(&str_attrcaselabel)));
  directiveAttri_ = AddAttribute(&str_attrdirective, RoleDirective);
  directiveAttri_->SetStyle({fsItalic});
  // These two use the same captions as the registered modifiers but are separate objects, owned
  // directly by the highlighter and not registered here.
  ideDirectiveResult_ = std::make_unique<HighlighterAttributesModifier>(&str_attridedirective);
  caseLabelResult_ = std::make_unique<HighlighterAttributesModifier>(&str_attrcaselabel);
  ConnectAttributes();
  SetDefaultFilter(str_filterpascal.text);
}

PasHighlighter::~PasHighlighter() = default;

// Shared by the setters, which return early when the value is unchanged and so avoid a needless
// rescan.
void PasHighlighter::Rescan() {
  SetRescanOnChange();
  NotifyHighlightChanged();
}

void PasHighlighter::SetCompilerMode(PascalCompilerMode value) {
  if (compilerMode_ == value) return;
  compilerMode_ = value;
  // Changing the mode overwrites the comment nesting: on for pcmObjFPC and pcmFPC, off for the
  // others. A caller who wants another value must call SetNestedComments afterwards.
  nestedComments_ = value == pcmObjFPC || value == pcmFPC;
  ApplyConfiguredMode();
  Rescan();
}

void PasHighlighter::SetNestedComments(bool value) {
  if (nestedComments_ == value) return;
  nestedComments_ = value;
  ApplyConfiguredMode();
  Rescan();
}

void PasHighlighter::SetD4syntax(bool value) {
  if (d4syntax_ == value) return;
  d4syntax_ = value;
  // This setting is not copied into the range, so unlike the mode and nesting it needs no
  // ApplyConfiguredMode before the rescan.
  Rescan();
}

void PasHighlighter::SetExtendedKeywordsMode(bool value) {
  if (extendedKeywordsMode_ == value) return;
  extendedKeywordsMode_ = value;
  Rescan();
}

void PasHighlighter::SetStringKeywordMode(PasStringMode value) {
  if (stringKeywordMode_ == value) return;
  stringKeywordMode_ = value;
  Rescan();
}

// Copies the configured pair, compilerMode_ and nestedComments_, to the pair the scan uses.
// Writing it to the range as well lets it be saved with the line.
void PasHighlighter::ApplyConfiguredMode() {
  scanMode_ = compilerMode_;
  scanNested_ = nestedComments_;
  Range().Mode = static_cast<std::int32_t>(scanMode_);
  Range().NestedComments = scanNested_;
}

// Changes the mode for the scan only; the configured values stay, and a reset returns to them.
// Later lines receive the new mode through the range. Nesting follows from the mode here, not from
// nestedComments_.
void PasHighlighter::SetScanMode(PascalCompilerMode mode) {
  scanMode_ = mode;
  scanNested_ = mode == pcmObjFPC || mode == pcmFPC;
  Range().Mode = static_cast<std::int32_t>(scanMode_);
  Range().NestedComments = scanNested_;
}

CharSet PasHighlighter::WordCharacters() const {
  CharSet set = AlnumUnderscoreChars();
  set.set('&');
  return set;
}

HighlighterCapabilities PasHighlighter::Capabilities() const {
  return static_cast<HighlighterCapabilities>(
      CustomFoldHighlighter::Capabilities() |
      static_cast<HighlighterCapabilities>(HighlighterCapability::UserSettings));
}

// --- LineState

LineState PasHighlighter::SaveLineState() {
  // Only the flags need copying before the base class saves the range; mode and nesting are
  // written there whenever they change.
  Range().LanguageState = static_cast<std::intptr_t>(flags_);
  return CustomFoldHighlighter::SaveLineState();
}

void PasHighlighter::RestoreLineState(LineState state) {
  CustomFoldHighlighter::RestoreLineState(state);
  // Without a saved state the range holds no mode to trust, so the configured one is used.
  if (state == nullptr) {
    ApplyConfiguredMode();
  } else {
    scanMode_ = static_cast<PascalCompilerMode>(Range().Mode);
    scanNested_ = Range().NestedComments;
  }
  flags_ = static_cast<std::uint32_t>(Range().LanguageState);
  const auto* list = static_cast<const PasRangeList*>(CurrentRanges());
  counters_ = list != nullptr ? list->Counters(LineIndex() - 1) : PasLineCounters{};
}

void PasHighlighter::ResetLineState() {
  flags_ = 0;
  lineStartNest_ = lineStartFold_ = 0;
  counters_ = {};
  CustomFoldHighlighter::ResetLineState();
  // A scan from the first line starts in the mode and comment nesting the user configured.
  ApplyConfiguredMode();
}
// --- the window's set-up

std::unique_ptr<CustomHighlighter> CreateWindowPas() {
  auto hl = std::make_unique<PasHighlighter>();
  hl->AsmAttri()->SetForeground(clMoneyGreen);
  hl->CommentAttri()->SetForeground(clGray);
  hl->IdentifierAttri()->SetForeground(clBlack);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->NumberAttri()->SetForeground(clBlue);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->StringAttri()->SetForeground(clPurple);
  hl->SymbolAttri()->SetForeground(clNavy);
  hl->DirectiveAttri()->SetForeground(clTeal);
  hl->SetCompilerMode(pcmFPC);
  // Must follow SetCompilerMode, which may change the nesting, or may return early and leave it
  // untouched if the mode is already pcmFPC.
  hl->SetNestedComments(true);
  hl->SetExtendedKeywordsMode(true);
  return hl;
}

// Returns false, changing nothing, for a highlighter of another class or an unlisted name. The
// match is exact, so delphi is found but Delphi is not.
bool SetPascalModeByName(CustomHighlighter& highlighter, std::string_view name) {
  auto* pas = dynamic_cast<PasHighlighter*>(&highlighter);
  if (pas == nullptr) return false;
  static constexpr std::pair<std::string_view, PascalCompilerMode> kNames[] = {{"fpc", pcmFPC}, {"objfpc", pcmObjFPC},
                                                                               {"tp", pcmTP},   {"delphi", pcmDelphi},
                                                                               {"gpc", pcmGPC}, {"macpas", pcmMacPas}};
  for (const auto& [n, mode] : kNames) {
    if (n != name) continue;
    // The two setters can each ask for a rescan: choosing delphi may turn nesting off, and the
    // next call turns it on again. The update bracket holds both changes together.
    pas->BeginUpdate();
    pas->SetCompilerMode(mode);
    pas->SetNestedComments(true);  // the mode menu always turns nested comments back on
    pas->EndUpdate();
    return true;
  }
  return false;
}
}  // namespace ostrel
