/*
 * Checks how C++ text is cut into tokens, which state each line hands to the next and how a
 * re-scan carries a changed state down the text. Single lines go through ExpectLines. Texts of
 * several lines go through ExpectTexts, which scans them once for the tokens and once, attached to
 * a text, for the stored end states. A state says what is still open at the end of a line: a
 * comment, string, directive, assembler part or a mix of these. The last tests cover edits,
 * attributes and roles.
 */
#include "highlight/lang/cpp.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"

namespace ostrel {
namespace {

using test::Tok;

// One line and its tokens in order. The kind is the name the highlighter gives it, such as "Key",
// which can differ from the attribute's storage name, "Reserved word".
struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

// Takes a half-open range, so tables of different lengths can share it: end is one past the last
// case and is not read.
void ExpectLines(const LineCase* begin, const LineCase* end) {
  for (const LineCase* c = begin; c != end; ++c) {
    CppHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c->line), c->tokens) << "line: " << c->line;
  }
}

// The LineState stored at the end of every line after a full scan.
std::vector<CppRange> EndStates(CustomHighlighter& hl, const std::vector<std::string>& lines) {
  // Attaching marks all lines pending, so the one scan below fills every slot.
  TextLines text(lines);
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  hl.ScanInvalidLines();
  std::vector<CppRange> states;
  for (int i = 0; i < text.LineCount(); ++i) {
    states.push_back(static_cast<CppRange>(StateToInt(hl.CurrentRanges()->Slot(i))));
  }
  // The text is local while the highlighter belongs to the caller, so the two must be parted
  // before the text is destroyed.
  hl.DetachFromText(text);
  return states;
}

// After the digits at most one suffix letter is taken, so "0x1FUL" leaves "L" as an identifier. A
// point belongs to the number unless another point follows: "12." is one token, "1..2" is four. A
// second point ends the number, as in "7.5.3". Hexadecimal numbers take no point at all, and an
// exponent keeps its sign even without digits, as in "1.e+". A leading point is a symbol.
TEST(CppHighlighter, NumbersTakeOneSuffixLetterAndNoFloatSuffix) {
  const LineCase cases[] = {
      {"x = 0x1FUL;",
       {{"Identifier", "x"},
        {"Space", " "},
        {"Symbol", "="},
        {"Space", " "},
        {"Number", "0x1FU"},
        {"Identifier", "L"},
        {"Symbol", ";"}}},
      {"1.5e-3f", {{"Number", "1.5e-3"}, {"Identifier", "f"}}},
      {"1..2", {{"Number", "1"}, {"Symbol", "."}, {"Symbol", "."}, {"Number", "2"}}},
      {".5", {{"Symbol", "."}, {"Number", "5"}}},
      {"0XffZ", {{"Number", "0Xff"}, {"Identifier", "Z"}}},
      {"0x", {{"Number", "0x"}}},
      {"0x.5", {{"Number", "0x"}, {"Symbol", "."}, {"Number", "5"}}},
      {"12.", {{"Number", "12."}}},
      {"1.e+", {{"Number", "1.e+"}}},
      {"1E5lu", {{"Number", "1E5l"}, {"Identifier", "u"}}},
      {"7.5.3", {{"Number", "7.5"}, {"Symbol", "."}, {"Number", "3"}}},
      {"1...", {{"Number", "1"}, {"Symbol", "..."}}},
      {"08abc", {{"Number", "08"}, {"Identifier", "abc"}}},
  };
  ExpectLines(std::begin(cases), std::end(cases));
}

