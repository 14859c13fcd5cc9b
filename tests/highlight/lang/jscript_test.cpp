/*
 * Checks the JavaScript highlighter from single tokens up to brace folding. Line cases are
 * compared as pairs of kind and text; fold tests scan a text through Scanned and then ask the same
 * highlighter for levels, last lines and nodes. Braces inside strings and comments must not fold,
 * so the folding results rest on the token rules tested first. Attribute tables are compared as
 * text, once for a plain highlighter and once for the window's. A last test scans and destroys a
 * text nested 200000 levels deep.
 */
#include "highlight/lang/jscript.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"
#include "highlight/text_formats.h"

namespace ostrel {
namespace {

using test::Scanned;
using test::Tok;

struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

TEST(JScriptHighlighter, ScansLinesIntoTheirTokens) {
  // Some operators join and others do not: ++, ->, &&, || and %= are one token, while ==, !=, <=
  // and >> fall apart into single characters. A number takes one point, so 5.6.7 gives 5.6, a dot
  // and 7, but in 1..2 neither dot belongs to a number. A leading dot is a symbol too, as in .5.
  const LineCase cases[] = {
      // Word lists respect letter case.
      {"Math.PI math",
       {{"NonReservedKey", "Math"}, {"Symbol", "."}, {"NonReservedKey", "PI"}, {"Space", " "}, {"Identifier", "math"}}},
      {"null Null NaN If",
       {{"Key", "null"},
        {"Space", " "},
        {"NonReservedKey", "Null"},
        {"Space", " "},
        {"Key", "NaN"},
        {"Space", " "},
        {"Identifier", "If"}}},
      {"onClick onclick", {{"Event", "onClick"}, {"Space", " "}, {"Identifier", "onclick"}}},
      // The longest listed words and those at the top of the hash range; digits and underscores
      // added to a listed word make it another word.
      {"setUTCMilliseconds getUTCMilliseconds NEGATIVE_INFINITY POSITIVE_INFINITY synchronized SQRT1_2 PI2 _PI",
       {{"NonReservedKey", "setUTCMilliseconds"},
        {"Space", " "},
        {"NonReservedKey", "getUTCMilliseconds"},
        {"Space", " "},
        {"NonReservedKey", "NEGATIVE_INFINITY"},
        {"Space", " "},
        {"NonReservedKey", "POSITIVE_INFINITY"},
        {"Space", " "},
        {"Key", "synchronized"},
        {"Space", " "},
        {"NonReservedKey", "SQRT1_2"},
        {"Space", " "},
        {"Identifier", "PI2"},
        {"Space", " "},
        {"Identifier", "_PI"}}},
      // A word whose hash exceeds every slot.
      {"zzzzzzzzzzzz", {{"Identifier", "zzzzzzzzzzzz"}}},
      {"a==b", {{"Identifier", "a"}, {"Symbol", "="}, {"Symbol", "="}, {"Identifier", "b"}}},
      {"x--", {{"Identifier", "x"}, {"Symbol", "--"}}},
      {"a!=b<=c>>d",
       {{"Identifier", "a"},
        {"Symbol", "!"},
        {"Symbol", "="},
        {"Identifier", "b"},
        {"Symbol", "<"},
        {"Symbol", "="},
        {"Identifier", "c"},
        {"Symbol", ">"},
        {"Symbol", ">"},
        {"Identifier", "d"}}},
      {"%=%&&&=&*=*++ +=+---=->-",
       {{"Symbol", "%="},
        {"Symbol", "%"},
        {"Symbol", "&&"},
        {"Symbol", "&="},
        {"Symbol", "&"},
        {"Symbol", "*="},
        {"Symbol", "*"},
        {"Symbol", "++"},
        {"Space", " "},
        {"Symbol", "+="},
        {"Symbol", "+"},
        {"Symbol", "--"},
        {"Symbol", "-="},
        {"Symbol", "->"},
        {"Symbol", "-"}}},
      {"||||=|....",
       {{"Symbol", "||"}, {"Symbol", "||"}, {"Symbol", "="}, {"Symbol", "|"}, {"Symbol", "..."}, {"Symbol", "."}}},
      {"a..b", {{"Identifier", "a"}, {"Symbol", "."}, {"Symbol", "."}, {"Identifier", "b"}}},
      {"0xFFn 0X1g", {{"Number", "0xFF"}, {"Identifier", "n"}, {"Space", " "}, {"Number", "0X1"}, {"Identifier", "g"}}},
      {"1.5e+3 2E-7 3e 4.e5 1..2 5.6.7",
       {{"Number", "1.5e+3"},
        {"Space", " "},
        {"Number", "2E-7"},
        {"Space", " "},
        {"Number", "3e"},
        {"Space", " "},
        {"Number", "4.e5"},
        {"Space", " "},
        {"Number", "1"},
        {"Symbol", "."},
        {"Symbol", "."},
        {"Number", "2"},
        {"Space", " "},
        {"Number", "5.6"},
        {"Symbol", "."},
        {"Number", "7"}}},
      {"12px .5", {{"Number", "12"}, {"Identifier", "px"}, {"Space", " "}, {"Symbol", "."}, {"Number", "5"}}},
      // Strings: an escaped quote never closes, even when its backslash is escaped itself.
      {"'it\\'s'", {{"String", "'it\\'s'"}}},
      {"\"a\\\\\" x", {{"String", "\"a\\\\\" x"}}},
      {"\"say 'hi'\" ''", {{"String", "\"say 'hi'\""}, {"Space", " "}, {"String", "''"}}},
      {"'''abc'''", {{"String", "'''abc'"}, {"String", "''"}}},
      {"'''", {{"String", "'''"}}},
      {"\"open", {{"String", "\"open"}}},
      {"x /= 2 / 3 // {",
       {{"Identifier", "x"},
        {"Space", " "},
        {"Symbol", "/="},
        {"Space", " "},
        {"Number", "2"},
        {"Space", " "},
        {"Symbol", "/"},
        {"Space", " "},
        {"Number", "3"},
        {"Space", " "},
        {"Comment", "// {"}}},
      {"/**/x/* */", {{"Comment", "/**/"}, {"Identifier", "x"}, {"Comment", "/* */"}}},
      {"$(x) @",
       {{"Unknown", "$"}, {"Symbol", "("}, {"Identifier", "x"}, {"Symbol", ")"}, {"Space", " "}, {"Unknown", "@"}}},
      {"$x #\\^`\x7F", {{"Unknown", "$"}, {"Identifier", "x"}, {"Space", " "}, {"Unknown", "#\\^`\x7F"}}},
      // UTF-8 sequences stay whole inside unknown runs, and a word ends before them.
      {"caf\xC3\xA9 \xE6\x97\xA5!",
       {{"Identifier", "caf"}, {"Unknown", "\xC3\xA9"}, {"Space", " "}, {"Unknown", "\xE6\x97\xA5"}, {"Symbol", "!"}}},
      {"\t \x01\x0Bx", {{"Space", "\t \x01\x0B"}, {"Identifier", "x"}}},
      {"{}", {{"Bracket", "{"}, {"Bracket", "}"}}},
      {"", {}},
  };
  for (const LineCase& c : cases) {
    JScriptHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "line: " << c.line;
  }
}

TEST(JScriptHighlighter, LineEndCharactersInsideALineAreSpaces) {
  JScriptHighlighter hl;
  // The line breaks are part of a single line here and do not separate lines. \r\n makes one space
  // token, and a lone \r or \n is treated the same way.
  EXPECT_EQ(test::ScanLine(hl, "a\r\nb\rc\nd"), (std::vector<Tok>{{"Identifier", "a"},
                                                                  {"Space", "\r\n"},
                                                                  {"Identifier", "b"},
                                                                  {"Space", "\r"},
                                                                  {"Identifier", "c"},
                                                                  {"Space", "\n"},
                                                                  {"Identifier", "d"}}));
}

TEST(JScriptHighlighter, BlockCommentsCarryOverLines) {
  JScriptHighlighter hl;
  const auto tokens = test::ScanText(hl, {"/* a", "", "b */ c", "/*/ x", "*/ { /* }", "}*/}"});
  EXPECT_EQ(tokens[0], (std::vector<Tok>{{"Comment", "/* a"}}));
  EXPECT_EQ(tokens[1], (std::vector<Tok>{}));
  EXPECT_EQ(tokens[2], (std::vector<Tok>{{"Comment", "b */"}, {"Space", " "}, {"Identifier", "c"}}));
  // The close is searched behind the opening star.
  EXPECT_EQ(tokens[3], (std::vector<Tok>{{"Comment", "/*/ x"}}));
  EXPECT_EQ(tokens[4], (std::vector<Tok>{
                           {"Comment", "*/"}, {"Space", " "}, {"Bracket", "{"}, {"Space", " "}, {"Comment", "/* }"}}));
  EXPECT_EQ(tokens[5], (std::vector<Tok>{{"Comment", "}*/"}, {"Bracket", "}"}}));
}

TEST(JScriptHighlighter, NulByteEndsTheScannerViewOfStringsAndComments) {
  JScriptHighlighter hl;
  // The count of 4 brings the closing quote behind the NUL into the line. The scanner stops at the
  // NUL, so the string stays open and the last two characters come back under "-".
  EXPECT_EQ(test::ScanLine(hl, std::string("\"a\0\"", 4)),
            (std::vector<Tok>{{"String", "\"a"}, {"-", std::string("\0\"", 2)}}));
  EXPECT_EQ(test::ScanLine(hl, std::string("/* a\0*/", 7)),
            (std::vector<Tok>{{"Comment", "/* a"}, {"-", std::string("\0*/", 3)}}));
}

TEST(JScriptHighlighter, BracesFoldOutsideCommentsAndStrings) {
  JScriptHighlighter hl;
  Scanned s(hl, {"function f() {",      // 0: opens
                 "  if (x) { y(); }",   // 1: opens and closes on the line
                 "  // {",              // 2: nothing
                 "  s = '{' + \"}\";",  // 3: nothing
                 "  /* {",              // 4: nothing, comment open
                 "  } */ if (y) {",     // 5: opens one
                 "  } }",               // 6: closes both
                 "}",                   // 7: nothing left to close
                 "x"});
  const int end[] = {1, 1, 1, 1, 1, 2, 0, 0, 0};
  const int min[] = {0, 1, 1, 1, 1, 1, 0, 0, 0};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(hl.FoldEndLevel(i), end[i]) << "line " << i;
    EXPECT_EQ(hl.FoldMinLevel(i), min[i]) << "line " << i;
  }
  EXPECT_EQ(hl.FoldsOpenedAt(0), 1);
  EXPECT_EQ(hl.FoldsOpenedAt(1), 0);
  EXPECT_EQ(hl.FoldLastLine(0, 0), 6);
  EXPECT_EQ(hl.FoldSpanLines(5, 0), 1);

