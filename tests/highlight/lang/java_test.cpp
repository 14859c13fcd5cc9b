/*
 * Checks how Java source is cut into tokens, how an open comment travels from line to line, and
 * which attributes and settings the highlighter offers. Single lines go through test::ScanLine and
 * come back as pairs of kind and text. Tests of carried state attach a TextLines, make it current,
 * scan it, read the state stored for a line and detach the text before it goes out of scope. The
 * window factory's colours and the built-in sample are checked at the end.
 */
#include "highlight/lang/java.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"

namespace ostrel {
namespace {

using test::Tok;

// The tokens must cover the line completely, spaces included. As a C string the line cannot hold a
// NUL byte, so that case has its own test with std::string.
struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

TEST(JavaHighlighter, ScansLinesIntoTheirTokens) {
  // Operators are matched longest first: <<=<<<=>>=>>>> gives <<=, then << and <=, then >>=, >>>
  // and a lone >. The L of 0x7FL stays in the number, but the f of 1.5f becomes an identifier.
  // Three quotes do not open a text block: the string ends at the first quote after x, and the
  // last two quotes make an empty string.
  const LineCase cases[] = {
      {"String System Integer Class",
       {{"Identifier", "String"},
        {"Space", " "},
        {"Identifier", "System"},
        {"Space", " "},
        {"Identifier", "Integer"},
        {"Space", " "},
        {"Identifier", "Class"}}},
      {"$value café x$1",
       {{"Identifier", "$value"}, {"Space", " "}, {"Identifier", "café"}, {"Space", " "}, {"Identifier", "x$1"}}},
      {"0x7FL 123L", {{"Number", "0x7FL"}, {"Space", " "}, {"Number", "123L"}}},
      {"1.5f .5e3 1..2",
       {{"Number", "1.5"},
        {"Identifier", "f"},
        {"Space", " "},
        {"Number", ".5e3"},
        {"Space", " "},
        {"Number", "1"},
        {"Symbol", "."},
        {"Number", ".2"}}},
      {"1e+5d 2E-3 0x",
       {{"Number", "1e+5"}, {"Identifier", "d"}, {"Space", " "}, {"Number", "2E-3"}, {"Space", " "}, {"Number", "0x"}}},
      {"x >>>= 2", {{"Identifier", "x"}, {"Space", " "}, {"Symbol", ">>>="}, {"Space", " "}, {"Number", "2"}}},
      {"a->b", {{"Identifier", "a"}, {"Symbol", "-"}, {"Symbol", ">"}, {"Identifier", "b"}}},
      {"...", {{"Symbol", "."}, {"Symbol", "."}, {"Symbol", "."}}},
      {"<<=<<<=>>=>>>>",
       {{"Symbol", "<<="}, {"Symbol", "<<"}, {"Symbol", "<="}, {"Symbol", ">>="}, {"Symbol", ">>>"}, {"Symbol", ">"}}},
      {"&&&=&|||=|",
       {{"Symbol", "&&"}, {"Symbol", "&="}, {"Symbol", "&"}, {"Symbol", "||"}, {"Symbol", "|="}, {"Symbol", "|"}}},
      {"@Override @interface @",
       {{"Annotation", "@Override"},
        {"Space", " "},
        {"Annotation", "@interface"},
        {"Space", " "},
        {"Annotation", "@"}}},
      {"\"say \\\"hi\\\"\";", {{"String", "\"say \\\"hi\\\"\""}, {"Symbol", ";"}}},
      {"'\\u0041' '\\'' \"a\\\\\"x",
       {{"String", "'\\u0041'"},
        {"Space", " "},
        {"String", "'\\''"},
        {"Space", " "},
        {"String", "\"a\\\\\""},
        {"Identifier", "x"}}},
      {"\"open", {{"String", "\"open"}}},
      {"\"ends in \\", {{"String", "\"ends in \\"}}},
      {"\"\"\"x\"\"\"", {{"String", "\"\"\"x\""}, {"String", "\"\""}}},
      {"# \\`\x7f", {{"InvalidSymbol", "#"}, {"Space", " "}, {"Unknown", "\\`\x7f"}}},
      {"\\\xa9\xa9x", {{"Unknown", "\\\xa9\xa9"}, {"Identifier", "x"}}},
      {"/* a */ b", {{"Comment", "/* a */"}, {"Space", " "}, {"Identifier", "b"}}},
      {"a/=b/c", {{"Identifier", "a"}, {"Symbol", "/="}, {"Identifier", "b"}, {"Symbol", "/"}, {"Identifier", "c"}}},
      {"\t\x01 \x0b", {{"Space", "\t\x01 \x0b"}}},
  };
  for (const LineCase& c : cases) {
    // A new highlighter per case keeps one line's end state out of the next.
    JavaHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "line: " << c.line;
  }
}

TEST(JavaHighlighter, KeywordsAreExactlyTheListCaseSensitive) {
  const char* keys[] = {
      "abstract",  "assert",    "boolean", "break",    "byte",   "case",       "catch",        "char",       "class",
      "const",     "continue",  "default", "do",       "double", "else",       "extends",      "false",      "final",
      "finally",   "float",     "for",     "goto",     "if",     "implements", "import",       "instanceof", "int",
      "interface", "long",      "native",  "new",      "null",   "package",    "private",      "protected",  "public",
      "return",    "short",     "static",  "strictfp", "super",  "switch",     "synchronized", "this",       "throw",
      "throws",    "transient", "true",    "try",      "void",   "volatile",   "while"};
  // The list is typed out by hand and not read from the highlighter, so a word dropped there shows
  // up here.
  for (const char* k : keys) EXPECT_TRUE(JavaHighlighter::IsKeyword(k)) << k;
  // Same hash as a keyword, or a keyword in another case: not keywords.
  for (const char* w : {"fi", "od", "Int", "INT", "tni", "var", "record", "enum", "yield", "String", "main", "nul",
                        "whiles", "$if", "if_", "i$f", "synchronizeD", ""}) {
    // fi and od hold the letters of if and do in another order, so equal hashes are not enough and
    // the text must be compared too. whiles, if_ and $if check that a keyword inside a longer word
    // does not count.
    EXPECT_FALSE(JavaHighlighter::IsKeyword(w)) << w;
  }
}

TEST(JavaHighlighter, CommentsCarryOverLinesInTheLineState) {
  JavaHighlighter hl;
  TextLines text(
      std::vector<std::string>{"/** doc", "", "*/ int x;", "/* a", "b */ c", "// x /* y", "/**/ d", "x /* open"});
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  hl.ScanInvalidLines();
  using S = JavaHighlighter::RangeState;
  const S want[] = {S::DocComment, S::DocComment, S::Normal, S::Comment, S::Normal, S::Normal, S::Normal, S::Comment};
  for (int i = 0; i < text.LineCount(); ++i) {
    EXPECT_EQ(hl.CurrentRanges()->Slot(i), StateFromInt(static_cast<int>(want[i]))) << "line " << i;
  }
  hl.DetachFromText(text);

  auto lines = test::ScanText(hl, text.Lines());
  EXPECT_EQ(lines[1], std::vector<Tok>{});
  EXPECT_EQ(lines[2], (std::vector<Tok>{{"Documentation", "*/"},
                                        {"Space", " "},
                                        {"Key", "int"},
                                        {"Space", " "},
                                        {"Identifier", "x"},
                                        {"Symbol", ";"}}));
  EXPECT_EQ(lines[4], (std::vector<Tok>{{"Comment", "b */"}, {"Space", " "}, {"Identifier", "c"}}));
  EXPECT_EQ(lines[6], (std::vector<Tok>{{"Documentation", "/**/"}, {"Space", " "}, {"Identifier", "d"}}));
}

TEST(JavaHighlighter, NulByteEndsTheLineForTheScanner) {
  JavaHighlighter hl;
  // The length is passed because std::string built from a bare literal would stop at the first
  // NUL. The text from the NUL on comes back under the kind "-", so the b is not scanned as an
  // identifier.
  EXPECT_EQ(test::ScanLine(hl, std::string("a\0b", 3)),
            (std::vector<Tok>{{"Identifier", "a"}, {"-", std::string("\0b", 2)}}));
  // Inside an open comment the NUL ends the line too, and the comment stays open.
  TextLines text(std::vector<std::string>{"/* x", std::string("\0*/", 3), "y"});
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  hl.ScanInvalidLines();
  EXPECT_EQ(hl.CurrentRanges()->Slot(1), StateFromInt(static_cast<int>(JavaHighlighter::RangeState::Comment)));
  hl.DetachFromText(text);
}

TEST(JavaHighlighter, AttributesAndWindowSettings) {
  JavaHighlighter hl;
  std::vector<std::string> names;
  for (int i = 0; i < hl.AttributeCount(); ++i) names.push_back(hl.AttributeAt(i)->StorageName());
  EXPECT_EQ(names, (std::vector<std::string>{"Annotation", "Comment", "Documentation", "Identifier", "Invalid symbol",
                                             "Number", "Reserved word", "Space", "String", "Symbol"}));
  EXPECT_EQ(hl.CommentAttri()->Style(), FontStyles{fsItalic});
  EXPECT_EQ(hl.DocumentAttri()->Style(), FontStyles{fsItalic});
  EXPECT_EQ(hl.KeyAttri()->Style(), FontStyles{fsBold});
  EXPECT_EQ(hl.SpaceAttri()->Foreground(), clWindow);
  EXPECT_EQ(hl.DefaultFilter(), "Java Files (*.java)|*.java");
  EXPECT_EQ(hl.LanguageTitle(), "Java");
  EXPECT_EQ(hl.StandardAttribute(RoleIdentifier), hl.IdentifierAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleVariable), nullptr);
  // The word set agrees with the scanner, which takes $value and café as identifiers. @ is left
  // out of it, although it starts an annotation token.
  EXPECT_TRUE(hl.WordCharacters().test('$'));
  EXPECT_TRUE(hl.WordCharacters().test(0xE9));
  EXPECT_FALSE(hl.WordCharacters().test('@'));

