/*
 * Pins PhpHighlighter's tokens, its keyword lookup, its attributes and the range state that
 * carries open strings and comments from one line to the next. Single lines go through ScanLine
 * and are compared as whole token lists. State tests attach a TextLines, make it current, run
 * ScanInvalidLines and only then read or overwrite the slots of CurrentRanges. They detach the
 * text before it goes out of scope.
 */
#include "highlight/lang/php.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"

namespace ostrel {
namespace {

using test::Tok;
using S = PhpHighlighter::RangeState;

// The Perl tests declare a struct of the same name; the unnamed namespace keeps the two apart. A
// const char* carries no length, so lines with a NUL byte are tested separately as std::string.
struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

// Outside strings, a number run takes in a minus but not a plus: 1-2 is one Number, while 1e+5
// gives 1e, + and 5. Operators are cut at the longest one the scanner knows, which does not
// include ===, so that becomes == and =. Likewise <<<EOT gives <<, < and an Identifier, with no
// heredoc token.
TEST(PhpHighlighter, ScansLinesIntoTheirTokens) {
  // In double quotes each variable ends the String token and a new one starts behind it, even with
  // no text between: "$a$b" has an empty String between $a and $b. Nested brackets are paired, as
  // in $a[b[c]], but an index that holds a $ is not joined, so $e[$f] yields two variables. An
  // unclosed ${x takes the rest of the line, quote included. A backslash keeps \$5 as text, while
  // in \\$x it escapes only the second backslash and $x is still a variable.
  const LineCase cases[] = {
      {"IF If if __file__ iff",
       {{"Key", "IF"},
        {"Space", " "},
        {"Key", "If"},
        {"Space", " "},
        {"Key", "if"},
        {"Space", " "},
        {"Key", "__file__"},
        {"Space", " "},
        {"Identifier", "iff"}}},
      {"<?php ?>",
       {{"Symbol", "<"}, {"Symbol", "?"}, {"Identifier", "php"}, {"Space", " "}, {"Symbol", "?"}, {"Symbol", ">"}}},
      {"<<<EOT", {{"Symbol", "<<"}, {"Symbol", "<"}, {"Identifier", "EOT"}}},
      {"$x=1-2;", {{"Variable", "$x"}, {"Symbol", "="}, {"Number", "1-2"}, {"Symbol", ";"}}},
      {"0x1F 1.5e3 1..2",
       {{"Number", "0x1F"},
        {"Space", " "},
        {"Number", "1.5e3"},
        {"Space", " "},
        {"Number", "1"},
        {"Symbol", "."},
        {"Symbol", "."},
        {"Number", "2"}}},
      {"1e+5", {{"Number", "1e"}, {"Symbol", "+"}, {"Number", "5"}}},
      {"$ $$a $_b1",
       {{"Variable", "$"},
        {"Space", " "},
        {"Variable", "$"},
        {"Variable", "$a"},
        {"Space", " "},
        {"Variable", "$_b1"}}},
      {"\"Hi $name!\"", {{"String", "\"Hi "}, {"Variable", "$name"}, {"String", "!\""}}},
      {"\"a {$b} c\"", {{"String", "\"a "}, {"Variable", "{$b}"}, {"String", " c\""}}},
      {"\"a ${b} c\"", {{"String", "\"a "}, {"Variable", "${b}"}, {"String", " c\""}}},
      {"\"$a$b\"", {{"String", "\""}, {"Variable", "$a"}, {"String", ""}, {"Variable", "$b"}, {"String", "\""}}},
      {"\"$a[1] $b->c $d['k'] $e[$f]\"",
       {{"String", "\""},
        {"Variable", "$a[1]"},
        {"String", " "},
        {"Variable", "$b->c"},
        {"String", " "},
        {"Variable", "$d['k']"},
        {"String", " "},
        {"Variable", "$e"},
        {"String", "["},
        {"Variable", "$f"},
        {"String", "]\""}}},
      // Brackets that do not close leave the variable as far as it was complete.
      {"\"$a[b[c]] $d[1 $e->\"",
       {{"String", "\""},
        {"Variable", "$a[b[c]]"},
        {"String", " "},
        {"Variable", "$d"},
        {"String", "[1 "},
        {"Variable", "$e"},
        {"String", "->\""}}},
      {"\"{$a{b}} ${x\"", {{"String", "\""}, {"Variable", "{$a{b}}"}, {"String", " "}, {"Variable", "${x\""}}},
      {"\"cost: \\$5\"", {{"String", "\"cost: \\$5\""}}},
      {"\"\\{$x}\"", {{"String", "\"\\{$x}\""}}},
      {"\"\\\\$x\"", {{"String", "\"\\\\"}, {"Variable", "$x"}, {"String", "\""}}},
      {"'$x' '{$y}'", {{"String", "'$x'"}, {"Space", " "}, {"String", "'{$y}'"}}},
      {"'it\\'s' 'a\\\\'", {{"String", "'it\\'s'"}, {"Space", " "}, {"String", "'a\\\\'"}}},
      {"# note", {{"Comment", "# note"}}},
      {"// note /* x", {{"Comment", "// note /* x"}}},
      {"$a = @$b;",
       {{"Variable", "$a"},
        {"Space", " "},
        {"Symbol", "="},
        {"Space", " "},
        {"InvalidSymbol", "@"},
        {"Variable", "$b"},
        {"Symbol", ";"}}},
      {"===!==<<=->=>>>>",
       {{"Symbol", "=="},
        {"Symbol", "="},
        {"Symbol", "!="},
        {"Symbol", "="},
        {"Symbol", "<<="},
        {"Symbol", "->"},
        {"Symbol", "=>"},
        {"Symbol", ">>"},
        {"Symbol", ">"}}},
      {"a/=b/c", {{"Identifier", "a"}, {"Symbol", "/="}, {"Identifier", "b"}, {"Symbol", "/"}, {"Identifier", "c"}}},
      {"caf\xc3\xa9 \\`x",
       {{"Identifier", "caf"}, {"Unknown", "\xc3\xa9"}, {"Space", " "}, {"Unknown", "\\`"}, {"Identifier", "x"}}},
  };
  for (const LineCase& c : cases) {
    PhpHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "line: " << c.line;
  }
}

// This list must follow the highlighter's own. A word dropped there fails here, but an added one
// is noticed only if it is among the rejected words at the end.
TEST(PhpHighlighter, KeywordsAreTheListInAnyCase) {
  const char* keys[] = {"__FILE__",
                        "__LINE__",
                        "and",
                        "array",
                        "break",
                        "case",
                        "cfunction",
                        "class",
                        "const",
                        "continue",
                        "default",
                        "die",
                        "do",
                        "double",
                        "echo",
                        "else",
                        "elseif",
                        "empty",
                        "endfor",
                        "endif",
                        "endswitch",
                        "endwhile",
                        "eval",
                        "exit",
                        "extends",
                        "false",
                        "float",
                        "for",
                        "function",
                        "global",
                        "highlight_file",
                        "highlight_string",
                        "if",
                        "include",
                        "int",
                        "integer",
                        "isset",
                        "list",
                        "new",
                        "object",
                        "old_function",
                        "or",
                        "print",
                        "real",
                        "require",
                        "return",
                        "show_source",
                        "static",
                        "string",
                        "switch",
                        "true",
                        "unset",
                        "var",
                        "while",
                        "xor"};
  for (const char* k : keys) EXPECT_TRUE(PhpHighlighter::IsKeyword(k)) << k;
  // Case is ignored in both directions: echo is listed in lower case and tried in upper, __LINE__
  // the other way round.
  for (const char* k : {"ECHO", "Highlight_File", "__line__", "nEw"}) EXPECT_TRUE(PhpHighlighter::IsKeyword(k)) << k;
  // Same hash as a keyword (the letters shuffled, a digit added), or simply not listed.
  for (const char* w : {"fi", "od", "dna", "rof", "if1", "i_f", "foreach", "public", "null", "__DIR__", "php"}) {
    // A matching hash is not enough; the word itself must be compared too. PHP's foreach and
    // public are expected to be absent, so extending the keyword list means changing this row.
    EXPECT_FALSE(PhpHighlighter::IsKeyword(w)) << w;
  }
}

// The three vectors run in parallel, one entry per line. The loop below indexes states by line
// number without a bounds check, so it must be as long as lines.
struct MultiLineCase {
  std::vector<std::string> lines;
  std::vector<S> states;  // stored at each line's end
  std::vector<std::vector<Tok>> tokens;
};

// An empty line keeps the string open. An unfinished {$a is stored as DoubleQuoteString, not as a
// variable, so the } on the next line is plain String text. A continuation line that begins with a
// variable yields an empty String first.
TEST(PhpHighlighter, StringsAndCommentsCarryOverLines) {
  const MultiLineCase cases[] = {
      {{"\"abc", "", "def\""},
       {S::DoubleQuoteString, S::DoubleQuoteString, S::Normal},
       {{{"String", "\"abc"}}, {}, {{"String", "def\""}}}},
      // An escaped quote at the very start of a continuation line does not close the string.
      {{"'a", "\\'b' c"},
       {S::SingleQuoteString, S::Normal},
       {{{"String", "'a"}}, {{"String", "\\'b'"}, {"Space", " "}, {"Identifier", "c"}}}},
      {{"\"x", "$v y\""},
       {S::DoubleQuoteString, S::Normal},
       {{{"String", "\"x"}}, {{"String", ""}, {"Variable", "$v"}, {"String", " y\""}}}},
      {{"/* a", "b */ $c"},
       {S::Comment, S::Normal},
       {{{"Comment", "/* a"}}, {{"Comment", "b */"}, {"Space", " "}, {"Variable", "$c"}}}},
      {{"\"{$a", "}\""},
       {S::DoubleQuoteString, S::Normal},
       {{{"String", "\""}, {"Variable", "{$a"}}, {{"String", "}\""}}}},
  };
  for (const MultiLineCase& c : cases) {
    PhpHighlighter hl;
    TextLines text(c.lines);
    hl.AttachToText(text);
    hl.SetCurrentText(&text);
    // Fills the slots the loop reads, so the text has to be attached and current by now.
    hl.ScanInvalidLines();
    for (int i = 0; i < text.LineCount(); ++i) {
      EXPECT_EQ(hl.CurrentRanges()->Slot(i), StateFromInt(static_cast<int>(c.states[i])))
          << c.lines[0] << " line " << i;
    }
    // Detached first because ScanText runs the same highlighter again over its own copy of the
    // lines. States and tokens are thus checked by separate scans.
    hl.DetachFromText(text);
    EXPECT_EQ(test::ScanText(hl, c.lines), c.tokens) << c.lines[0];
  }
}

TEST(PhpHighlighter, NulByteIsATokenOfTheLine) {
  PhpHighlighter hl;
  // Built by count, since a "\0" literal would convert to an empty string.
  const std::string nul(1, '\0');
  EXPECT_EQ(test::ScanLine(hl, "$a" + nul + "b"),
            (std::vector<Tok>{{"Variable", "$a"}, {"Null", nul}, {"Identifier", "b"}}));
  // The NUL interrupts the String token but not the string: y" is still read as String.
  EXPECT_EQ(test::ScanLine(hl, "\"x" + nul + "y\""),
            (std::vector<Tok>{{"String", "\"x"}, {"Null", nul}, {"String", "y\""}}));
  EXPECT_EQ(test::ScanLine(hl, "a" + nul), (std::vector<Tok>{{"Identifier", "a"}, {"Null", nul}}));

  // Inside an open comment a NUL leaves the comment open.
  TextLines text(std::vector<std::string>{"/* x", nul + "*/ y"});
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  hl.ScanInvalidLines();
  EXPECT_EQ(hl.CurrentRanges()->Slot(1), StateFromInt(static_cast<int>(S::Normal)));
  hl.DetachFromText(text);
  EXPECT_EQ(test::ScanText(hl, text.Lines())[1],
            (std::vector<Tok>{{"Null", nul}, {"Comment", "*/"}, {"Space", " "}, {"Identifier", "y"}}));
}

// Whatever LineState a line starts in (StringVariable is never stored at a line end, and a foreign
// value may come from anywhere), the scan stays inside the line and covers it.
TEST(PhpHighlighter, AnyStartStateScansInsideTheLine) {
  const test::CoverageOptions options = test::CoverageOptionsFor("php");
  for (const std::string& line : std::vector<std::string>{"", "{", "{$", "$", "x", "}\"", std::string("\0", 1)}) {
    for (int state : {0, 1, 2, 3, 4, 9}) {
      PhpHighlighter hl;
      TextLines text(std::vector<std::string>{"", line});
      hl.AttachToText(text);
      hl.SetCurrentText(&text);
      hl.ScanInvalidLines();
      hl.CurrentRanges()->SetSlot(0, StateFromInt(state));
      EXPECT_EQ(test::CheckLineCoverage(hl, 1, options), "") << "state " << state << " line «" << line << "»";
      hl.DetachFromText(text);
    }
  }
}

TEST(PhpHighlighter, AttributesAndWindowSettings) {
  PhpHighlighter hl;
  std::vector<std::string> names;
  // Comparing the collected names pins their number and their alphabetical order. These are
  // storage names, which can differ from token kinds: Invalid symbol here, InvalidSymbol in the
  // scans.
  for (int i = 0; i < hl.AttributeCount(); ++i) names.push_back(hl.AttributeAt(i)->StorageName());
  EXPECT_EQ(names, (std::vector<std::string>{"Comment", "Identifier", "Invalid symbol", "Number", "Reserved word",
                                             "Space", "String", "Symbol", "Variable"}));
  EXPECT_EQ(hl.CommentAttri()->Style(), FontStyles{fsItalic});
  EXPECT_EQ(hl.KeyAttri()->Style(), FontStyles{fsBold});
  EXPECT_EQ(hl.DefaultFilter(), "PHP Files (*.php,*.php3,*.phtml,*.inc)|*.php;*.php3;*.phtml;*.inc");
  EXPECT_EQ(hl.LanguageTitle(), "PHP");
  EXPECT_EQ(hl.StandardAttribute(RoleVariable), hl.VariableAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleDirective), nullptr);
  // This set is not the scanner's idea of an identifier: a byte above 0x7F counts as a word
  // character here, yet the é in café scans as Unknown.
  EXPECT_TRUE(hl.WordCharacters().test(0xE9));
  EXPECT_FALSE(hl.WordCharacters().test('$'));

