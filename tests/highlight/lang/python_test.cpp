/*
 * Checks how Python source is split into tokens and how strings that span lines are carried over
 * by the state stored for each line. Single-line tests compare token lists from a fresh
 * highlighter, while multi-line ones attach a text, run ScanInvalidLines and then read the stored
 * states or scan one line again. The remaining tests cover colours, role lookups and a subclass
 * that swaps the word list.
 */
#include "highlight/lang/python.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"

namespace ostrel {
namespace {

using test::Tok;

struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

void ExpectLines(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    PythonHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "line: " << c.line;
  }
}

// The state stored at the end of each line of a whole-text scan.
std::vector<std::intptr_t> EndStates(const std::vector<std::string>& lines) {
  TextLines text(lines);
  PythonHighlighter hl;
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  // The scan fills the range slots that the loop below reads, so it has to come first, with the
  // text already attached and current.
  hl.ScanInvalidLines();
  std::vector<std::intptr_t> states;
  for (int i = 0; i < text.LineCount(); ++i) states.push_back(StateToInt(hl.CurrentRanges()->Slot(i)));
  hl.DetachFromText(text);
  return states;
}

// True is in the word list but TRUE is not, so it falls back to Identifier. A SystemIdent needs
// exactly two underscores at both ends and something between: __a___ has three at its end and ____
// has no middle. The word list wins over this shape, so __future__ stays NonKeyword.
TEST(PythonHighlighter, WordsAreClassifiedWithCaseRespected) {
  ExpectLines({
      {"print def yield", {{"Key", "print"}, {"Space", " "}, {"Key", "def"}, {"Space", " "}, {"Key", "yield"}}},
      {"len self None True",
       {{"NonKeyword", "len"},
        {"Space", " "},
        {"NonKeyword", "self"},
        {"Space", " "},
        {"NonKeyword", "None"},
        {"Space", " "},
        {"NonKeyword", "True"}}},
      {"TRUE Print", {{"Identifier", "TRUE"}, {"Space", " "}, {"Identifier", "Print"}}},
      {"__init__ __a__", {{"SystemIdent", "__init__"}, {"Space", " "}, {"SystemIdent", "__a__"}}},
      {"__x ___x__ _x_ __a___ ____",
       {{"Identifier", "__x"},
        {"Space", " "},
        {"Identifier", "___x__"},
        {"Space", " "},
        {"Identifier", "_x_"},
        {"Space", " "},
        {"Identifier", "__a___"},
        {"Space", " "},
        {"Identifier", "____"}}},
      {"__future__ __import__", {{"NonKeyword", "__future__"}, {"Space", " "}, {"NonKeyword", "__import__"}}},
  });
}

// A malformed number is flagged as one Unknown token over its full length, not split where it goes
// wrong. A leading 0 followed by octal digits gives Octal, as in 017. The 8 makes 018 Unknown, yet
// an exponent or a point turns such digits into a Float, as in 018e2 and 08.5.
TEST(PythonHighlighter, NumbersAreClassifiedAndMalformedOnesFlagged) {
  const std::pair<const char*, const char*> cases[] = {
      {"0x1F", "Hex"},       {"0x1fL", "Hex"},     {"017", "Octal"},     {"017L", "Octal"},  {"08.5", "Float"},
      {"018e2", "Float"},    {"08", "Unknown"},    {"018", "Unknown"},   {"10", "Number"},   {"10L", "Unknown"},
      {"123abc", "Unknown"}, {"1.5e-3", "Float"},  {".5", "Float"},      {"5j", "Float"},    {"1e5", "Float"},
      {"1e", "Unknown"},     {"1.2.3", "Unknown"}, {"0x1.5", "Unknown"}, {"0", "Number"},    {"0.", "Float"},
      {"07j", "Float"},      {"08j", "Float"},     {"0xJ", "Unknown"},   {"1E+", "Unknown"}, {"1e5e", "Unknown"},
      {"09.e1", "Float"},    {"1.5L", "Unknown"},  {"1_000", "Unknown"},
  };
  for (const auto& [text, kind] : cases) {
    PythonHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, text), (std::vector<Tok>{{kind, text}})) << text;
  }
  // Three dots are one symbol, so the 1 in 1... ends before them and stays a Number; with two dots
  // the number swallows both and is Unknown. A blank ends the malformed run, so the x after 08 is
  // read normally.
  ExpectLines({
      {"a...b", {{"Identifier", "a"}, {"Symbol", "..."}, {"Identifier", "b"}}},
      {"1...", {{"Number", "1"}, {"Symbol", "..."}}},
      {"1..", {{"Unknown", "1.."}}},
      {"08 x", {{"Unknown", "08"}, {"Space", " "}, {"Identifier", "x"}}},
      {"..x", {{"Symbol", "."}, {"Symbol", "."}, {"Identifier", "x"}}},
  });
}