  auto window = CreateWindowJava();
  // static_cast checks nothing at run time, so CreateWindowJava has to build a JavaHighlighter for
  // this to hold.
  auto& w = static_cast<JavaHighlighter&>(*window);
  EXPECT_EQ(w.CommentAttri()->Foreground(), clGray);
  EXPECT_EQ(w.DocumentAttri()->Foreground(), clTeal);
  EXPECT_EQ(w.IdentifierAttri()->Foreground(), clGreen);
  EXPECT_EQ(w.InvalidAttri()->Foreground(), clMaroon);
  EXPECT_EQ(w.KeyAttri()->Foreground(), clNavy);
  EXPECT_EQ(w.NumberAttri()->Foreground(), clBlue);
  EXPECT_EQ(w.SpaceAttri()->Foreground(), clSilver);
  EXPECT_EQ(w.StringAttri()->Foreground(), clPurple);
  EXPECT_EQ(w.SymbolAttri()->Foreground(), clNavy);
  EXPECT_EQ(w.AnnotationAttri()->Foreground(), clNone);
  EXPECT_EQ(w.KeyAttri()->Style(), FontStyles{fsBold});
}

TEST(JavaHighlighter, SampleTextScansAsJava) {
  JavaHighlighter hl;
  const std::string sample = hl.SampleText();
  EXPECT_EQ(sample.substr(0, 32), "/* Java syntax highlighting */\r\n");
  auto lines = test::ScanText(hl, TextLines::SplitLines(sample));
  // An ASSERT, because lines[10] below would read past the end of a shorter result.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[3], (std::vector<Tok>{{"Documentation", "/** Example class */"}}));
  EXPECT_EQ(lines[10], (std::vector<Tok>{{"Symbol", "}"}}));
}

}  // namespace
}  // namespace ostrel