// Each symbol takes as many characters as form a known one, then the scan starts afresh. In
// ">>=>>>=<=<" the first three characters match ">>=". At the next ">>>=" the third character is
// no '=', so ">>" is cut and ">=" remains. "->*" is not known as one symbol and gives "->" and
// "*".
TEST(CppHighlighter, SymbolsTakeTheLongestMatch) {
  const LineCase cases[] = {
      {"a<<=b", {{"Identifier", "a"}, {"Symbol", "<<="}, {"Identifier", "b"}}},
      {"p->*q", {{"Identifier", "p"}, {"Symbol", "->"}, {"Symbol", "*"}, {"Identifier", "q"}}},
      {">>=>>>=<=<", {{"Symbol", ">>="}, {"Symbol", ">>"}, {"Symbol", ">="}, {"Symbol", "<="}, {"Symbol", "<"}}},
      {"!=!%=%&&&=&",
       {{"Symbol", "!="},
        {"Symbol", "!"},
        {"Symbol", "%="},
        {"Symbol", "%"},
        {"Symbol", "&&"},
        {"Symbol", "&="},
        {"Symbol", "&"}}},
      {"||=|*=*", {{"Symbol", "||"}, {"Symbol", "="}, {"Symbol", "|"}, {"Symbol", "*="}, {"Symbol", "*"}}},
      {"++=+--=->-",
       {{"Symbol", "++"},
        {"Symbol", "="},
        {"Symbol", "+"},
        {"Symbol", "--"},
        {"Symbol", "="},
        {"Symbol", "->"},
        {"Symbol", "-"}}},
      {"....:::===^=^",
       {{"Symbol", "..."},
        {"Symbol", "."},
        {"Symbol", "::"},
        {"Symbol", ":"},
        {"Symbol", "=="},
        {"Symbol", "="},
        {"Symbol", "^="},
        {"Symbol", "^"}}},
      {"()[]{},;?~",
       {{"Symbol", "("},
        {"Symbol", ")"},
        {"Symbol", "["},
        {"Symbol", "]"},
        {"Symbol", "{"},
        {"Symbol", "}"},
        {"Symbol", ","},
        {"Symbol", ";"},
        {"Symbol", "?"},
        {"Symbol", "~"}}},
      {"a/=b/c", {{"Identifier", "a"}, {"Symbol", "/="}, {"Identifier", "b"}, {"Symbol", "/"}, {"Identifier", "c"}}},
      {"<<", {{"Symbol", "<<"}}},
      {"-", {{"Symbol", "-"}}},
  };
  ExpectLines(std::begin(cases), std::end(cases));
}

// Bytes above 127 extend the Unknown token they follow, so the three bytes of "€" stay together;
// cutting between them would leave tokens that are no valid UTF-8. The same holds for stray bytes
// such as "\x80\x80". An '@' stands alone: it neither joins the token before it nor lets the next
// character join.
TEST(CppHighlighter, UnknownRunsKeepUtf8SequencesWhole) {
  const LineCase cases[] = {
      {"$€x", {{"Unknown", "$€"}, {"Identifier", "x"}}},
      {"@@", {{"Unknown", "@"}, {"Unknown", "@"}}},
      {"$@\\`\x7f", {{"Unknown", "$"}, {"Unknown", "@"}, {"Unknown", "\\`\x7f"}}},
      {"grün", {{"Identifier", "gr"}, {"Unknown", "ü"}, {"Identifier", "n"}}},
      {"\x80\x80 \xff", {{"Unknown", "\x80\x80"}, {"Space", " "}, {"Unknown", "\xff"}}},
  };
  ExpectLines(std::begin(cases), std::end(cases));
}

// Control characters such as \x01 count as blanks and join the run. Line end characters do not:
// "\r\n" is one token, "\n\r" is two, and a lone "\r" is cut off from the blanks around it.
TEST(CppHighlighter, SpaceRunsAndLineEndCharacters) {
  const LineCase cases[] = {
      {" \t\x01\x1f x", {{"Space", " \t\x01\x1f "}, {"Identifier", "x"}}},
      {"a\r\nb", {{"Identifier", "a"}, {"Space", "\r\n"}, {"Identifier", "b"}}},
      {"a\n\rb", {{"Identifier", "a"}, {"Space", "\n"}, {"Space", "\r"}, {"Identifier", "b"}}},
      {" \r ", {{"Space", " "}, {"Space", "\r"}, {"Space", " "}}},
  };
  ExpectLines(std::begin(cases), std::end(cases));
}

