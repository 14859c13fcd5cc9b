/*
 * Pins down when attributes and their modifiers report a change and what assigning, resetting and
 * translating do to them. The tests hang a counter on OnChange and compare it around setters,
 * nested update locks, Assign and Reset. The translatable name constants are shared by the tests,
 * so a test that alters them restores them with ResetHighlighterStrings before it ends.
 */
#include "highlight/attributes.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The callback captures this object's address, so a Counted has to stay in place and alive while
// its attribute can still report. Copying one would leave the callback counting in the original.
struct Counted {
  explicit Counted(HighlighterAttributes& a) {
    a.OnChange = [this](HighlighterAttributes*) { ++reports; };
  }
  int reports = 0;
};

TEST(Attributes, SetterWithSameValueReportsNothing) {
  HighlighterAttributes a(&str_attrcomment);
  Counted c(a);
  // clNone and sfeAround are what a new attribute already holds, so neither call is a change.
  a.SetForeground(clNone);
  a.SetFrameEdges(sfeAround);
  EXPECT_EQ(c.reports, 0);
  a.SetForeground(clRed);
  EXPECT_EQ(c.reports, 1);
}

TEST(Attributes, ChangesInsideNestedLocksReportOnceAtOutermostEnd) {
  HighlighterAttributes a(&str_attrcomment);
  Counted c(a);
  a.BeginUpdate();
  a.BeginUpdate();
  a.SetForeground(clRed);
  a.SetBackground(clBlue);
  a.SetStyle({fsBold});
  a.EndUpdate();
  // One of the two locks is still open here, so the three changes stay pending; the second
  // EndUpdate turns them into a single report.
  EXPECT_EQ(c.reports, 0);
  a.EndUpdate();
  EXPECT_EQ(c.reports, 1);

  a.BeginUpdate();  // a batch without an actual change
  a.SetForeground(clRed);
  a.EndUpdate();
  EXPECT_EQ(c.reports, 1);
}

TEST(Attributes, ResetReportsOnlyWhenSomethingChanged) {
  HighlighterAttributes a(&str_attrcomment);
  Counted c(a);
  a.Reset();
  EXPECT_EQ(c.reports, 0);
  a.SetForeground(clRed);
  a.SetStyle({fsItalic});
  a.SetFrameEdges(sfeLeft);
  // The setters above have reported too; zeroing the count isolates Reset, which must report once
  // although it restores three properties.
  c.reports = 0;
  a.Reset();
  EXPECT_EQ(c.reports, 1);
  EXPECT_EQ(a.Foreground(), clNone);
  EXPECT_TRUE(a.Style().Empty());
  EXPECT_EQ(a.FrameEdges(), sfeAround);
}

TEST(Attributes, StorageNameIsFixedAtCreationWhileDisplayNameFollowsTranslation) {
  HighlighterAttributes a(&str_attrkey);
  EXPECT_EQ(a.StorageName(), "Key");
  // This writes to the shared constant, not to the attribute: the display name is read through it
  // on demand, while the storage name keeps the text from construction.
  str_attrkey.text = "Schlüssel";
  EXPECT_EQ(a.DisplayName(), "Schlüssel");
  EXPECT_EQ(a.StorageName(), "Key");
  ResetHighlighterStrings();
  EXPECT_EQ(a.DisplayName(), "Key");

  HighlighterAttributes anonymous(nullptr);
  EXPECT_EQ(anonymous.DisplayName(), "");
  EXPECT_EQ(anonymous.StorageName(), "");
  HighlighterAttributes named(&str_attrstring, "Str");
  EXPECT_EQ(named.StorageName(), "Str");
}

TEST(Attributes, TranslationByKeyReplacesOnlyAnsweredEntries) {
  // Returning nullopt leaves an entry's current text in place, which str_attrstring shows below.
  TranslateHighlighterStrings([](std::string_view key) -> std::optional<std::string> {
    if (key == "highlighterstrings.str_attrcomment") return "Kommentar";
    return std::nullopt;
  });
  EXPECT_EQ(str_attrcomment.text, "Kommentar");
  EXPECT_EQ(str_attrstring.text, "String");
  ResetHighlighterStrings();
  EXPECT_EQ(str_attrcomment.text, "Comment");
}

