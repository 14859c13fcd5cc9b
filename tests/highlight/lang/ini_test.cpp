/*
 * Checks the INI scanner mainly through single lines, since what a token becomes depends on its
 * column and on the characters around it, not on earlier lines. The last test confirms this from
 * the other side: the stored state stays null and an edit leads to a rescan of its close
 * surroundings only.
 */
#include "highlight/lang/ini.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"

namespace ostrel {
namespace {

using test::Tok;

struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

TEST(IniHighlighter, ScansLinesIntoTheirTokens) {
  // The first column decides a lot: there `[` starts a section, `;` a comment and anything else a
  // key reaching up to `=`, trailing space included. After leading white space or `=` the same
  // characters are Text. A number with letters attached turns into Text, and a later digit starts
  // a new token, so `12ab3c` gives `12ab` and `3c`. In `"""a"""` the three opening quotes are
  // taken together and the next quote closes, leaving `""` as a second string.
  const LineCase cases[] = {
      {"[Main]", {{"Section", "[Main]"}}},
      {"name = 'x y' ;c",
       {{"Key", "name "}, {"Symbol", "="}, {"Space", " "}, {"String", "'x y'"}, {"Space", " "}, {"Text", ";"},
        {"Text", "c"}}},
      {"  a=1.5e3x", {{"Space", "  "}, {"Text", "a"}, {"Symbol", "="}, {"Text", "1.5e3x"}}},
      {"x=12ab3c", {{"Key", "x"}, {"Symbol", "="}, {"Text", "12ab"}, {"Text", "3c"}}},
      {"", {}},
      {"; a comment = [x]", {{"Comment", "; a comment = [x]"}}},
      {"[abc", {{"Section", "[abc"}}},
      {"[a]b", {{"Section", "[a]"}, {"Text", "b"}}},
      {"k=[x]", {{"Key", "k"}, {"Symbol", "="}, {"Text", "["}, {"Text", "x]"}}},
      {"9lives=1", {{"Key", "9lives"}, {"Symbol", "="}, {"Number", "1"}}},
      {"k=\"\"", {{"Key", "k"}, {"Symbol", "="}, {"String", "\"\""}}},
      {"k=\"\"\"a\"\"\"", {{"Key", "k"}, {"Symbol", "="}, {"String", "\"\"\"a\""}, {"String", "\"\""}}},
      {"k='open", {{"Key", "k"}, {"Symbol", "="}, {"String", "'open"}}},
      {"k=''", {{"Key", "k"}, {"Symbol", "="}, {"String", "''"}}},
      {"k=\"", {{"Key", "k"}, {"Symbol", "="}, {"String", "\""}}},
      {"k=Grüße", {{"Key", "k"}, {"Symbol", "="}, {"Text", "Grüße"}}},
      {"k=v 12 3.5", {{"Key", "k"}, {"Symbol", "="}, {"Text", "v"}, {"Space", " "}, {"Number", "12"}, {"Space", " "},
                      {"Number", "3.5"}}},
      {"noequals at all", {{"Key", "noequals at all"}}},
      {"\tk=v", {{"Space", "\t"}, {"Text", "k"}, {"Symbol", "="}, {"Text", "v"}}},
  };
  for (const LineCase& c : cases) {
    IniHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "line: " << c.line;
  }
}

TEST(IniHighlighter, NulByteEndsTheScannerViewAndTheRestFollowsAsOneToken) {
  IniHighlighter hl;
  // The explicit length is needed because building from the literal alone would stop at the NUL.
  // The last four bytes come back under the name `-` instead of a token kind.
  std::string line("k=a\0b;c", 7);
  EXPECT_EQ(test::ScanLine(hl, line),
            (std::vector<Tok>{{"Key", "k"}, {"Symbol", "="}, {"Text", "a"}, {"-", std::string("\0b;c", 4)}}));
}

TEST(IniHighlighter, AttributesAndSettings) {
  IniHighlighter hl;
  EXPECT_EQ(hl.CommentAttri()->Foreground(), clGreen);
  EXPECT_EQ(hl.CommentAttri()->Style(), FontStyles{fsItalic});
  EXPECT_EQ(hl.SectionAttri()->Style(), FontStyles{fsBold});
  EXPECT_EQ(hl.KeyAttri()->Foreground(), clBlue);
  EXPECT_EQ(hl.SymbolAttri()->Foreground(), clRed);
  EXPECT_EQ(hl.TextAttri()->Foreground(), clNone);
  EXPECT_EQ(hl.DefaultFilter(), "INI Files (*.ini)|*.ini");
  EXPECT_EQ(hl.LanguageTitle(), "INI file");
  EXPECT_EQ(hl.StandardAttribute(RoleKeyword), hl.KeyAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleIdentifier), nullptr);
  EXPECT_EQ(hl.StandardAttribute(RoleNumber), hl.NumberAttri());
  // Bytes above ASCII are word characters, so words with UTF-8 letters such as `Grüße` hold
  // together.
  EXPECT_TRUE(hl.WordCharacters().test(200));
  EXPECT_FALSE(hl.WordCharacters().test('-'));
  EXPECT_EQ(hl.SampleText(), "; Syntax highlighting\r\n[Section]\r\nKey=value\r\nString=\"Arial\"\r\nNumber=123456");
}

TEST(IniHighlighter, WindowSetupKeepsStyles) {
  auto hl = CreateWindowIni();
  // The window factory leaves the key colour at the value a directly built highlighter has.
  EXPECT_EQ(static_cast<IniHighlighter&>(*hl).KeyAttri()->Foreground(), clBlue);
}

TEST(IniHighlighter, StoresNoStateSoAnEditRescansOnlyItsNeighbourhood) {
  TextLines text(std::vector<std::string>(50, "k=v"));
  IniHighlighter hl;
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  hl.ScanInvalidLines();
  std::vector<std::pair<int, int>> reports;
  // Set after the first full scan, so only the rescan caused by the edit is recorded.
  text.OnHighlightChanged = [&](int f, int c) { reports.emplace_back(f, c); };
  text.ChangeLine(20, "[x");
  hl.ScanInvalidLines();
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{19, 3}}));
  // Even the unclosed `[x` leaves nothing for the following line.
  for (int i = 0; i < text.LineCount(); ++i) EXPECT_EQ(hl.CurrentRanges()->Slot(i), nullptr);
}

}  // namespace
}  // namespace ostrel