TEST(CppHighlighter, KeywordsAreExactlyTheListWithCaseRespected) {
  const char* keys[] = {
      "__asm",    "__automated", "__cdecl",    "__classid",  "__closure",    "__declspec",  "__dispid",
      "__except", "__export",    "__fastcall", "__finally",  "__import",     "__int16",     "__int32",
      "__int64",  "__int8",      "__pascal",   "__property", "__published",  "__rtti",      "__stdcall",
      "__thread", "__try",       "_asm",       "_cdecl",     "_export",      "_fastcall",   "_import",
      "_pascal",  "_stdcall",    "asm",        "auto",       "bool",         "break",       "case",
      "catch",    "cdecl",       "char",       "class",      "const",        "const_cast",  "continue",
      "default",  "delete",      "do",         "double",     "dynamic_cast", "else",        "enum",
      "explicit", "extern",      "false",      "float",      "for",          "friend",      "goto",
      "if",       "inline",      "int",        "long",       "mutable",      "namespace",   "new",
      "operator", "pascal",      "private",    "protected",  "public",       "register",    "reinterpret_cast",
      "return",   "short",       "signed",     "sizeof",     "static",       "static_cast", "struct",
      "switch",   "template",    "this",       "throw",      "true",         "try",         "typedef",
      "typeid",   "typename",    "union",      "unsigned",   "using",        "virtual",     "void",
      "volatile", "wchar_t",     "while"};
  // Guards the table itself: a word dropped from it by mistake would otherwise just go untested.
  ASSERT_EQ(std::size(keys), 94u);
  for (const char* k : keys) {
    EXPECT_TRUE(CppHighlighter::IsKeyword(k)) << k;
    CppHighlighter hl;
    // The scanner has to agree with IsKeyword. This includes asm, _asm and __asm, which switch to
    // assembler for what follows but are reported as Key themselves.
    EXPECT_EQ(test::ScanLine(hl, k), (std::vector<Tok>{{"Key", k}})) << k;
  }
  // Near misses: other case, other length, the same letter sum, words of modern C++ not in the list.
  for (const char* w : {"If", "NULL", "Int", "ASM", "__int", "int8", "__int128", "fi", "tni", "nullptr", "constexpr",
                        "override", "final", "noexcept", "_Bool", "main", "x", "reinterpret_cast_", "whilex"}) {
    EXPECT_FALSE(CppHighlighter::IsKeyword(w)) << w;
    CppHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, w), (std::vector<Tok>{{"Identifier", w}})) << w;
  }
  // A word whose letter sum lies beyond the table is an identifier, however long.
  EXPECT_FALSE(CppHighlighter::IsKeyword("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"));
}

// A backslash takes the next character with it, so an escaped quote does not close the literal. In
// '\\'x' the first backslash uses up the second, the next quote closes, and the last quote opens a
// new literal that ends with the line. A backslash as the last character has nothing to take, and
// the token must stop at the end of the line.
TEST(CppHighlighter, StringsAndCharacterLiterals) {
  const LineCase cases[] = {
      {"'\\''", {{"String", "'\\''"}}},
      {"'a", {{"String", "'a"}}},
      {"'\\\\'x'", {{"String", "'\\\\'"}, {"Identifier", "x"}, {"String", "'"}}},
      {"\"a\\\"b\" c", {{"String", "\"a\\\"b\""}, {"Space", " "}, {"Identifier", "c"}}},
      {"\"\\\\\"x", {{"String", "\"\\\\\""}, {"Identifier", "x"}}},
      {"\"a\\n'\"", {{"String", "\"a\\n'\""}}},
      {"\"\"", {{"String", "\"\""}}},
      {"'\"'", {{"String", "'\"'"}}},
      {"\"x\\", {{"String", "\"x\\"}}},
  };
  ExpectLines(std::begin(cases), std::end(cases));
}