TEST(Attributes, AssignCopiesStyleAndNamesWithOneReport) {
  HighlighterAttributes source(&str_attrstring);
  source.SetForeground(clPurple);
  source.SetBackground(clYellow);
  source.SetStyle({fsBold, fsUnderline});
  source.SetFrameStyle(slsWaved);
  HighlighterAttributes target(&str_attrcomment);
  Counted c(target);
  target.Assign(&source);
  EXPECT_EQ(c.reports, 1);
  EXPECT_EQ(target.Foreground(), clPurple);
  EXPECT_EQ(target.Background(), clYellow);
  EXPECT_EQ(target.Style(), (FontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(target.FrameStyle(), slsWaved);
  EXPECT_EQ(target.StorageName(), "String");
  // The display name still reads through the constant given at creation.
  EXPECT_EQ(target.DisplayName(), "Comment");
}

TEST(Attributes, AssignFromNothingIsRefused) {
  HighlighterAttributes target(&str_attrcomment);
  EXPECT_THROW(target.Assign(nullptr), HighlightError);
}

TEST(Modifier, AssignPlainAttributeClearsPrioritiesAndAlphas) {
  HighlighterAttributesModifier m(&str_attridedirective);
  // Everything Assign should clear is made nonzero first, so the zeros checked afterwards cannot
  // be mere defaults. Bold gets its own value after the common one, since the reverse order would
  // overwrite it.
  m.SetAllPriorities(5);
  m.SetBoldPriority(7);
  m.SetForeAlpha(100);
  m.SetBackAlpha(10);
  m.SetFrameAlpha(1);
  HighlighterAttributes plain(&str_attrcomment);
  plain.SetForeground(clGreen);
  plain.SetStyle({fsItalic});
  m.Assign(&plain);
  EXPECT_EQ(m.Foreground(), clGreen);
  EXPECT_EQ(m.Style(), FontStyles{fsItalic});
  for (int p : {m.ForePriority(), m.BackPriority(), m.FramePriority(), m.BoldPriority(), m.ItalicPriority(),
                m.UnderlinePriority(), m.StrikeOutPriority()}) {
    EXPECT_EQ(p, 0);
  }
  EXPECT_EQ(m.ForeAlpha(), 0);
  EXPECT_EQ(m.BackAlpha(), 0);
  EXPECT_EQ(m.FrameAlpha(), 0);
}

TEST(Modifier, AssignModifierCopiesPrioritiesAndAlphas) {
  HighlighterAttributesModifier source(&str_attrcaselabel);
  source.SetForePriority(3);
  source.SetItalicPriority(4);
  source.SetFrameAlpha(200);
  HighlighterAttributesModifier target(&str_attridedirective);
  target.Assign(&source);
  EXPECT_EQ(target.ForePriority(), 3);
  EXPECT_EQ(target.ItalicPriority(), 4);
  EXPECT_EQ(target.FrameAlpha(), 200);
}

TEST(Modifier, StylePrioritiesAloneInSetAllPrioritiesReportNothing) {
  HighlighterAttributesModifier m(&str_attridedirective);
  int reports = 0;
  m.OnChange = [&](HighlighterAttributes*) { ++reports; };
  // The priorities are already 0, so this must stay silent; the step to 2 then counts as one
  // report, not one for each priority.
  m.SetAllPriorities(0);
  EXPECT_EQ(reports, 0);
  m.SetAllPriorities(2);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(m.StrikeOutPriority(), 2);
  // Reset also covers the priorities: they are the only thing changed here, and undoing them
  // brings the count to 2.
  m.Reset();
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(m.StrikeOutPriority(), 0);
}

}  // namespace
}  // namespace ostrel