  auto window = CreateWindowPhp();
  auto& w = static_cast<PhpHighlighter&>(*window);
  EXPECT_EQ(w.CommentAttri()->Foreground(), clGray);
  EXPECT_EQ(w.IdentifierAttri()->Foreground(), clGreen);
  EXPECT_EQ(w.InvalidSymbolAttri()->Foreground(), clMaroon);
  EXPECT_EQ(w.KeyAttri()->Foreground(), clNavy);
  EXPECT_EQ(w.NumberAttri()->Foreground(), clBlue);
  EXPECT_EQ(w.SpaceAttri()->Foreground(), clSilver);
  EXPECT_EQ(w.StringAttri()->Foreground(), clPurple);
  EXPECT_EQ(w.SymbolAttri()->Foreground(), clNavy);
  EXPECT_EQ(w.VariableAttri()->Foreground(), Color{25800});
}

TEST(PhpHighlighter, SampleTextScansAsPhp) {
  PhpHighlighter hl;
  auto lines = test::ScanText(hl, TextLines::SplitLines(hl.SampleText()));
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], (std::vector<Tok>{{"Comment", "// Syntax highlighting"}}));
  EXPECT_EQ(lines[4], (std::vector<Tok>{{"Space", "  "},
                                        {"Key", "print"},
                                        {"Space", " "},
                                        {"String", "\"The number is "},
                                        {"Variable", "$number"},
                                        {"String", "\""},
                                        {"Symbol", ";"}}));
  EXPECT_EQ(lines[12], (std::vector<Tok>{{"Symbol", "}"}}));
}

}  // namespace
}  // namespace ostrel