TEST(CppHighlighter, CommentsAndDirectivesOnOneLine) {
  const LineCase cases[] = {
      {"#define X 1 // c", {{"Directive", "#define X 1 "}, {"Comment", "// c"}}},
      {"#if A /* x */ B", {{"Directive", "#if A "}, {"Comment", "/* x */"}, {"Directive", " B"}}},
      {"#include \"a//b.h\"", {{"Directive", "#include \"a"}, {"Comment", "//b.h\""}}},
      {"x # y", {{"Identifier", "x"}, {"Space", " "}, {"Directive", "# y"}}},
      {"#a\\b", {{"Directive", "#a\\b"}}},
      {"#a/b", {{"Directive", "#a/b"}}},
      {"#if /*/ x */", {{"Directive", "#if "}, {"Comment", "/*/"}, {"Directive", " x */"}}},
      {"/*/ x */y", {{"Comment", "/*/ x */"}, {"Identifier", "y"}}},
      {"/**/ //x \\", {{"Comment", "/**/"}, {"Space", " "}, {"Comment", "//x \\"}}},
      {"a /* b", {{"Identifier", "a"}, {"Space", " "}, {"Comment", "/* b"}}},
  };
  ExpectLines(std::begin(cases), std::end(cases));
}

// After a directive's comment closes, the directive resumes; where the next characters open another
// comment at once, that comment is the next token (no empty directive token in between).
TEST(CppHighlighter, DirectiveResumingAtACommentYieldsNoEmptyToken) {
  const LineCase cases[] = {
      {"#if /* a *//* b */c",
       {{"Directive", "#if "}, {"Comment", "/* a */"}, {"Comment", "/* b */"}, {"Directive", "c"}}},
      {"#if /* a */// b", {{"Directive", "#if "}, {"Comment", "/* a */"}, {"Comment", "// b"}}},
      {"#if /* a *//*/ b", {{"Directive", "#if "}, {"Comment", "/* a */"}, {"Comment", "/*/"}, {"Directive", " b"}}},
  };
  ExpectLines(std::begin(cases), std::end(cases));

  CppHighlighter hl;
  const auto tokens = test::ScanText(hl, {"#define A \\", "// c", "#define B \\", "/* d */ e"});
  EXPECT_EQ(tokens[1], (std::vector<Tok>{{"Comment", "// c"}}));
  EXPECT_EQ(tokens[3], (std::vector<Tok>{{"Comment", "/* d */"}, {"Directive", " e"}}));
}

// A text with its tokens and end states per line; the three lists run in parallel. An empty line
// has no tokens but still has a state.
struct TextCase {
  std::vector<std::string> lines;
  std::vector<std::vector<Tok>> tokens;
  std::vector<CppRange> states;
};

void ExpectTexts(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    CppHighlighter hl;
    const std::string where = "text starting «" + c.lines[0] + "»";
    // Both passes use the same object. The message quotes the first line, so a case needs at least
    // one.
    EXPECT_EQ(test::ScanText(hl, c.lines), c.tokens) << where;
    EXPECT_EQ(EndStates(hl, c.lines), c.states) << where;
  }
}

TEST(CppHighlighter, DirectivesContinueOnlyAfterAFinalBackslash) {
  using enum CppRange;
  ExpectTexts({
      {{"#define F(a) \\", "  a+1", "x"},
       {{{"Directive", "#define F(a) \\"}}, {{"Directive", "  a+1"}}, {{"Identifier", "x"}}},
       {Directive, Normal, Normal}},
      {{"#define F(a) \\", "", "x"},
       {{{"Directive", "#define F(a) \\"}}, {}, {{"Identifier", "x"}}},
       {Directive, Normal, Normal}},
      {{"#define A \\ ", "x"}, {{{"Directive", "#define A \\ "}}, {{"Identifier", "x"}}}, {Normal, Normal}},
      {{"#define A \\", "\\", "b \\\\", "c"},
       {{{"Directive", "#define A \\"}}, {{"Directive", "\\"}}, {{"Directive", "b \\\\"}}, {{"Directive", "c"}}},
       {Directive, Directive, Directive, Normal}},
      {{"#define A // x \\", "y"},
       {{{"Directive", "#define A "}, {"Comment", "// x \\"}}, {{"Identifier", "y"}}},
       {Normal, Normal}},
      {{"#if A /* x", "", " y */ B \\", "C"},
       {{{"Directive", "#if A "}, {"Comment", "/* x"}},
        {},
        {{"Comment", " y */"}, {"Directive", " B \\"}},
        {{"Directive", "C"}}},
       {DirectiveComment, DirectiveComment, Directive, Normal}},
      {{"#if A /* x */", "y"},
       {{{"Directive", "#if A "}, {"Comment", "/* x */"}}, {{"Identifier", "y"}}},
       {Normal, Normal}},
      {{"#if A /* x */\\", "y"},
       {{{"Directive", "#if A "}, {"Comment", "/* x */"}, {"Directive", "\\"}}, {{"Directive", "y"}}},
       {Directive, Normal}},
      {{"#define A \\", "  \"x", "y"},
       {{{"Directive", "#define A \\"}}, {{"Directive", "  \"x"}}, {{"Identifier", "y"}}},
       {Directive, Normal, Normal}},
  });
}

