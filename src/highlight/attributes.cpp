/*
 * Holds the visual style of a token class and reports changes to it. Setters compare before
 * storing, and a real difference goes through NotifyChanged, which calls DoChange at once or,
 * inside BeginUpdate/EndUpdate, leaves it to the outermost EndUpdate. Derived classes add names,
 * alphas and priorities by extending AssignExtra and ResetFields, which run inside the lock held
 * by Assign and Reset.
 */
#include "highlight/attributes.h"

namespace ostrel {

namespace {

// Returns true only when the value differed, which keeps a setter given the current value silent.
template <typename T>
bool Store(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

// A virtual call in a constructor stays in this class, so fields of derived classes start from
// their own initialisers.
CustomTextAttributes::CustomTextAttributes() { SetDefaults(); }

void CustomTextAttributes::SetBackground(Color value) {
  if (Store(background_, value)) NotifyChanged();
}
void CustomTextAttributes::SetForeground(Color value) {
  if (Store(foreground_, value)) NotifyChanged();
}
void CustomTextAttributes::SetFrameColor(Color value) {
  if (Store(frameColor_, value)) NotifyChanged();
}
void CustomTextAttributes::SetFrameEdges(::ostrel::FrameEdges value) {
  if (Store(frameEdges_, value)) NotifyChanged();
}
void CustomTextAttributes::SetFrameStyle(LineStyle value) {
  if (Store(frameStyle_, value)) NotifyChanged();
}
void CustomTextAttributes::SetStyle(FontStyles value) {
  if (Store(style_, value)) NotifyChanged();
}
void CustomTextAttributes::SetStyleMask(FontStyles value) {
  if (Store(styleMask_, value)) NotifyChanged();
}

void CustomTextAttributes::BeginUpdate() { ++updateCount_; }

void CustomTextAttributes::EndUpdate() {
  // The count must drop before NotifyChanged runs, or that call would still see the lock and only
  // set the flag again.
  --updateCount_;
  if (updateCount_ == 0 && changedWhileLocked_) NotifyChanged();
}

void CustomTextAttributes::NotifyChanged() {
  // The flag is set before the lock is tested, so a locked change is remembered. Two setters
  // between BeginUpdate and EndUpdate thus give one DoChange, and an unlocked change clears the
  // flag before its handler runs.
  changedWhileLocked_ = true;
  if (updateCount_ > 0) return;
  changedWhileLocked_ = false;
  DoChange();
}

void CustomTextAttributes::SetDefaults() {
  background_ = clNone;
  foreground_ = clNone;
  frameColor_ = clNone;
  frameEdges_ = sfeAround;
  frameStyle_ = slsSolid;
  style_ = {};
  styleMask_ = {};
}

void CustomTextAttributes::ResetFields() {
  SetBackground(clNone);
  SetForeground(clNone);
  SetFrameColor(clNone);
  SetFrameStyle(slsSolid);
  SetFrameEdges(sfeAround);
  SetStyle({});
  SetStyleMask({});
}

void CustomTextAttributes::Reset() {
  BeginUpdate();
  ResetFields();
  EndUpdate();
}

void CustomTextAttributes::Assign(const CustomTextAttributes* source) {
  // Refused before BeginUpdate, so the exception cannot leave the object locked.
  if (source == nullptr) {
    throw HighlightError(std::string("Cannot assign a nil to a ") + ClassName() + ".");
  }
  BeginUpdate();
  SetForeground(source->Foreground());
  SetBackground(source->Background());
  SetFrameColor(source->FrameColor());
  SetFrameStyle(source->FrameStyle());
  SetFrameEdges(source->FrameEdges());
  SetStyle(source->Style());
  SetStyleMask(source->StyleMask());
  AssignExtra(*source);
  EndUpdate();
}

// The pointer is kept, so DisplayName follows later changes of the shared text, while the storage
// name is fixed here. With a null pointer and no storage name, both names are empty.
HighlighterAttributes::HighlighterAttributes(const TranslatableString* displayName, std::string storageName)
    : displayName_(displayName) {
  if (displayName != nullptr) displayCopy_ = displayName->text;
  storageName_ = storageName.empty() ? displayCopy_ : std::move(storageName);
}

void HighlighterAttributes::AssignExtra(const CustomTextAttributes& source) {
  if (const auto* src = dynamic_cast<const HighlighterAttributes*>(&source)) {
    displayCopy_ = src->displayCopy_;
    storageName_ = src->storageName_;
    // The names are written directly, so the change is reported here, even when they were equal. A
    // source without names leaves them as they are.
    NotifyChanged();
  }
}

void HighlighterAttributes::DoChange() {
  if (OnChange) OnChange(this);
}

void HighlighterAttributesModifier::SetBackAlpha(std::uint8_t value) {
  if (Store(backAlpha_, value)) NotifyChanged();
}
void HighlighterAttributesModifier::SetForeAlpha(std::uint8_t value) {
  if (Store(foreAlpha_, value)) NotifyChanged();
}
void HighlighterAttributesModifier::SetFrameAlpha(std::uint8_t value) {
  if (Store(frameAlpha_, value)) NotifyChanged();
}
void HighlighterAttributesModifier::SetBackPriority(std::int32_t value) {
  if (Store(backPriority_, value)) NotifyChanged();
}
void HighlighterAttributesModifier::SetForePriority(std::int32_t value) {
  if (Store(forePriority_, value)) NotifyChanged();
}
void HighlighterAttributesModifier::SetFramePriority(std::int32_t value) {
  if (Store(framePriority_, value)) NotifyChanged();
}
void HighlighterAttributesModifier::SetStylePriority(FontStyle s, std::int32_t value) {
  if (Store(stylePriority_[static_cast<int>(s)], value)) NotifyChanged();
}

void HighlighterAttributesModifier::SetAllPriorities(std::int32_t value) {
  BeginUpdate();
  SetForePriority(value);
  SetBackPriority(value);
  SetFramePriority(value);
  // Written directly: these alone never report a change.
  stylePriority_.fill(value);
  EndUpdate();
}

void HighlighterAttributesModifier::AssignExtra(const CustomTextAttributes& source) {
  // The base call comes first. For a source that is a modifier it also marks a change, which
  // covers the style priorities and alphas that are copied below without their setters.
  HighlighterAttributes::AssignExtra(source);
  if (const auto* src = dynamic_cast<const HighlighterAttributesModifier*>(&source)) {
    SetForePriority(src->forePriority_);
    SetBackPriority(src->backPriority_);
    SetFramePriority(src->framePriority_);
    stylePriority_ = src->stylePriority_;
    backAlpha_ = src->backAlpha_;
    foreAlpha_ = src->foreAlpha_;
    frameAlpha_ = src->frameAlpha_;
  } else {
    ClearPriorities();
    backAlpha_ = foreAlpha_ = frameAlpha_ = 0;
  }
}

void HighlighterAttributesModifier::SetDefaults() {
  CustomTextAttributes::SetDefaults();
  backAlpha_ = foreAlpha_ = frameAlpha_ = 0;
  backPriority_ = forePriority_ = framePriority_ = 0;
  stylePriority_.fill(0);
}

// ClearPriorities opens a nested lock, which is harmless because Reset already holds the outer
// one.
void HighlighterAttributesModifier::ResetFields() {
  CustomTextAttributes::ResetFields();
  ClearPriorities();
  SetBackAlpha(0);
  SetForeAlpha(0);
  SetFrameAlpha(0);
}

}  // namespace ostrel
