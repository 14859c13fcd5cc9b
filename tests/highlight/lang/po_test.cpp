/*
 * Pins down how one line of a PO translation file is cut into tokens, which attribute paints them
 * and what settings the highlighter reports. Line tests hand a string to test::ScanLine and
 * compare kind and text pairs. The attribute test drives the highlighter itself: attach a text,
 * make it current, start at a line, step token by token, detach. The factory's highlighter is then
 * compared with one built directly.
 */
#include "highlight/lang/po.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"
#include "highlight/text_formats.h"

namespace ostrel {
namespace {

using test::Tok;

struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

TEST(PoHighlighter, ScansLinesIntoTheirTokens) {
  const LineCase cases[] = {
      // The character after a # in column 0 tells the kind of comment line.
      {"#: src/a.c:12", {{"Reference", "#: src/a.c:12"}}},
      {"#, fuzzy, c-format", {{"Flags", "#, fuzzy, c-format"}}},
      {"#| msgid \"old\"", {{"PrevValue", "#| msgid \"old\""}}},
      {"# translator note", {{"Comment", "# translator note"}}},
      {"#. extracted", {{"Comment", "#. extracted"}}},
      {"#", {{"Comment", "#"}}},
      {" #: x", {{"Space", " "}, {"Text", "#"}, {"Text", ":"}, {"Space", " "}, {"Word", "x"}}},
      // Keywords ignore letter case; a word runs to the next blank, so msgstr[0] is no keyword.
      {"MSGID \"a\"", {{"Key", "MSGID"}, {"Space", " "}, {"String", "\"a\""}}},
      {"msgctxt msgstr msgid_plural",
       {{"Key", "msgctxt"}, {"Space", " "}, {"Key", "msgstr"}, {"Space", " "}, {"Word", "msgid_plural"}}},
      {"msgstr[0] \"x\"", {{"Word", "msgstr[0]"}, {"Space", " "}, {"String", "\"x\""}}},
      {"msgid\"a b\"", {{"Word", "msgid\"a"}, {"Space", " "}, {"Word", "b\""}}},
      // An escaped quote does not end the string.
      {"\"say \\\"hi\\\"\" x", {{"String", "\"say \\\"hi\\\"\""}, {"Space", " "}, {"Word", "x"}}},
      {"\"a\\nb\" \"c\"", {{"String", "\"a\\nb\""}, {"Space", " "}, {"String", "\"c\""}}},
      {"\"open \\\"", {{"String", "\"open \\\""}}},
      {"\"\"", {{"String", "\"\""}}},
      // Other characters: a word in column 0, a text run elsewhere.
      {"123 abc", {{"Word", "123"}, {"Space", " "}, {"Word", "abc"}}},
      {"a 12!? #x", {{"Word", "a"}, {"Space", " "}, {"Text", "12!?"}, {"Space", " "}, {"Text", "#"}, {"Word", "x"}}},
      {"x ü€abc", {{"Word", "x"}, {"Space", " "}, {"Text", "ü€"}, {"Word", "abc"}}},
      {"ünï \"ä\"", {{"Word", "ünï"}, {"Space", " "}, {"String", "\"ä\""}}},
      {"\t\x01 msgid", {{"Space", "\t\x01 "}, {"Key", "msgid"}}},
      {"", {}},
  };
  for (const LineCase& c : cases) {
    // A fresh highlighter per case keeps what one line leaves behind, such as an unclosed string,
    // out of the next.
    PoHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "line: " << c.line;
  }
}

// The whole word must match: msgids is one letter too long and msg is only a beginning, so both
// are refused, as is the empty word.
TEST(PoHighlighter, WordIsKeywordIgnoresAsciiCaseOnly) {
  PoHighlighter hl;
  EXPECT_TRUE(hl.WordIsKeyword("msgid"));
  EXPECT_TRUE(hl.WordIsKeyword("MsgStr"));
  EXPECT_TRUE(hl.WordIsKeyword("MSGCTXT"));
  EXPECT_FALSE(hl.WordIsKeyword("msgids"));
  EXPECT_FALSE(hl.WordIsKeyword("msg"));
  EXPECT_FALSE(hl.WordIsKeyword(""));
}

TEST(PoHighlighter, CommentKindsUseTheirOwnAttributes) {
  PoHighlighter hl;
  TextLines text({"#: r", "#, f", "#| p", "msgid", "x \"s\""});
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  auto attributeOf = [&](int line, int token) {
    hl.StartAtLine(line);
    for (int i = 0; i < token; ++i) hl.NextToken();
    return hl.TokenAttribute()->StorageName();
  };
  EXPECT_EQ(attributeOf(0, 0), "Identifier");
  EXPECT_EQ(attributeOf(1, 0), "Flags");
  EXPECT_EQ(attributeOf(2, 0), "Previous value");
  EXPECT_EQ(attributeOf(3, 0), "Key");
  EXPECT_EQ(attributeOf(4, 0), "Text");
  EXPECT_EQ(attributeOf(4, 2), "String");
  // text was declared after hl and so is destroyed first; detaching here ends the link while both
  // still exist.
  hl.DetachFromText(text);
}

TEST(PoHighlighter, AttributesAndSettings) {
  PoHighlighter hl;
  EXPECT_EQ(FormatAttributes(hl),
            "Comment\t00008000\t1FFFFFFF\ti\n"
            "Flags\t00808000\t1FFFFFFF\t-\n"
            "Identifier\t00008000\t1FFFFFFF\tb\n"
            "Key\t00FF0000\t1FFFFFFF\tb\n"
            "Previous value\t00008080\t1FFFFFFF\ti\n"
            "Space\t1FFFFFFF\t1FFFFFFF\t-\n"
            "String\t00FF00FF\t1FFFFFFF\t-\n"
            "Text\t1FFFFFFF\t1FFFFFFF\t-\n");
  EXPECT_EQ(hl.LanguageTitle(), "po language files");
  EXPECT_EQ(hl.DefaultFilter(), "Po Files (*.po)|*.po");
  EXPECT_EQ(hl.StandardAttribute(RoleString)->StorageName(), "String");
  EXPECT_EQ(hl.StandardAttribute(RoleKeyword), hl.KeyAttri());
  // The role gives null although an attribute is stored under the name Identifier; that one paints
  // the reference comments.
  EXPECT_EQ(hl.StandardAttribute(RoleIdentifier), nullptr);
  // The quote counts as a word character, which fits msgid"a being one Word in the line table.
  EXPECT_TRUE(hl.WordCharacters().test('"'));
  EXPECT_FALSE(hl.WordCharacters().test(' '));
  EXPECT_FALSE(hl.SampleText().empty());
}

TEST(PoHighlighter, WindowSettingsAreItsOwn) {
  auto hl = CreateWindowPo();
  PoHighlighter own;
  EXPECT_EQ(FormatAttributes(*hl), FormatAttributes(own));
}

}  // namespace
}  // namespace ostrel