TEST(CppHighlighter, OpenStringsContinueOnTheNextLines) {
  using enum CppRange;
  // An open double quote goes on over the next lines without any backslash, also across an empty
  // line. Escapes still count there: a line starting with \" does not close the string. A
  // backslash at the end of a line does not reach over to the next one. A single quote is
  // different: it ends with its line, so in "b'" on the next line the quote opens a new literal.
  ExpectTexts({
      {{"\"abc", "def\" + 1"},
       {{{"String", "\"abc"}}, {{"String", "def\""}, {"Space", " "}, {"Symbol", "+"}, {"Space", " "}, {"Number", "1"}}},
       {String, Normal}},
      {{"s = \"a", "", "b", "\"c"},
       {{{"Identifier", "s"}, {"Space", " "}, {"Symbol", "="}, {"Space", " "}, {"String", "\"a"}},
        {},
        {{"String", "b"}},
        {{"String", "\""}, {"Identifier", "c"}}},
       {String, String, String, Normal}},
      {{"\"a", "\\\"b\" x"},
       {{{"String", "\"a"}}, {{"String", "\\\"b\""}, {"Space", " "}, {"Identifier", "x"}}},
       {String, Normal}},
      {{"\"a\\", "b"}, {{{"String", "\"a\\"}}, {{"String", "b"}}}, {String, String}},
      {{"'a", "b'"}, {{{"String", "'a"}}, {{"Identifier", "b"}, {"String", "'"}}}, {Normal, Normal}},
  });
}

TEST(CppHighlighter, BlockCommentsSpanLines) {
  using enum CppRange;
  ExpectTexts({
      {{"/* a", "", "b */ c"},
       {{{"Comment", "/* a"}}, {}, {{"Comment", "b */"}, {"Space", " "}, {"Identifier", "c"}}},
       {Comment, Comment, Normal}},
      {{"/*", "*/"}, {{{"Comment", "/*"}}, {{"Comment", "*/"}}}, {Comment, Normal}},
      {{"/*/", "/ x */"}, {{{"Comment", "/*/"}}, {{"Comment", "/ x */"}}}, {Comment, Normal}},
      {{"x /* // \"", "#y */ \"z\""},
       {{{"Identifier", "x"}, {"Space", " "}, {"Comment", "/* // \""}},
        {{"Comment", "#y */"}, {"Space", " "}, {"String", "\"z\""}}},
       {Comment, Normal}},
  });
}