// A prefix joins the string only right before the quote, and rb is not taken as one, so it becomes
// an Identifier. After two backslashes the quote does close the string, since the first escapes
// the second.
TEST(PythonHighlighter, StringPrefixesAndOneLineStrings) {
  ExpectLines({
      {"r'\\d' u\"x\" ur'x'",
       {{"String", "r'\\d'"}, {"Space", " "}, {"String", "u\"x\""}, {"Space", " "}, {"String", "ur'x'"}}},
      {"rb'x'", {{"Identifier", "rb"}, {"String", "'x'"}}},
      {"Ur uR", {{"Identifier", "Ur"}, {"Space", " "}, {"Identifier", "uR"}}},
      {"\"a\\\"b\"", {{"String", "\"a\\\"b\""}}},
      {"\"a\\\\\" x", {{"String", "\"a\\\\\""}, {"Space", " "}, {"Identifier", "x"}}},
      {"'abc", {{"String", "'abc"}}},
      {"'' \"\"", {{"String", "''"}, {"Space", " "}, {"String", "\"\""}}},
  });
}

// Only some pairs join: <=>=> is read from the left as <=, >= and a lone >, while == gives two
// separate symbols. Adjacent unknown characters form one run.
TEST(PythonHighlighter, SymbolsAndUnknownCharacters) {
  ExpectLines({
      {"a == b",
       {{"Identifier", "a"}, {"Space", " "}, {"Symbol", "="}, {"Symbol", "="}, {"Space", " "}, {"Identifier", "b"}}},
      {"a <> b", {{"Identifier", "a"}, {"Space", " "}, {"Symbol", "<>"}, {"Space", " "}, {"Identifier", "b"}}},
      {"<=>=>", {{"Symbol", "<="}, {"Symbol", ">="}, {"Symbol", ">"}}},
      {"$ ?", {{"Unknown", "$"}, {"Space", " "}, {"Unknown", "?"}}},
      {"$?é@", {{"Unknown", "$?é@"}}},
      {"x # c 'q", {{"Identifier", "x"}, {"Space", " "}, {"Comment", "# c 'q"}}},
  });
}

TEST(PythonHighlighter, StringsCarryOverLines) {
  PythonHighlighter hl;
  EXPECT_EQ(
      test::ScanText(hl, {"\"\"\"doc", "more \"\"\" x"}),
      (std::vector<std::vector<Tok>>{{{"TripleQuotedString", "\"\"\"doc"}},
                                     {{"TripleQuotedString", "more \"\"\""}, {"Space", " "}, {"Identifier", "x"}}}));
  EXPECT_EQ(test::ScanText(hl, {"'abc\\", "def' + 1"}),
            (std::vector<std::vector<Tok>>{
                {{"String", "'abc\\"}},
                {{"String", "def'"}, {"Space", " "}, {"Symbol", "+"}, {"Space", " "}, {"Number", "1"}}}));

  struct StateCase {
    std::vector<std::string> lines;
    std::vector<std::intptr_t> states;
  };
  // The states as integers: 2 with nothing open, 3 and 4 inside ''' and """ strings, 5 and 6 for a
  // ' or " string continued by a backslash at the line end. In the second case \''' does not close
  // the string, since the backslash takes the first quote and leaves just two, so the state stays
  // 3. An empty line keeps the state, but a continued string drops from 5 to 2 at "no end", which
  // has neither a closing quote nor a backslash.
  const StateCase cases[] = {
      {{"\"\"\"doc", "", "x", "\"\"\" y"}, {4, 4, 4, 2}},
      {{"'''a", "\\''' b", "'''"}, {3, 3, 2}},
      {{"'abc\\", "still\\", "", "done' x"}, {5, 5, 5, 2}},
      {{"'abc\\", "no end", "'x"}, {5, 2, 2}},
      {{"\"abc\\", "x \\", "y\" + 'z\\"}, {6, 6, 5}},
      {{"'abc", "x"}, {2, 2}},
      {{"'a\\\\", "x"}, {5, 2}},
  };
  for (const StateCase& c : cases) EXPECT_EQ(EndStates(c.lines), c.states) << c.lines[0];
}

