// Token attributes: the named visual style of one class of tokens, and the modifier that is
// overlaid onto the style below it instead of replacing it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "highlight/highlighter_strings.h"
#include "highlight/types.h"

namespace ostrel {

class CustomTextAttributes {
public:
  CustomTextAttributes();
  CustomTextAttributes(const CustomTextAttributes&) = delete;
  CustomTextAttributes& operator=(const CustomTextAttributes&) = delete;
  virtual ~CustomTextAttributes() = default;

  [[nodiscard]] Color Background() const { return background_; }
  [[nodiscard]] Color Foreground() const { return foreground_; }
  [[nodiscard]] Color FrameColor() const { return frameColor_; }
  [[nodiscard]] ::ostrel::FrameEdges FrameEdges() const { return frameEdges_; }
  [[nodiscard]] LineStyle FrameStyle() const { return frameStyle_; }
  [[nodiscard]] FontStyles Style() const { return style_; }
  [[nodiscard]] FontStyles StyleMask() const { return styleMask_; }
  void SetBackground(Color value);
  void SetForeground(Color value);
  void SetFrameColor(Color value);
  void SetFrameEdges(::ostrel::FrameEdges value);
  void SetFrameStyle(LineStyle value);
  void SetStyle(FontStyles value);
  void SetStyleMask(FontStyles value);

  // Nestable: changes made while locked are reported once, by the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();

  // Back to the defaults, reporting at most one change.
  void Reset();

  // Copies the style (and what the family adds) from `source`; null is refused.
  virtual void Assign(const CustomTextAttributes* source);
  [[nodiscard]] virtual const char* ClassName() const { return "CustomTextAttributes"; }

protected:
  virtual void AssignExtra(const CustomTextAttributes& /*source*/) {}
  // The fixed defaults, set without notification.
  virtual void SetDefaults();
  // Puts the defaults back through the setters; runs inside Reset's lock.
  virtual void ResetFields();
  virtual void DoChange() {}
  void NotifyChanged();

private:
  std::int32_t updateCount_ = 0;
  bool changedWhileLocked_ = false;
  Color background_ = clNone;
  Color foreground_ = clNone;
  Color frameColor_ = clNone;
  ::ostrel::FrameEdges frameEdges_ = sfeAround;
  LineStyle frameStyle_ = slsSolid;
  FontStyles style_;
  FontStyles styleMask_;
};

class HighlighterAttributes : public CustomTextAttributes {
public:
  // `displayName` is one of the shared translatable constants, or null; an empty storage name
  // takes the display text as it reads now, for good.
  explicit HighlighterAttributes(const TranslatableString* displayName, std::string storageName = {});

  [[nodiscard]] const std::string& StorageName() const { return storageName_; }
  [[nodiscard]] const std::string& DisplayName() const { return displayName_ ? displayName_->text : displayCopy_; }
  [[nodiscard]] const char* ClassName() const override { return "HighlighterAttributes"; }

  std::function<void(HighlighterAttributes*)> OnChange;

protected:
  void AssignExtra(const CustomTextAttributes& source) override;
  void DoChange() override;

private:
  const TranslatableString* displayName_;
  std::string displayCopy_;
  std::string storageName_;
};

class HighlighterAttributesModifier : public HighlighterAttributes {
public:
  using HighlighterAttributes::HighlighterAttributes;

  [[nodiscard]] std::uint8_t BackAlpha() const { return backAlpha_; }
  [[nodiscard]] std::uint8_t ForeAlpha() const { return foreAlpha_; }
  [[nodiscard]] std::uint8_t FrameAlpha() const { return frameAlpha_; }
  [[nodiscard]] std::int32_t BackPriority() const { return backPriority_; }
  [[nodiscard]] std::int32_t ForePriority() const { return forePriority_; }
  [[nodiscard]] std::int32_t FramePriority() const { return framePriority_; }
  [[nodiscard]] std::int32_t StylePriority(FontStyle s) const { return stylePriority_[static_cast<int>(s)]; }
  [[nodiscard]] std::int32_t BoldPriority() const { return StylePriority(fsBold); }
  [[nodiscard]] std::int32_t ItalicPriority() const { return StylePriority(fsItalic); }
  [[nodiscard]] std::int32_t UnderlinePriority() const { return StylePriority(fsUnderline); }
  [[nodiscard]] std::int32_t StrikeOutPriority() const { return StylePriority(fsStrikeOut); }

  void SetBackAlpha(std::uint8_t value);
  void SetForeAlpha(std::uint8_t value);
  void SetFrameAlpha(std::uint8_t value);
  void SetBackPriority(std::int32_t value);
  void SetForePriority(std::int32_t value);
  void SetFramePriority(std::int32_t value);
  void SetStylePriority(FontStyle s, std::int32_t value);
  void SetBoldPriority(std::int32_t value) { SetStylePriority(fsBold, value); }
  void SetItalicPriority(std::int32_t value) { SetStylePriority(fsItalic, value); }
  void SetUnderlinePriority(std::int32_t value) { SetStylePriority(fsUnderline, value); }
  void SetStrikeOutPriority(std::int32_t value) { SetStylePriority(fsStrikeOut, value); }

  void SetAllPriorities(std::int32_t value);
  void ClearPriorities() { SetAllPriorities(0); }

  [[nodiscard]] const char* ClassName() const override { return "HighlighterAttributesModifier"; }

protected:
  void AssignExtra(const CustomTextAttributes& source) override;
  void SetDefaults() override;
  void ResetFields() override;

private:
  std::uint8_t backAlpha_ = 0, foreAlpha_ = 0, frameAlpha_ = 0;
  std::int32_t backPriority_ = 0, forePriority_ = 0, framePriority_ = 0;
  std::array<std::int32_t, 4> stylePriority_{};
};

}  // namespace ostrel