// After an assembler keyword the first '{' decides the form. Without one it is a statement that
// may span lines and ends at ';'. With one it is a block that ends at '}', and a ';' inside is an
// ordinary Asm token. Words, numbers, commas and closed strings all come out as Asm, even "int".
TEST(CppHighlighter, InlineAssemblerStatementsAndBlocks) {
  using enum CppRange;
  // Comments and strings left open have their own states for statement and block, such as
  // AsmComment and AsmBlockComment, so the right form resumes after the close. Blocks do not nest:
  // in "asm { { } x" the inner '{' is plain Asm and the first '}' ends the block. A second asm
  // inside a block falls back to the statement form, so the '}' in "asm { asm } @" closes nothing
  // and the line ends in Asm.
  ExpectTexts({
      {{"asm { mov eax, 1 }"},
       {{{"Key", "asm"},
         {"Space", " "},
         {"Symbol", "{"},
         {"Space", " "},
         {"Asm", "mov"},
         {"Space", " "},
         {"Asm", "eax"},
         {"Asm", ","},
         {"Space", " "},
         {"Asm", "1"},
         {"Space", " "},
         {"Symbol", "}"}}},
       {Normal}},
      {{"asm mov eax, ebx", "int; x"},
       {{{"Key", "asm"},
         {"Space", " "},
         {"Asm", "mov"},
         {"Space", " "},
         {"Asm", "eax"},
         {"Asm", ","},
         {"Space", " "},
         {"Asm", "ebx"}},
        {{"Asm", "int"}, {"Symbol", ";"}, {"Space", " "}, {"Identifier", "x"}}},
       {Asm, Normal}},
      {{"__asm", "{", "  push ebp ; x", "}"},
       {{{"Key", "__asm"}},
        {{"Symbol", "{"}},
        {{"Space", "  "},
         {"Asm", "push"},
         {"Space", " "},
         {"Asm", "ebp"},
         {"Space", " "},
         {"Asm", ";"},
         {"Space", " "},
         {"Asm", "x"}},
        {{"Symbol", "}"}}},
       {Asm, AsmBlock, AsmBlock, Normal}},
      {{"_asm { /* c", "d */ nop // e", "}"},
       {{{"Key", "_asm"}, {"Space", " "}, {"Symbol", "{"}, {"Space", " "}, {"Comment", "/* c"}},
        {{"Comment", "d */"}, {"Space", " "}, {"Asm", "nop"}, {"Space", " "}, {"Comment", "// e"}},
        {{"Symbol", "}"}}},
       {AsmBlockComment, AsmBlock, Normal}},
      {{"asm /* a", "*/ db \"x\" ;"},
       {{{"Key", "asm"}, {"Space", " "}, {"Comment", "/* a"}},
        {{"Comment", "*/"},
         {"Space", " "},
         {"Asm", "db"},
         {"Space", " "},
         {"Asm", "\"x\""},
         {"Space", " "},
         {"Symbol", ";"}}},
       {AsmComment, Normal}},
      // A string left open reports String; once closed, the rest is assembler again.
      {{"asm { db \"a", "b\" }"},
       {{{"Key", "asm"},
         {"Space", " "},
         {"Symbol", "{"},
         {"Space", " "},
         {"Asm", "db"},
         {"Space", " "},
         {"String", "\"a"}},
        {{"Asm", "b\""}, {"Space", " "}, {"Symbol", "}"}}},
       {AsmBlockString, Normal}},
      {{"asm db \"a", "b\" ;"},
       {{{"Key", "asm"}, {"Space", " "}, {"Asm", "db"}, {"Space", " "}, {"String", "\"a"}},
        {{"Asm", "b\""}, {"Space", " "}, {"Symbol", ";"}}},
       {AsmString, Normal}},
      // A directive inside assembler ends in Normal.
      {{"asm {", "#define A", "x }"},
       {{{"Key", "asm"}, {"Space", " "}, {"Symbol", "{"}},
        {{"Directive", "#define A"}},
        {{"Identifier", "x"}, {"Space", " "}, {"Symbol", "}"}}},
       {AsmBlock, Normal, Normal}},
      {{"asm { asm } @"},
       {{{"Key", "asm"},
         {"Space", " "},
         {"Symbol", "{"},
         {"Space", " "},
         {"Key", "asm"},
         {"Space", " "},
         {"Asm", "}"},
         {"Space", " "},
         {"Asm", "@"}}},
       {Asm}},
      {{"asm mov; asm { { } x"},
       {{{"Key", "asm"},
         {"Space", " "},
         {"Asm", "mov"},
         {"Symbol", ";"},
         {"Space", " "},
         {"Key", "asm"},
         {"Space", " "},
         {"Symbol", "{"},
         {"Space", " "},
         {"Asm", "{"},
         {"Space", " "},
         {"Symbol", "}"},
         {"Space", " "},
         {"Identifier", "x"}}},
       {Normal}},
  });
}