// The quote of a continued string is part of the LineState: a line re-scanned on its own after an
// edit elsewhere closes the string with the quote it was opened with, whatever was scanned last.
TEST(PythonHighlighter, ContinuedStringKeepsItsQuoteWhenLinesAreRescannedOutOfOrder) {
  TextLines text({"a = 'one\\", "b = \"x' y\" z", "c = \"two\\", "d = 'x\" y' z"});
  PythonHighlighter hl;
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  hl.ScanInvalidLines();
  auto line1 = [&] {
    std::vector<Tok> toks;
    ForEachToken(hl, 1, [&](const TokenInfo& t) {
      toks.push_back({std::string(hl.TokenKindName(t.kind)), std::string(t.text)});
    });
    return toks;
  };
  const std::vector<Tok> want = {{"String", "b = \"x'"}, {"Space", " "}, {"Identifier", "y"}, {"String", "\" z"}};
  EXPECT_EQ(line1(), want);
  // Paint line 3 (which continues a " string), then line 1 again.
  ForEachToken(hl, 3, [](const TokenInfo&) {});
  EXPECT_EQ(line1(), want);
  text.ChangeLine(2, "c = \"two\\ ");
  hl.ScanInvalidLines();
  EXPECT_EQ(line1(), want);
  hl.DetachFromText(text);
}

TEST(PythonHighlighter, AttributesAndWindowSettings) {
  PythonHighlighter hl;
  EXPECT_EQ(hl.CommentAttri()->Foreground(), clGray);
  EXPECT_EQ(hl.CommentAttri()->Style(), FontStyles{fsItalic});
  EXPECT_EQ(hl.NonKeyAttri()->Foreground(), clNavy);
  EXPECT_EQ(hl.DocStringAttri()->Foreground(), clTeal);
  EXPECT_EQ(hl.ErrorAttri()->StorageName(), "SyntaxError");
  EXPECT_EQ(hl.SystemAttri()->StorageName(), "System functions and variables");
  EXPECT_EQ(hl.DefaultFilter(), "Python Files (*.py)|*.py");
  EXPECT_EQ(hl.StandardAttribute(RoleString), nullptr);
  EXPECT_EQ(hl.StandardAttribute(RoleIdentifier), nullptr);
  EXPECT_EQ(hl.StandardAttribute(RoleNumber), hl.NumberAttri());
  // 23 characters and the CRLF make 25, so the check covers the line ending too.
  EXPECT_EQ(hl.SampleText().substr(0, 25), "#!/usr/local/bin/python\r\n");
  EXPECT_EQ(hl.WordKindList().size(), 95u);
  EXPECT_EQ(hl.WordKind("lambda x"), PythonTokenKind::Key);
  // WordLength reports the word measured by the WordKind call just before; the blank ends lambda
  // after 6 characters.
  EXPECT_EQ(hl.WordLength(), 6);

  auto window = CreateWindowPython();
  auto& py = static_cast<PythonHighlighter&>(*window);
  EXPECT_EQ(py.NonKeyAttri()->Foreground(), clTeal);
  EXPECT_EQ(py.SystemAttri()->Foreground(), clMoneyGreen);
  EXPECT_EQ(py.CommentAttri()->Foreground(), clGray);
}

// A vocabulary of one's own replaces the built-in lists; a word listed twice is refused.
class TinyPython : public PythonHighlighter {
 public:
  explicit TinyPython(std::vector<PythonWord> words) : words_(std::move(words)) {}
  // The base class is constructed before words_ and before this override is in force, so the list
  // has to be fetched after construction.
  const std::vector<PythonWord>& WordKindList() const override { return words_; }

 private:
  std::vector<PythonWord> words_;
};

TEST(PythonHighlighter, OverriddenVocabulary) {
  TinyPython tiny({{"spam", PythonTokenKind::Key}});
  // print is a keyword in the built-in list, so Identifier here shows that the list is replaced,
  // not extended.
  EXPECT_EQ(test::ScanLine(tiny, "spam print"),
            (std::vector<Tok>{{"Key", "spam"}, {"Space", " "}, {"Identifier", "print"}}));
  // Construction accepts the duplicate; the exception comes from the first lookup.
  TinyPython twice({{"spam", PythonTokenKind::Key}, {"spam", PythonTokenKind::NonKeyword}});
  EXPECT_THROW((void)twice.WordKind("spam"), HighlightError);
}

}  // namespace
}  // namespace ostrel
