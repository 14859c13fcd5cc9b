/*
 * Exercises laying modifiers over base attributes: ResetOverlay loads the base into a result, and
 * OverlayModifier then merges modifiers into that same result one after another. Since the result
 * accumulates, it is reset before a new case starts.
 */
#include "highlight/attribute_overlay.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Italic and underline begin set, so the mask-only and style-only rules each have a bit to clear;
// with bold switched on, fsBold alone is left.
TEST(AttributeOverlay, StyleRulesFollowStyleAndMask) {
  HighlighterAttributes below(&str_attrcomment);
  below.SetStyle({fsItalic, fsUnderline});
  HighlighterAttributesModifier mod(&str_attrcaselabel);
  mod.SetStyle({fsBold, fsUnderline});   // bold: on (with mask); underline: inverted (style only)
  mod.SetStyleMask({fsBold, fsItalic});  // italic: off (mask only); strike-out: unchanged
  HighlighterAttributesModifier result(&str_attrcaselabel);
  ResetOverlay(result, below);
  OverlayModifier(result, mod);
  EXPECT_EQ(result.Style(), FontStyles{fsBold});
}

TEST(AttributeOverlay, ColoursReplaceOrBlendByAlphaAndRespectPriorities) {
  HighlighterAttributes below(&str_attrcomment);
  below.SetForeground(0x000000);
  below.SetBackground(0xFFFFFF);
  HighlighterAttributesModifier mod(&str_attrcaselabel);
  mod.SetForeground(0x0000FF);
  mod.SetBackground(0x000000);
  mod.SetBackAlpha(128);
  HighlighterAttributesModifier result(&str_attrcaselabel);
  ResetOverlay(result, below);
  OverlayModifier(result, mod);
  EXPECT_EQ(result.Foreground(), Color{0x0000FF});
  // Black at alpha 128 over white leaves 0x7F in each channel, about half of 0xFF.
  EXPECT_EQ(result.Background(), Color{0x7F7F7F});

  HighlighterAttributesModifier strong(&str_attrcaselabel);
  strong.SetForeground(clGreen);
  strong.SetForePriority(5);
  HighlighterAttributesModifier weak(&str_attrcaselabel);
  weak.SetForeground(clRed);
  weak.SetForePriority(1);
  ResetOverlay(result, below);
  OverlayModifier(result, strong);
  OverlayModifier(result, weak);
  EXPECT_EQ(result.Foreground(), clGreen);  // the lower priority does not win

  HighlighterAttributesModifier none(&str_attrcaselabel);  // clNone everywhere: nothing changes
  ResetOverlay(result, below);
  OverlayModifier(result, none);
  EXPECT_EQ(result.Foreground(), Color{0x000000});
  // With clWindow underneath, the second colour comes back whole although alpha 100 is passed.
  EXPECT_EQ(BlendColor(clWindow, 0x0000FF, 100), Color{0x0000FF});
}

}  // namespace
}  // namespace ostrel
