/*
 * Pins how PerlHighlighter cuts single lines into named tokens, and which attributes it exposes.
 * The scanning tests hand tables of source lines to one helper, which compares whole token lists,
 * so kind, text, order and count must all match. The last test scans nothing and queries the
 * highlighter directly, first as constructed and then as built by CreateWindowPerl.
 */
#include "highlight/lang/perl.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"

namespace ostrel {
namespace {

using test::Tok;

struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

// Each line gets a fresh highlighter, so cases share no state. A failed EXPECT_EQ does not stop
// the loop, and the message repeats the scanned text because every case fails at this same source
// line.
void ExpectLines(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    PerlHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "line: " << c.line;
  }
}

// A listed name may end inside a run: $10 gives Variable $1 and Number 0. Yet $^Z breaks into
// three tokens although $^ alone is listed. Unlisted words may hold further $ signs, which keeps
// $a$b in one Identifier.
TEST(PerlHighlighter, PunctuationAndListedVariables) {
  ExpectLines({
      {"$_ $0 $$ $@",
       {{"Variable", "$_"},
        {"Space", " "},
        {"Variable", "$0"},
        {"Space", " "},
        {"Variable", "$$"},
        {"Space", " "},
        {"Variable", "$@"}}},
      {"$^W", {{"Variable", "$^W"}}},
      {"$^Z", {{"Identifier", "$"}, {"Symbol", "^"}, {"Identifier", "Z"}}},
      {"$^", {{"Variable", "$^"}}},
      {"$_foo", {{"Variable", "$_"}, {"Identifier", "foo"}}},
      {"$10", {{"Variable", "$1"}, {"Number", "0"}}},
      {"$ARGV @ARGV %INC",
       {{"Variable", "$ARGV"}, {"Space", " "}, {"Variable", "@ARGV"}, {"Space", " "}, {"Variable", "%INC"}}},
      {"$FORMAT_LINE_BREAK_CHARACTERS", {{"Variable", "$FORMAT_LINE_BREAK_CHARACTERS"}}},
      {"$argv $x @list %ENV",
       {{"Identifier", "$argv"},
        {"Space", " "},
        {"Identifier", "$x"},
        {"Space", " "},
        {"Identifier", "@list"},
        {"Space", " "},
        {"Identifier", "%ENV"}}},
      {"$a$b", {{"Identifier", "$a$b"}}},
      {"$, ${x}",
       {{"Identifier", "$"},
        {"Symbol", ","},
        {"Space", " "},
        {"Identifier", "$"},
        {"Symbol", "{"},
        {"Identifier", "x"},
        {"Symbol", "}"}}},
      {"$h{x}", {{"Identifier", "$h"}, {"Symbol", "{"}, {"Identifier", "x"}, {"Symbol", "}"}}},
  });
}

// A word must match in full, so getprotobynumberx, one letter longer than Perl's own function,
// stays an Identifier. Note that tr is a Key but y is not.
TEST(PerlHighlighter, WordListsAreCaseSensitiveAndExact) {
  ExpectLines({
      {"eq ne cmp and not",
       {{"Operator", "eq"},
        {"Space", " "},
        {"Operator", "ne"},
        {"Space", " "},
        {"Operator", "cmp"},
        {"Space", " "},
        {"Operator", "and"},
        {"Space", " "},
        {"Operator", "not"}}},
      {"strict vars", {{"Pragma", "strict"}, {"Space", " "}, {"Pragma", "vars"}}},
      // "sba" and "abs" fall into the same slot; only the listed word is a Key.
      {"Print print PRINT",
       {{"Identifier", "Print"}, {"Space", " "}, {"Key", "print"}, {"Space", " "}, {"Identifier", "PRINT"}}},
      {"q qq qw qx m tr y",
       {{"Key", "q"},
        {"Space", " "},
        {"Key", "qq"},
        {"Space", " "},
        {"Key", "qw"},
        {"Space", " "},
        {"Key", "qx"},
        {"Space", " "},
        {"Key", "m"},
        {"Space", " "},
        {"Key", "tr"},
        {"Space", " "},
        {"Identifier", "y"}}},
      {"sba abs", {{"Identifier", "sba"}, {"Space", " "}, {"Key", "abs"}}},
      {"getprotobynumberx", {{"Identifier", "getprotobynumberx"}}},
  });
}

// The next character decides: at the end of the line or before = both are Symbols, before a space
// both are Identifiers. In %=xor a letter follows the x, so the whole word is looked up.
TEST(PerlHighlighter, PercentAndXAloneOrBeforeEquals) {
  ExpectLines({
      {"$a x= 2", {{"Identifier", "$a"}, {"Space", " "}, {"Symbol", "x="}, {"Space", " "}, {"Number", "2"}}},
      {"% x", {{"Identifier", "%"}, {"Space", " "}, {"Symbol", "x"}}},
      {"x %", {{"Identifier", "x"}, {"Space", " "}, {"Symbol", "%"}}},
      {"%=xor", {{"Symbol", "%="}, {"Operator", "xor"}}},
  });
}

// A dot before a space or the line end is a Number, even when it joins strings; before a letter it
// is a Symbol. Two dots end a number, so 1..10 gives three tokens, while 7. keeps its single dot.
TEST(PerlHighlighter, NumbersAndDots) {
  ExpectLines({
      {"1..10", {{"Number", "1"}, {"Symbol", ".."}, {"Number", "10"}}},
      {".5", {{"Number", ".5"}}},
      {"$a . \"b\"", {{"Identifier", "$a"}, {"Space", " "}, {"Number", "."}, {"Space", " "}, {"String", "\"b\""}}},
      {"0x1fG", {{"Number", "0x1f"}, {"Identifier", "G"}}},
      {"1.5e-3 2E 7.", {{"Number", "1.5e-3"}, {"Space", " "}, {"Number", "2E"}, {"Space", " "}, {"Number", "7."}}},
      {"...x .=.a",
       {{"Symbol", "..."},
        {"Identifier", "x"},
        {"Space", " "},
        {"Symbol", ".="},
        {"Symbol", "."},
        {"Identifier", "a"}}},
      {".", {{"Number", "."}}},
  });
}

// Only double quotes honour a backslash. In 'a\'b' the second quote closes the string and the last
// one opens another that runs to the line end. Three opening double quotes are taken together.
TEST(PerlHighlighter, StringsEndOnTheirLine) {
  ExpectLines({
      {"\"a\\\"b\"", {{"String", "\"a\\\"b\""}}},
      {"'a\\'b'", {{"String", "'a\\'"}, {"Identifier", "b"}, {"String", "'"}}},
      {"\"\"\"x\"\"\"", {{"String", "\"\"\"x\""}, {"String", "\"\""}}},
      {"\"open", {{"String", "\"open"}}},
      {"\"\"", {{"String", "\"\""}}},
      {"''", {{"String", "''"}}},
  });
}

// Neighbouring bytes that fit no other kind join into one Unknown token: 0x7F, the two bytes of é
// and a backtick come out together.
TEST(PerlHighlighter, SymbolsCommentsAndUnknownRuns) {
  ExpectLines({
      {"<=>**=&&=||=", {{"Symbol", "<=>"}, {"Symbol", "**="}, {"Symbol", "&&="}, {"Symbol", "||="}}},
      {"=~!~<<=>>=->", {{"Symbol", "=~"}, {"Symbol", "!~"}, {"Symbol", "<<="}, {"Symbol", ">>="}, {"Symbol", "->"}}},
      {"# c 'x", {{"Comment", "# c 'x"}}},
      {"=pod", {{"Symbol", "="}, {"Identifier", "pod"}}},
      {"`ls` é", {{"Unknown", "`"}, {"Identifier", "ls"}, {"Unknown", "`"}, {"Space", " "}, {"Unknown", "é"}}},
      {"\x7f\xc3\xa9`", {{"Unknown", "\x7f\xc3\xa9`"}}},
  });
}

TEST(PerlHighlighter, AttributesAndWindowSettings) {
  PerlHighlighter hl;
  EXPECT_EQ(hl.CommentAttri()->Style(), FontStyles{fsItalic});
  EXPECT_EQ(hl.KeyAttri()->Style(), FontStyles{fsBold});
  EXPECT_EQ(hl.SpaceAttri()->Foreground(), clWindow);
  EXPECT_EQ(hl.InvalidAttri()->StorageName(), "Illegal char");
  EXPECT_EQ(hl.DefaultFilter(), "Perl Files (*.pl,*.pm,*.cgi)|*.pl;*.pm;*.cgi");
  EXPECT_EQ(hl.StandardAttribute(RoleVariable), hl.VariableAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleDirective), nullptr);
  EXPECT_TRUE(hl.WordCharacters().test('$'));
  EXPECT_TRUE(hl.WordCharacters().test(0xE9));
  EXPECT_FALSE(hl.WordCharacters().test('-'));

  // The cast below is unchecked, so CreateWindowPerl must return a PerlHighlighter, and the
  // reference lives only as long as window.
  auto window = CreateWindowPerl();
  auto& perl = static_cast<PerlHighlighter&>(*window);
  EXPECT_EQ(perl.VariableAttri()->Foreground(), 0x64C8u);
  EXPECT_EQ(perl.VariableAttri()->Style(), FontStyles{fsBold});
  EXPECT_EQ(perl.PragmaAttri()->Foreground(), clTeal);
}

}  // namespace
}  // namespace ostrel
