/*
 * Checks how TexHighlighter cuts single lines into tokens, and which colours, names, filter and
 * sample text it reports. Each scan compares the kind names and texts that ScanLine returns with a
 * list written out by hand. Plain text yields one token per character, so Letters and Join build
 * the longer lists. The remaining tests compare the attribute listing as one string, first with
 * fixed values and then between the window's highlighter and one made directly.
 */
#include "highlight/lang/tex.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"
#include "highlight/text_formats.h"

namespace ostrel {
namespace {

using test::Tok;

// The unnamed namespace keeps this type apart from the LineCase types of other test files; without
// it their definitions could clash in one program.
struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

// Splits by byte, so the text must be ASCII: "a4paper" gives seven tokens, but "ü" would give two
// halves where the highlighter makes one token.
std::vector<Tok> Letters(const char* kind, std::string_view text) {
  std::vector<Tok> t;
  for (char c : text) t.push_back({kind, std::string(1, c)});
  return t;
}

// The fold over the comma operator inserts the lists strictly from left to right, which keeps the
// tokens in the order of the line.
template <typename... V>
std::vector<Tok> Join(V&&... parts) {
  std::vector<Tok> all;
  (all.insert(all.end(), parts.begin(), parts.end()), ...);
  return all;
}

TEST(TexHighlighter, ScansTheSampleHeaderLine) {
  TexHighlighter hl;
  using V = std::vector<Tok>;
  EXPECT_EQ(test::ScanLine(hl, "\\documentclass[a4paper]{article}"),
            Join(V{{"ControlSequence", "\\documentclass"}, {"Bracket", "["}}, Letters("Text", "a4paper"),
                 V{{"Bracket", "]"}, {"Brace", "{"}}, Letters("Text", "article"), V{{"Brace", "}"}}));
}

TEST(TexHighlighter, ScansLinesIntoTheirTokens) {
  // A special character is taken only right after a backslash, and it ends the sequence. So `\{\}`
  // is two tokens, while in `\\{` the second backslash continues the sequence and the brace is
  // then taken, giving one token of three characters.
  const LineCase cases[] = {
      {"\\section{", {{"ControlSequence", "\\section"}, {"Brace", "{"}}},
      // A backslash turns a special character into a two-character control symbol.
      {"\\% \\{\\}",
       {{"ControlSequence", "\\%"}, {"Space", " "}, {"ControlSequence", "\\{"}, {"ControlSequence", "\\}"}}},
      {"a % rest \\x", {{"Text", "a"}, {"Space", " "}, {"Comment", "% rest \\x"}}},
      {"%", {{"Comment", "%"}}},
      // A blank after the backslash or after a taken character ends the sequence.
      {"\\ x", {{"ControlSequence", "\\"}, {"Space", " "}, {"Text", "x"}}},
      {"\\par x", {{"ControlSequence", "\\par"}, {"Space", " "}, {"Text", "x"}}},
      // Digits and control characters stop a sequence before them.
      {"\\1", {{"ControlSequence", "\\"}, {"Text", "1"}}},
      {"\\foo2", {{"ControlSequence", "\\foo"}, {"Text", "2"}}},
      {"\\a\tb", {{"ControlSequence", "\\a"}, {"Space", "\t"}, {"Text", "b"}}},
      {"\\", {{"ControlSequence", "\\"}}},
      // A special character after a letter ends the sequence without being taken.
      {"\\foo.", {{"ControlSequence", "\\foo"}, {"Text", "."}}},
      {"\\foo%c", {{"ControlSequence", "\\foo"}, {"Comment", "%c"}}},
      // Backslashes, underscores, bars and non-ASCII bytes continue a sequence.
      {"\\\\{", {{"ControlSequence", "\\\\{"}}},
      {"\\a_b|c\\d", {{"ControlSequence", "\\a_b|c\\d"}}},
      {"\\grüß x", {{"ControlSequence", "\\grüß"}, {"Space", " "}, {"Text", "x"}}},
      {"$x$", {{"MathMode", "$"}, {"Text", "x"}, {"MathMode", "$"}}},
      {"$$", {{"MathMode", "$"}, {"MathMode", "$"}}},
      {"[]{}", {{"Bracket", "["}, {"Bracket", "]"}, {"Brace", "{"}, {"Brace", "}"}}},
      // Text goes one UTF-8 character at a time; a broken sequence goes byte by byte.
      {"ü€𝄞", {{"Text", "ü"}, {"Text", "€"}, {"Text", "𝄞"}}},
      {"\xC3(\xE2\x82x\xF8",
       {{"Text", "\xC3"}, {"Text", "("}, {"Text", "\xE2"}, {"Text", "\x82"}, {"Text", "x"}, {"Text", "\xF8"}}},
      {"\xF0\x9D\x84", {{"Text", "\xF0"}, {"Text", "\x9D"}, {"Text", "\x84"}}},
      {"  \t", {{"Space", "  \t"}}},
      {"", {}},
  };
  for (const LineCase& c : cases) {
    TexHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "line: " << c.line;
  }
}

TEST(TexHighlighter, AttributesAndSettings) {
  TexHighlighter hl;
  // One string holds every attribute, so a changed name, colour, style letter or order fails here.
  EXPECT_EQ(FormatAttributes(hl),
            "Comment\t00808000\t1FFFFFFF\t-\n"
            "Math Mode\t00008080\t1FFFFFFF\tb\n"
            "Round Bracket\t000000FF\t1FFFFFFF\tb\n"
            "Space\t1FFFFFFF\t00FFFFFF\t-\n"
            "Square Bracket\t00800080\t1FFFFFFF\t-\n"
            "TeX Command\t00FF0000\t00FFFFFF\tb\n"
            "Text\t00000000\t1FFFFFFF\t-\n");
  EXPECT_EQ(hl.LanguageTitle(), "TeX");
  EXPECT_EQ(hl.DefaultFilter(), "TeX Files (*.tex)|*.tex");
  EXPECT_EQ(hl.StandardAttribute(RoleComment), hl.CommentAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleWhitespace), hl.SpaceAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleKeyword), nullptr);
  // 0xC3 is the first byte of "ü": a control sequence runs through it, yet it does not count as a
  // word character.
  EXPECT_FALSE(hl.WordCharacters().test(0xC3));
  EXPECT_EQ(hl.SampleText(),
            "\\documentclass[a4paper]{article}\r\n% LaTeX sample source\r\n\\begin{document}\r\n"
            "Here is a formula: $ (2x + 3)*5y $\r\n\\end{document}");
}

TEST(TexHighlighter, WindowSettingsAreItsOwn) {
  auto hl = CreateWindowTex();
  TexHighlighter own;
  EXPECT_EQ(FormatAttributes(*hl), FormatAttributes(own));
}

}  // namespace
}  // namespace ostrel
