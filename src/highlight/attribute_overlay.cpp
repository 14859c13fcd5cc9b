/*
 * Computes the style shown when partial styles are laid over a base style. ResetOverlay copies the
 * base into the result and sets the reached priorities to 0. OverlayModifier is then called once
 * per modifier and raises those priorities as parts of the result are taken over. Calling it
 * without the reset would measure the modifier against priorities left from an earlier use.
 */
#include "highlight/attribute_overlay.h"

namespace ostrel {

namespace {

// Only values up to 0xFFFFFF consist of three 8-bit channels and nothing else, so only they can be
// mixed channel by channel.
bool IsPlain(Color c) { return c <= 0xFFFFFF; }

}  // namespace

Color BlendColor(Color below, Color over, std::uint8_t alpha) {
  if (alpha == 0 || alpha == 255 || !IsPlain(below) || !IsPlain(over)) return over;
  Color out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t b = (below >> shift) & 0xFF;
    const std::uint32_t o = (over >> shift) & 0xFF;
    // Adding 127 rounds the division to the nearest value: with below 0, over 255 and alpha 128
    // this is (0 + 32640 + 127) / 255 = 128.
    out |= ((b * (255u - alpha) + o * alpha + 127u) / 255u) << shift;
  }
  return out;
}

void ResetOverlay(HighlighterAttributesModifier& result, const CustomTextAttributes& below) {
  result.BeginUpdate();
  result.SetBackground(below.Background());
  result.SetForeground(below.Foreground());
  result.SetFrameColor(below.FrameColor());
  result.SetFrameEdges(below.FrameEdges());
  result.SetFrameStyle(below.FrameStyle());
  result.SetStyle(below.Style());
  result.SetStyleMask(below.StyleMask());
  result.SetBackAlpha(0);
  result.SetForeAlpha(0);
  result.SetFrameAlpha(0);
  result.ClearPriorities();
  result.EndUpdate();
}

void OverlayModifier(HighlighterAttributesModifier& result, const HighlighterAttributesModifier& modifier) {
  result.BeginUpdate();
  // The comparison is >=, so among equal priorities the modifier laid last wins. With 2 reached, a
  // 2 still replaces and a 1 is ignored.
  if (modifier.Foreground() != clNone && modifier.ForePriority() >= result.ForePriority()) {
    result.SetForeground(BlendColor(result.Foreground(), modifier.Foreground(), modifier.ForeAlpha()));
    result.SetForePriority(modifier.ForePriority());
  }
  if (modifier.Background() != clNone && modifier.BackPriority() >= result.BackPriority()) {
    result.SetBackground(BlendColor(result.Background(), modifier.Background(), modifier.BackAlpha()));
    result.SetBackPriority(modifier.BackPriority());
  }
  if (modifier.FrameColor() != clNone && modifier.FramePriority() >= result.FramePriority()) {
    result.SetFrameColor(BlendColor(result.FrameColor(), modifier.FrameColor(), modifier.FrameAlpha()));
    result.SetFrameEdges(modifier.FrameEdges());
    result.SetFrameStyle(modifier.FrameStyle());
    result.SetFramePriority(modifier.FramePriority());
  }
  FontStyles style = result.Style();
  for (FontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
    const bool on = modifier.Style().Has(s);
    const bool mask = modifier.StyleMask().Has(s);
    // A style the modifier does not mention keeps its reached priority too, so a later modifier of
    // lower rank can still set it.
    if (!on && !mask) continue;
    if (modifier.StylePriority(s) < result.StylePriority(s)) continue;
    if (on && mask) {
      style.Include(s);
    } else if (mask) {
      style.Exclude(s);
    } else if (style.Has(s)) {
      style.Exclude(s);
    } else {
      style.Include(s);
    }
    result.SetStylePriority(s, modifier.StylePriority(s));
  }
  result.SetStyle(style);
  result.EndUpdate();
}

}  // namespace ostrel