  const auto nodes = hl.FoldNodeList(1);
  ASSERT_EQ(nodes->Count(), 2);
  const FoldNodeInfo open = nodes->Item(0);
  EXPECT_EQ(open.BlockType, JScriptHighlighter::kBraceBlock);
  // Columns count from 0 and the end is exclusive: the { stands at 9, so its node runs from 9 to
  // 10, and the matching } starts at 16.
  EXPECT_EQ(open.StartColumn, 9);
  EXPECT_EQ(open.EndColumn, 10);
  EXPECT_TRUE(open.Actions.Contains({FaOpen, FaSingleLine, FaPairOpener, FaMarkup, FaOutline}));
  EXPECT_FALSE(open.Actions.Has(FaFold));
  EXPECT_EQ(nodes->Item(1).StartColumn, 16);

  const auto multi = hl.FoldNodeList(0);
  ASSERT_EQ(multi->Count(), 1);
  EXPECT_EQ(multi->Item(0).Actions,
            (FoldActions{FaOpen, FaFold, FaFoldable, FaMarkup, FaOutline, FaOpensFold, FaMultiLine}));
  EXPECT_EQ(hl.FoldNodeList(7)->Count(), 0);
}

TEST(JScriptHighlighter, AttributesAndSettings) {
  JScriptHighlighter hl;
  EXPECT_EQ(FormatAttributes(hl),
            "Brackets\t1FFFFFFF\t1FFFFFFF\tb\n"
            "Comment\t1FFFFFFF\t1FFFFFFF\ti\n"
            "Event\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Identifier\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Non-reserved keyword\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Number\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Reserved word\t1FFFFFFF\t1FFFFFFF\tb\n"
            "Space\t1FFFFFFF\t1FFFFFFF\t-\n"
            "String\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Symbol\t1FFFFFFF\t1FFFFFFF\t-\n");
  EXPECT_EQ(hl.LanguageTitle(), "Javascript");
  EXPECT_EQ(hl.DefaultFilter(), "Javascript Files (*.js)|*.js");
  EXPECT_FALSE(hl.IsDefaultFilterStored());
  EXPECT_EQ(hl.FoldConfigCount(), 0);
  EXPECT_EQ(hl.StandardAttribute(RoleSymbol), hl.SymbolAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleNumber), nullptr);
  // The word set and the scanner follow different rules: 0x80 is a word character here, although
  // the scanner ends caf before the high bytes that follow it.
  EXPECT_TRUE(hl.WordCharacters().test(0x80));
  EXPECT_FALSE(hl.WordCharacters().test('$'));
  const std::string sample = hl.SampleText();
  EXPECT_EQ(sample.substr(0, 24), "// Syntax highlighting\r\n");
  EXPECT_NE(sample.find("\r\n  i += @; // illegal character\r\n}\r\n"), std::string::npos);
  // Matching the very last characters also shows that the sample does not end in a line break.
  EXPECT_EQ(sample.substr(sample.size() - 28), "\r\nbody.onLoad = printNumber;");