TEST(CppHighlighter, OutOfRangeStatesCountAsNormal) {
  CppHighlighter hl;
  hl.RestoreLineState(StateFromInt(99));
  hl.StartLine("*/ x", 0);
  EXPECT_EQ(hl.TokenKindName(hl.TokenKind()), "Symbol");
  EXPECT_EQ(hl.Range(), CppRange::Normal);
}

TEST(CppHighlighter, EditOpeningACommentRecolorsTheLinesBelowAndClosingItRestoresThem) {
  TextLines text(std::vector<std::string>{"int a;", "int b;", "x */ y", "int c;"});
  CppHighlighter hl;
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  hl.ScanInvalidLines();
  // Reads the slot anew on each call, so the same lambda serves before and after an edit.
  auto state = [&](int i) { return static_cast<CppRange>(StateToInt(hl.CurrentRanges()->Slot(i))); };
  text.ChangeLine(0, "int a; /*");
  hl.ScanInvalidLines();
  EXPECT_EQ((std::vector<CppRange>{state(0), state(1), state(2), state(3)}),
            (std::vector<CppRange>{CppRange::Comment, CppRange::Comment, CppRange::Normal, CppRange::Normal}));
  text.ChangeLine(0, "int a;");
  hl.ScanInvalidLines();
  EXPECT_EQ(state(1), CppRange::Normal);
  hl.SetCurrentText(&text);
  std::vector<Tok> line2;
  ForEachToken(hl, 2, [&](const TokenInfo& t) {
    line2.push_back({std::string(hl.TokenKindName(t.kind)), std::string(t.text)});
  });
  EXPECT_EQ(
      line2,
      (std::vector<Tok>{
          {"Identifier", "x"}, {"Space", " "}, {"Symbol", "*"}, {"Symbol", "/"}, {"Space", " "}, {"Identifier", "y"}}));
  hl.DetachFromText(text);
}

// A stepwise re-scan must not stop at the end of the pending region while the end state still
// changes: an opened comment reaches every later line, slice by slice.
TEST(CppHighlighter, StepwiseRescanCarriesAChangedStateBeyondTheEditedLines) {
  TextLines text(std::vector<std::string>(6000, "int x;"));
  CppHighlighter hl;
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  hl.ScanInvalidLines();
  text.ChangeLine(1, "/* open");
  std::vector<std::pair<int, int>> reports;
  // Set after the first full scan, so only the re-scan caused by the edit is recorded.
  text.OnHighlightChanged = [&](int f, int c) { reports.emplace_back(f, c); };
  // Counts the calls that leave work behind. The limit turns a re-scan that never finishes into a
  // failure instead of an endless loop; slices of 2501 lines need far fewer than ten calls for
  // 6000 lines.
  int steps = 0;
  while (hl.ScanInvalidLinesStep()) ASSERT_LT(++steps, 10);
  for (int i = 1; i < text.LineCount(); ++i) {
    ASSERT_EQ(static_cast<CppRange>(StateToInt(hl.CurrentRanges()->Slot(i))), CppRange::Comment) << "line " << i;
  }
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 6000}}));
  EXPECT_FALSE(hl.HasInvalidLines());
}

