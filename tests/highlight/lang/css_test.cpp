/*
 * Checks the CSS scanner by comparing complete token lists, word kinds, stored line states and
 * attribute settings. Scan cases come in two sets, one starting on a first line and one starting
 * behind a line that holds `{`, because the same character can get another kind inside a block.
 * Each case builds its own highlighter, while the comment test runs a whole text through one, as
 * it is about state passed from line to line. Word lookup is tested apart from scanning and needs
 * no instance.
 */
#include "highlight/lang/css.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"

namespace ostrel {
namespace {

using test::Tok;

struct LineCase {
  const char* line;
  // Kind name and exact text of each token in order. Spaces are tokens too, so the texts joined
  // together give back the whole line.
  std::vector<Tok> tokens;
};

// Scans `line` as the second line of a text whose first line leaves the scanner inside a block.
std::vector<Tok> ScanInBlock(CssHighlighter& hl, const std::string& line) { return test::ScanText(hl, {"{", line})[1]; }

TEST(CssHighlighter, ScansOutsideAndInsideBlocks) {
  // Outside a block `.`, `#`, `:` and the combinators are Selector, while `;`, `%` and `$` fall
  // back to Identifier. Words are still looked up here, so the `color` in `.color` is Key although
  // it stands as a class name.
  const LineCase outside[] = {
      {".color:hover", {{"Selector", "."}, {"Key", "color"}, {"Selector", ":"}, {"Identifier", "hover"}}},
      {"#id * + , > ~ ; % $f",
       {{"Selector", "#"},
        {"Identifier", "id"},
        {"Space", " "},
        {"Selector", "*"},
        {"Space", " "},
        {"Selector", "+"},
        {"Space", " "},
        {"Selector", ","},
        {"Space", " "},
        {"Selector", ">"},
        {"Space", " "},
        {"Selector", "~"},
        {"Space", " "},
        {"Identifier", ";"},
        {"Space", " "},
        {"Identifier", "%"},
        {"Space", " "},
        {"Identifier", "$"},
        {"Identifier", "f"}}},
  };
  // A number takes a single point but stops before two in a row, so `1..2` gives `1`, `.`, `.`,
  // `2`. After `#` only hex digits are collected, which ends `#Ab9z` before the `z`. Only single
  // quotes form strings, and a doubled one stays inside: `''' '` is one token. A `-` depends on
  // its neighbours: after a space it is Number before `b` or `.`, but Space before a space or
  // another `-`; at a line start or after another `-` it is Identifier; in `x-` it belongs to the
  // word.
  const LineCase inside[] = {
      {"margin-top: 12px;",
       {{"Key", "margin-top"},
        {"Symbol", ":"},
        {"Space", " "},
        {"Number", "12"},
        {"MeasurementUnit", "px"},
        {"Symbol", ";"}}},
      {"1.5em 90deg 3ex 1e3 1E2m 1..2",
       {{"Number", "1.5"},
        {"MeasurementUnit", "em"},
        {"Space", " "},
        {"Number", "90"},
        {"Key", "deg"},
        {"Space", " "},
        {"Number", "3"},
        {"MeasurementUnit", "ex"},
        {"Space", " "},
        {"Number", "1e3"},
        {"Space", " "},
        {"Number", "1E2"},
        {"Identifier", "m"},
        {"Space", " "},
        {"Number", "1"},
        {"Identifier", "."},
        {"Identifier", "."},
        {"Number", "2"}}},
      {".color #Ab9z 50% $fe *+,>~",
       {{"Identifier", "."},
        {"Key", "color"},
        {"Space", " "},
        {"Number", "#Ab9"},
        {"Identifier", "z"},
        {"Space", " "},
        {"Number", "50"},
        {"MeasurementUnit", "%"},
        {"Space", " "},
        {"Number", "$fe"},
        {"Space", " "},
        {"Identifier", "*"},
        {"Identifier", "+"},
        {"Identifier", ","},
        {"Identifier", ">"},
        {"Identifier", "~"}}},
      {"a -b - -.5 -.x --x x-",
       {{"Identifier", "a"},
        {"Space", " "},
        {"Number", "-"},
        {"Identifier", "b"},
        {"Space", " "},
        {"Space", "-"},
        {"Space", " "},
        {"Number", "-."},
        {"Number", "5"},
        {"Space", " "},
        {"Number", "-."},
        {"Identifier", "x"},
        {"Space", " "},
        {"Space", "-"},
        {"Identifier", "-"},
        {"Identifier", "x"},
        {"Space", " "},
        {"Identifier", "x-"}}},
      {"-x", {{"Identifier", "-"}, {"Identifier", "x"}}},
      {"'a' \"b\" ''' 'c",
       {{"String", "'a'"},
        {"Space", " "},
        {"Unknown", "\""},
        {"Identifier", "b"},
        {"Unknown", "\""},
        {"Space", " "},
        {"String", "''' '"},
        {"Identifier", "c"}}},
      {"/ /**/x", {{"Identifier", "/"}, {"Space", " "}, {"Comment", "/**/"}, {"Identifier", "x"}}},
      {"[a]!=\\\xc3\xa9", {{"Unknown", "["}, {"Identifier", "a"}, {"Unknown", "]!=\\\xc3\xa9"}}},
  };
  for (const LineCase& c : outside) {
    // A new highlighter for each case keeps a comment or block left open by one line from changing
    // the next.
    CssHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "outside: " << c.line;
  }
  for (const LineCase& c : inside) {
    CssHighlighter hl;
    EXPECT_EQ(ScanInBlock(hl, c.line), c.tokens) << "inside: " << c.line;
  }
}

TEST(CssHighlighter, WordsAreLookedUpByLetterValue) {
  // Letter order does not change the hash, so `xp` collides with `px` and must be turned down by
  // comparing the letters themselves. Case is ignored, as `PT` and the upper-case border name
  // show. A trailing hyphen is not trimmed: `color` is a key, `color-` is not.
  const std::pair<const char*, CssTokenKind> cases[] = {
      {"border-top-left-radius", CssTokenKind::Key},
      {"BORDER-TOP-LEFT-RADIUS", CssTokenKind::Key},
      {"@media", CssTokenKind::Key},
      {"@font-face", CssTokenKind::Key},
      {"s", CssTokenKind::Key},
      {"Hz", CssTokenKind::Key},
      {"kHz", CssTokenKind::Key},
      {"scrollbar-3d-light-color", CssTokenKind::Key},
      // Digits and '@' have no value of their own, so they match one another.
      {"panose-7", CssTokenKind::Key},
      {"scrollbar-@d-light-color", CssTokenKind::Key},
      {"px", CssTokenKind::MeasurementUnit},
      {"PT", CssTokenKind::MeasurementUnit},
      {"in", CssTokenKind::MeasurementUnit},
      // Same hash and length as listed words, but other letters; '-' and '_' only match themselves.
      {"xp", CssTokenKind::Identifier},
      {"ni", CssTokenKind::Identifier},
      {"z_index", CssTokenKind::Identifier},
      {"a", CssTokenKind::Identifier},                                  // hash below 16
      {"webkit-transition-timing-function", CssTokenKind::Identifier},  // hash above 275
      {"color-", CssTokenKind::Identifier},
      {"auto", CssTokenKind::Identifier},
  };
  for (const auto& [word, kind] : cases) EXPECT_EQ(CssHighlighter::WordKind(word), kind) << word;
}

TEST(CssHighlighter, CommentAndBlockAreIndependentFlags) {
  CssHighlighter hl;
  // Braces inside a comment must leave the block flag alone. The second `{` and the `}` before `b`
  // are comment text, so the block opened by `p {` lasts until the lone `}`.
  TextLines text(std::vector<std::string>{"p { /* a {", "", "} b */ color: red", "}", "/* x */ q", "/*", "*/"});
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  hl.ScanInvalidLines();
  const int want[] = {3, 3, 2, 0, 0, 1, 0};
  for (int i = 0; i < text.LineCount(); ++i) {
    EXPECT_EQ(hl.CurrentRanges()->Slot(i), StateFromInt(want[i])) << "line " << i;
  }
  hl.DetachFromText(text);
  auto lines = test::ScanText(hl, text.Lines());
  // An empty line has no tokens even in the middle of a comment.
  EXPECT_EQ(lines[1], std::vector<Tok>{});
  EXPECT_EQ(lines[2], (std::vector<Tok>{{"Comment", "} b */"},
                                        {"Space", " "},
                                        {"Key", "color"},
                                        {"Symbol", ":"},
                                        {"Space", " "},
                                        {"Identifier", "red"}}));
  EXPECT_EQ(lines[6], (std::vector<Tok>{{"Comment", "*/"}}));
}

TEST(CssHighlighter, AttributesAndWindowSettings) {
  CssHighlighter hl;
  std::vector<std::string> names;
  // The comparison covers order as well as names. The storage name `Measurement unit` has a space,
  // unlike the token name `MeasurementUnit`.
  for (int i = 0; i < hl.AttributeCount(); ++i) names.push_back(hl.AttributeAt(i)->StorageName());
  EXPECT_EQ(names, (std::vector<std::string>{"Comment", "Identifier", "Key", "Measurement unit", "Number", "Selector",
                                             "Space", "String", "Symbol"}));
  EXPECT_EQ(hl.CommentAttri()->Style(), FontStyles{fsItalic});
  EXPECT_EQ(hl.KeyAttri()->Style(), FontStyles{fsBold});
  // A directly built highlighter has a comment style but no comment colour; the gray checked
  // further down comes from CreateWindowCss.
  EXPECT_EQ(hl.CommentAttri()->Foreground(), clNone);
  EXPECT_EQ(hl.DefaultFilter(), "Cascading Stylesheets (*.css)|*.css");
  EXPECT_EQ(hl.LanguageTitle(), "Cascading style sheets");
  EXPECT_EQ(hl.StandardAttribute(RoleNumber), hl.NumberAttri());
  // A role without a matching attribute gives null, so callers have to check before using the
  // result.
  EXPECT_EQ(hl.StandardAttribute(RoleVariable), nullptr);
  // With `-` as a word character `margin-top` counts as one word. `@` is not one, although
  // WordKind accepts `@media`.
  EXPECT_TRUE(hl.WordCharacters().test('-'));
  EXPECT_FALSE(hl.WordCharacters().test('@'));
  EXPECT_EQ(hl.SampleText(),
            "/* Syntax highlighting */\r\nbody\r\n{\r\n  font-family: \"Arial\";\r\n  font-size: 12pt;\r\n}");

  auto window = CreateWindowCss();
  auto& w = static_cast<CssHighlighter&>(*window);
  EXPECT_EQ(w.CommentAttri()->Foreground(), clGray);
  EXPECT_EQ(w.IdentifierAttri()->Foreground(), clGreen);
  EXPECT_EQ(w.KeyAttri()->Foreground(), clNavy);
  EXPECT_EQ(w.NumberAttri()->Foreground(), clBlue);
  EXPECT_EQ(w.SpaceAttri()->Foreground(), clSilver);
  EXPECT_EQ(w.StringAttri()->Foreground(), clPurple);
  EXPECT_EQ(w.SymbolAttri()->Foreground(), clNavy);
  // The factory leaves selectors without a colour of their own.
  EXPECT_EQ(w.SelectorAttri()->Foreground(), clNone);
}

}  // namespace
}  // namespace ostrel
