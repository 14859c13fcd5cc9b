/*
 * Checks VbHighlighter from single tokens up to its window settings. The main table feeds each
 * line to a new highlighter through ScanLine and compares kinds and texts. One test drives the
 * scanner by hand instead, since it needs the attribute of the current token, and another passes
 * strings with a NUL byte inside. The last two compare the attribute listing, filter and sample
 * text, first for a plain highlighter and then for the one the window uses.
 */
#include "highlight/lang/vb.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"
#include "highlight/text_formats.h"

namespace ostrel {
namespace {

using test::Tok;

// The line is a C string and so ends at its first NUL; lines with a NUL inside need a std::string
// with a length and have a test of their own.
struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

TEST(VbHighlighter, ScansLinesIntoTheirTokens) {
  // A number takes one dot: `4.5.6` gives `4.5`, a dot and `6`, while `1..2` stops before the
  // double dot and `3.` keeps its dot. A sign is taken after the exponent letter, so `1e-7x` is
  // `1e-7` and then an identifier, and `2e` is a number without exponent digits. Only `<>`, `<=`
  // and `>=` pair up; `=<` and `><` stay two symbols. Two quotes straight after an opening quote
  // belong to the string, so `""""` is one token, but a later quote ends it. Control characters
  // such as 1 count as space.
  const LineCase cases[] = {
      // Keywords ignore letter case; a longer word that starts with one is an identifier.
      {"Dim DIM dim Dimension",
       {{"Key", "Dim"},
        {"Space", " "},
        {"Key", "DIM"},
        {"Space", " "},
        {"Key", "dim"},
        {"Space", " "},
        {"Identifier", "Dimension"}}},
      // The keywords at both ends of the hash range, the longest ones, and words of digits and
      // underscores that share a keyword's letters.
      {"PROPERTY filedatetime CreateObject Dim_ _dim Dim2",
       {{"Key", "PROPERTY"},
        {"Space", " "},
        {"Key", "filedatetime"},
        {"Space", " "},
        {"Key", "CreateObject"},
        {"Space", " "},
        {"Identifier", "Dim_"},
        {"Space", " "},
        {"Identifier", "_dim"},
        {"Space", " "},
        {"Identifier", "Dim2"}}},
      // The two-word list entry never matches, not even with a digit where its blank is.
      {"end with End1With",
       {{"Key", "end"}, {"Space", " "}, {"Key", "with"}, {"Space", " "}, {"Identifier", "End1With"}}},
      {"Rem all of this \"too\"", {{"Comment", "Rem all of this \"too\""}}},
      {"REM", {{"Comment", "REM"}}},
      {"x = 1: rem tail",
       {{"Identifier", "x"},
        {"Space", " "},
        {"Symbol", "="},
        {"Space", " "},
        {"Number", "1"},
        {"Symbol", ":"},
        {"Space", " "},
        {"Comment", "rem tail"}}},
      {"Remark Rem_", {{"Identifier", "Remark"}, {"Space", " "}, {"Identifier", "Rem_"}}},
      {"a ' note \"q\"", {{"Identifier", "a"}, {"Space", " "}, {"Comment", "' note \"q\""}}},
      // A doubled quote ends one string token and starts the next.
      {"\"a\"\"b\"", {{"String", "\"a\""}, {"String", "\"b\""}}},
      {"\"\"\"x\"\"\"", {{"String", "\"\"\"x\""}, {"String", "\"\""}}},
      {"\"\"\"\"", {{"String", "\"\"\"\""}}},
      {"\"\"\"", {{"String", "\"\"\""}}},
      {"\"open", {{"String", "\"open"}}},
      {"#1/2/2003# #open", {{"String", "#1/2/2003#"}, {"Space", " "}, {"String", "#open"}}},
      {"&h4c 1.0", {{"Symbol", "&"}, {"Identifier", "h4c"}, {"Space", " "}, {"Number", "1.0"}}},
      {"1..2 3. 4.5.6",
       {{"Number", "1"},
        {"Symbol", "."},
        {"Symbol", "."},
        {"Number", "2"},
        {"Space", " "},
        {"Number", "3."},
        {"Space", " "},
        {"Number", "4.5"},
        {"Symbol", "."},
        {"Number", "6"}}},
      {"6.02E+23 1e-7x 2e",
       {{"Number", "6.02E+23"},
        {"Space", " "},
        {"Number", "1e-7"},
        {"Identifier", "x"},
        {"Space", " "},
        {"Number", "2e"}}},
      {"a<>b<=c>=d<e>f=<",
       {{"Identifier", "a"},
        {"Symbol", "<>"},
        {"Identifier", "b"},
        {"Symbol", "<="},
        {"Identifier", "c"},
        {"Symbol", ">="},
        {"Identifier", "d"},
        {"Symbol", "<"},
        {"Identifier", "e"},
        {"Symbol", ">"},
        {"Identifier", "f"},
        {"Symbol", "="},
        {"Symbol", "<"}}},
      {"><", {{"Symbol", ">"}, {"Symbol", "<"}}},
      // Unknown characters run together with UTF-8 continuation bytes; the sample's @ is one.
      {"I + @;",
       {{"Identifier", "I"}, {"Space", " "}, {"Symbol", "+"}, {"Space", " "}, {"Unknown", "@"}, {"Symbol", ";"}}},
      {"x!$ ü€|~", {{"Identifier", "x"}, {"Unknown", "!$"}, {"Space", " "}, {"Unknown", "ü€|~"}}},
      {"\t \x01x", {{"Space", "\t \x01"}, {"Identifier", "x"}}},
      {"", {}},
  };
  for (const LineCase& c : cases) {
    // A new highlighter for each case keeps a line from depending on the ones before it.
    VbHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "line: " << c.line;
  }
}

TEST(VbHighlighter, UnknownTokensAreShownAsIdentifiers) {
  VbHighlighter hl;
  TextLines text({"@"});
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  hl.StartAtLine(0);
  EXPECT_EQ(hl.TokenKind(), static_cast<int>(VbTokenKind::Unknown));
  // Unknown has no entry of its own in the attribute listing, so such tokens borrow the
  // identifier's look.
  EXPECT_EQ(hl.TokenAttribute(), hl.IdentifierAttri());
  // `text` is declared after `hl` and is destroyed first, so the highlighter lets go of it while
  // it still exists.
  hl.DetachFromText(text);
}

TEST(VbHighlighter, NulByteEndsTheScannerViewOfComments) {
  VbHighlighter hl;
  // The length 5 is needed: built from the literal alone, the string would end at the NUL. The
  // comment stops before that byte, and the last two bytes come back under the kind "-".
  EXPECT_EQ(test::ScanLine(hl, std::string("' a\0b", 5)),
            (std::vector<Tok>{{"Comment", "' a"}, {"-", std::string("\0b", 2)}}));
  // The closing quote lies behind the NUL, so the string token ends unclosed as `"a`.
  EXPECT_EQ(test::ScanLine(hl, std::string("\"a\0\"", 4)),
            (std::vector<Tok>{{"String", "\"a"}, {"-", std::string("\0\"", 2)}}));
}

TEST(VbHighlighter, AttributesAndSettings) {
  VbHighlighter hl;
  // In this listing only the style letters tell entries apart, `i` for comments and `b` for
  // reserved words; the window's version below gives each entry a colour in the first column.
  EXPECT_EQ(FormatAttributes(hl),
            "Comment\t1FFFFFFF\t1FFFFFFF\ti\n"
            "Identifier\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Number\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Reserved word\t1FFFFFFF\t1FFFFFFF\tb\n"
            "Space\t1FFFFFFF\t1FFFFFFF\t-\n"
            "String\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Symbol\t1FFFFFFF\t1FFFFFFF\t-\n");
  EXPECT_EQ(hl.LanguageTitle(), "Visual Basic");
  EXPECT_EQ(hl.DefaultFilter(), "Visual Basic Files (*.bas)|*.bas");
  EXPECT_FALSE(hl.IsDefaultFilterStored());
  hl.SetDefaultFilter("Basic (*.bas)|*.bas");
  EXPECT_TRUE(hl.IsDefaultFilterStored());
  EXPECT_EQ(hl.StandardAttribute(RoleIdentifier), hl.IdentifierAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleSymbol), hl.SymbolAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleVariable), nullptr);
  // Word characters and scanning differ here: 0xC3 is the first byte of "ü" and counts as a word
  // character, yet "ü" scans as Unknown.
  EXPECT_TRUE(hl.WordCharacters().test(0xC3));
  EXPECT_FALSE(hl.WordCharacters().test('&'));
  const std::string sample = hl.SampleText();
  // The first line has 21 characters, and its CR and LF make 23. The last check takes 14 in the
  // same way: two for the line break and twelve for "End Function".
  EXPECT_EQ(sample.substr(0, 23), "' Syntax highlighting\r\n");
  EXPECT_NE(sample.find("\r\n  Response.Write \"The number is \" & number\r\n"), std::string::npos);
  EXPECT_EQ(sample.substr(sample.size() - 14), "\r\nEnd Function");
}

TEST(VbHighlighter, WindowSettings) {
  auto hl = CreateWindowVb();
  EXPECT_EQ(FormatAttributes(*hl),
            "Comment\t00808080\t1FFFFFFF\ti\n"
            "Identifier\t00008000\t1FFFFFFF\t-\n"
            "Number\t00FF0000\t1FFFFFFF\t-\n"
            "Reserved word\t00800000\t1FFFFFFF\tb\n"
            "Space\t00C0C0C0\t1FFFFFFF\t-\n"
            "String\t00800080\t1FFFFFFF\t-\n"
            "Symbol\t00800000\t1FFFFFFF\t-\n");
  EXPECT_FALSE(hl->IsDefaultFilterStored());
  hl->SetDefaultFilter("Basic files (*.bas,*.bb)|*.bas;*.bb");
  EXPECT_TRUE(hl->IsDefaultFilterStored());
}

}  // namespace
}  // namespace ostrel