  Scanned s(hl, {"@ x 1 {"});
  hl.StartAtLine(0);
  // @ has the kind Unknown but takes the identifier attribute, so kind and attribute need separate
  // checks. Once the line end is reached there is no token, and the attribute is null.
  EXPECT_EQ(hl.TokenKind(), static_cast<int>(JsTokenKind::Unknown));
  EXPECT_EQ(hl.TokenAttribute(), hl.IdentifierAttri());
  hl.SkipToLineEnd();
  EXPECT_EQ(hl.TokenAttribute(), nullptr);
}

TEST(JScriptHighlighter, WindowSettings) {
  auto hl = CreateWindowJs();
  // Compared with the plain table, the first colour changes in all rows but Brackets, and events
  // and non-reserved keywords turn bold. The second colour stays as it was.
  EXPECT_EQ(FormatAttributes(*hl),
            "Brackets\t1FFFFFFF\t1FFFFFFF\tb\n"
            "Comment\t00808080\t1FFFFFFF\ti\n"
            "Event\t00808000\t1FFFFFFF\tb\n"
            "Identifier\t00008000\t1FFFFFFF\t-\n"
            "Non-reserved keyword\t00000080\t1FFFFFFF\tb\n"
            "Number\t00FF0000\t1FFFFFFF\t-\n"
            "Reserved word\t00800000\t1FFFFFFF\tb\n"
            "Space\t00C0C0C0\t1FFFFFFF\t-\n"
            "String\t00800080\t1FFFFFFF\t-\n"
            "Symbol\t00800000\t1FFFFFFF\t-\n");
  EXPECT_FALSE(hl->IsDefaultFilterStored());
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// Every nesting depth reached leaves a block in the highlighter's tree; destroying a tree this deep
// must not recurse once per level.
TEST(JScriptHighlighter, VeryDeepNestingScansAndIsDestroyed) {
  // Held by pointer so that reset() can destroy the highlighter inside the test, while the text
  // still exists.
  auto hl = std::make_unique<JScriptHighlighter>();
  TextLines text(std::vector<std::string>(200000, "{"));
  hl->AttachToText(text);
  hl->SetCurrentText(&text);
  hl->ScanInvalidLines();
  EXPECT_EQ(hl->FoldEndLevel(199998, {0, 0}), 199999);
  hl->DetachFromText(text);
  hl.reset();
}

}  // namespace
}  // namespace ostrel
