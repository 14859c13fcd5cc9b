/*
 * Scans batch lines and compares the tokens with written-out pairs of kind and text. The table
 * test gives each line a highlighter of its own, so no case can influence the next. A second test
 * runs three lines through one object to show that what a line remembers, such as a preceding
 * echo, ends with it. The remaining tests fix the attribute defaults, the roles, the texts and the
 * window variant.
 */
#include "highlight/lang/bat.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"
#include "highlight/text_formats.h"

namespace ostrel {
namespace {

using test::Tok;

// One input line and its tokens from left to right, each as kind name and text. An empty line has
// an empty list.
struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

// The expected texts of a case, joined, give back the whole line with its blanks, so a lost or
// doubled character fails the comparison. Neighbouring characters of no known kind share one
// token, as in ">&", "||" or the bytes of "ÄÖ".
TEST(BatHighlighter, ScansLinesIntoTheirTokens) {
  const LineCase cases[] = {
      // REM is a comment as the first token of a line, also after blanks or alone.
      {"REM copy files", {{"Comment", "REM copy files"}}},
      {"  rem indented", {{"Space", "  "}, {"Comment", "rem indented"}}},
      {"rem", {{"Comment", "rem"}}},
      {"Rem\tx", {{"Comment", "Rem\tx"}}},
      {"Remark here", {{"Identifier", "Remark"}, {"Space", " "}, {"Identifier", "here"}}},
      {"rem.", {{"Identifier", "rem"}, {"Unknown", "."}}},
      {"x rem y", {{"Identifier", "x"}, {"Space", " "}, {"Identifier", "rem"}, {"Space", " "}, {"Identifier", "y"}}},
      {"echo REM", {{"Key", "echo"}, {"Space", " "}, {"Identifier", "REM"}}},
      // After echo no word of the line is a keyword; echo only counts when it is a keyword itself.
      {"echo if for goto",
       {{"Key", "echo"},
        {"Space", " "},
        {"Identifier", "if"},
        {"Space", " "},
        {"Identifier", "for"},
        {"Space", " "},
        {"Identifier", "goto"}}},
      {"if exist x ECHO set",
       {{"Key", "if"},
        {"Space", " "},
        {"Key", "exist"},
        {"Space", " "},
        {"Identifier", "x"},
        {"Space", " "},
        {"Key", "ECHO"},
        {"Space", " "},
        {"Identifier", "set"}}},
      {"echo2 set", {{"Identifier", "echo2"}, {"Space", " "}, {"Key", "set"}}},
      {"@echo off", {{"Unknown", "@"}, {"Key", "echo"}, {"Space", " "}, {"Identifier", "off"}}},
      {"if errorlevel 1 cls",
       {{"Key", "if"},
        {"Space", " "},
        {"Key", "errorlevel"},
        {"Space", " "},
        {"Number", "1"},
        {"Space", " "},
        {"Key", "cls"}}},
      // Variables take identifier characters and a closing percent sign.
      {"%PATH%;%1 % x",
       {{"Variable", "%PATH%"},
        {"Unknown", ";"},
        {"Variable", "%1"},
        {"Space", " "},
        {"Variable", "%"},
        {"Space", " "},
        {"Identifier", "x"}}},
      {"%%i%~dp0",
       {{"Variable", "%%"}, {"Identifier", "i"}, {"Variable", "%"}, {"Unknown", "~"}, {"Identifier", "dp0"}}},
      {"%", {{"Variable", "%"}}},
      // Two colons start a comment anywhere; one colon is a one-character identifier.
      {":: note", {{"Comment", ":: note"}}},
      {":label", {{"Identifier", ":"}, {"Identifier", "label"}}},
      {"a:b::c", {{"Identifier", "a"}, {"Identifier", ":"}, {"Identifier", "b"}, {"Comment", "::c"}}},
      {"1.2.3x 007", {{"Number", "1.2.3"}, {"Identifier", "x"}, {"Space", " "}, {"Number", "007"}}},
      {"a>&2 || b\\c ÄÖ",
       {{"Identifier", "a"},
        {"Unknown", ">&"},
        {"Number", "2"},
        {"Space", " "},
        {"Unknown", "||"},
        {"Space", " "},
        {"Identifier", "b"},
        {"Unknown", "\\"},
        {"Identifier", "c"},
        {"Space", " "},
        {"Unknown", "ÄÖ"}}},
      {"", {}},
  };
  for (const LineCase& c : cases) {
    BatHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "line: " << c.line;
  }
}

TEST(BatHighlighter, LineFlagsDoNotCarryOverToTheNextLine) {
  BatHighlighter hl;
  auto lines = test::ScanText(hl, {"echo if", "if rem", "rem x"});
  EXPECT_EQ(lines[0], (std::vector<Tok>{{"Key", "echo"}, {"Space", " "}, {"Identifier", "if"}}));
  EXPECT_EQ(lines[1], (std::vector<Tok>{{"Key", "if"}, {"Space", " "}, {"Identifier", "rem"}}));
  EXPECT_EQ(lines[2], (std::vector<Tok>{{"Comment", "rem x"}}));
}

TEST(BatHighlighter, AttributesAndSettings) {
  BatHighlighter hl;
  // One row per attribute in name order: the name, two colour columns in hex and the style
  // letters, with '-' for no style. The Unknown kind seen in the scan tests has no row of its own.
  EXPECT_EQ(FormatAttributes(hl),
            "Comment\t00800000\t1FFFFFFF\ti\n"
            "Identifier\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Key\t1FFFFFFF\t1FFFFFFF\tb\n"
            "Number\t00FF0000\t1FFFFFFF\t-\n"
            "Space\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Variable\t00008000\t1FFFFFFF\t-\n");
  EXPECT_EQ(hl.LanguageTitle(), "MS-DOS batch language");
  EXPECT_EQ(hl.DefaultFilter(), "MS-DOS Batch Files (*.bat;*.cmd)|*.bat;*.cmd");
  EXPECT_EQ(hl.StandardAttribute(RoleVariable), hl.VariableAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleIdentifier), hl.IdentifierAttri());
  // A role this language has no attribute for gives null, so callers have to test the result.
  EXPECT_EQ(hl.StandardAttribute(RoleString), nullptr);
  EXPECT_EQ(hl.StandardAttribute(RoleSymbol), nullptr);
  // Bytes above 127 count as word characters here, although the scanner puts them into Unknown
  // tokens and not into identifiers.
  EXPECT_TRUE(hl.WordCharacters().test(0x80));
  EXPECT_EQ(
      hl.SampleText(),
      "rem MS-DOS batch file\r\nrem\r\n@echo off\r\ncls\r\necho The command line is: %1 %2 %3 %4 %5\r\nrem\r\n"
      "rem now wait for the user ...\r\npause\r\ncopy c:\\*.pas d:\\\r\nif errorlevel 1 echo Error in copy action!");
}

TEST(BatHighlighter, WindowSettingsAreItsOwn) {
  auto hl = CreateWindowBat();
  BatHighlighter own;
  // Compares the attributes only: the window variant keeps all the defaults of a plain object.
  EXPECT_EQ(FormatAttributes(*hl), FormatAttributes(own));
}

}  // namespace
}  // namespace ostrel