TEST(CppHighlighter, AttributesRolesAndSettings) {
  CppHighlighter hl;
  EXPECT_EQ(hl.CommentAttri()->Style(), FontStyles{fsItalic});
  EXPECT_EQ(hl.KeyAttri()->Style(), FontStyles{fsBold});
  EXPECT_EQ(hl.SpaceAttri()->Foreground(), clWindow);
  EXPECT_EQ(hl.DirecAttri()->Foreground(), clNone);
  EXPECT_EQ(hl.DirecAttri()->Style(), FontStyles{});
  EXPECT_EQ(hl.DefaultFilter(), "C++ Files (*.c,*.cpp,*.h,*.hpp,*.hh)|*.c;*.cpp;*.h;*.hpp;*.hh");
  EXPECT_EQ(hl.LanguageTitle(), "C++");
  EXPECT_EQ(hl.SampleText(), "");
  EXPECT_EQ(hl.WordCharacters(), MakeCharSet("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"));
  EXPECT_EQ(hl.Capabilities(), static_cast<HighlighterCapabilities>(HighlighterCapability::Registry) |
                                   static_cast<HighlighterCapabilities>(HighlighterCapability::UserSettings));
  std::vector<std::string> names;
  for (int i = 0; i < hl.AttributeCount(); ++i) names.push_back(hl.AttributeAt(i)->StorageName());
  // The order is that of the names, not of the token kinds. Storage names also differ from kind
  // names: directives are kept under "Preprocessor" and assembler under "Assembler".
  EXPECT_EQ(names, (std::vector<std::string>{"Assembler", "Comment", "Identifier", "Illegal char", "Number",
                                             "Preprocessor", "Reserved word", "Space", "String", "Symbol"}));
  EXPECT_EQ(hl.StandardAttribute(RoleComment), hl.CommentAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleIdentifier), hl.IdentifierAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleKeyword), hl.KeyAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleString), hl.StringAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleWhitespace), hl.SpaceAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleNumber), hl.NumberAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleDirective), hl.DirecAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleAsm), hl.AsmAttri());
  // Null although the class does have a symbol attribute; it can be had through SymbolAttri but
  // not by role.
  EXPECT_EQ(hl.StandardAttribute(RoleSymbol), nullptr);
  EXPECT_EQ(hl.StandardAttribute(RoleVariable), nullptr);

  auto window = CreateWindowCpp();
  // The factory hands out the base type, and the cast gives access to the accessors of this
  // language. The reference is valid only as long as window lives.
  auto& w = static_cast<CppHighlighter&>(*window);
  EXPECT_EQ(w.AsmAttri()->Foreground(), clMoneyGreen);
  EXPECT_EQ(w.CommentAttri()->Foreground(), clGray);
  // Italic comments and bold keywords are the same as in the plain object above; for these two the
  // window variant differs in colour. Directives get both a colour and a style.
  EXPECT_EQ(w.CommentAttri()->Style(), FontStyles{fsItalic});
  EXPECT_EQ(w.DirecAttri()->Foreground(), clTeal);
  EXPECT_EQ(w.DirecAttri()->Style(), FontStyles{fsItalic});
  EXPECT_EQ(w.IdentifierAttri()->Foreground(), clGreen);
  EXPECT_EQ(w.InvalidAttri()->Foreground(), clRed);
  EXPECT_EQ(w.KeyAttri()->Foreground(), clNavy);
  EXPECT_EQ(w.KeyAttri()->Style(), FontStyles{fsBold});
  EXPECT_EQ(w.NumberAttri()->Foreground(), clBlue);
  EXPECT_EQ(w.SpaceAttri()->Foreground(), clSilver);
  EXPECT_EQ(w.StringAttri()->Foreground(), clPurple);
  EXPECT_EQ(w.SymbolAttri()->Foreground(), clNavy);
}

TEST(CppHighlighter, TokenAttributeFollowsTheEffectiveKind) {
  CppHighlighter hl;
  hl.StartLine("asm x", 0);
  EXPECT_EQ(hl.TokenAttribute(), hl.KeyAttri());
  hl.NextToken();
  EXPECT_EQ(hl.TokenAttribute(), hl.SpaceAttri());
  hl.NextToken();
  // On its own "x" would be an identifier. After asm the kind becomes Asm, and TokenAttribute and
  // TokenKind must both follow that.
  EXPECT_EQ(hl.TokenAttribute(), hl.AsmAttri());
  EXPECT_EQ(hl.TokenKind(), static_cast<int>(CppTokenKind::Asm));
  hl.NextToken();
  EXPECT_TRUE(hl.AtLineEnd());
  // Past the last token there is no attribute, so a caller has to check AtLineEnd or accept null.
  // TokenKindName depends only on its argument and still works here.
  EXPECT_EQ(hl.TokenAttribute(), nullptr);
  EXPECT_EQ(hl.TokenKindName(static_cast<int>(CppTokenKind::Unknown)), "Unknown");
}

}  // namespace
}  // namespace ostrel
