/*
 * Checks the highlighter for form files: its tokens, its brace comments and the folding of
 * objects, lists and items. Token tests compare pairs of kind and text, while fold tests scan the
 * shared kForm text and then query levels, last lines and nodes. The same form is scanned a second
 * time with object folding switched off, which shows that nesting and fold levels are counted
 * separately. The remaining tests fix the attributes, the file filter and the window's colours.
 */
#include "highlight/lang/lfm.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"
#include "highlight/text_formats.h"

namespace ostrel {
namespace {

using test::Scanned;
using test::Tok;

// Joined in order, the token texts give the line back, which is a quick check for a new case.
struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

TEST(LfmHighlighter, ScansLinesIntoTheirTokens) {
  // Before the point an exponent letter is taken without a look at what follows, so 1end gives the
  // number 1e and then nd. After the point it is not taken, so 3.5e2 splits into 3.5 and e2.
  // Symbols come one character at a time, whereas characters the scanner does not know run
  // together into one Unknown token. A } outside a comment is an identifier.
  const LineCase cases[] = {
      // Keywords ignore letter case and must be whole words; item is shown as an identifier.
      {"Object OBJECT objects object1 item Item itemx",
       {{"Key", "Object"},
        {"Space", " "},
        {"Key", "OBJECT"},
        {"Space", " "},
        {"Identifier", "objects"},
        {"Space", " "},
        {"Identifier", "object1"},
        {"Space", " "},
        {"Identifier", "item"},
        {"Space", " "},
        {"Identifier", "Item"},
        {"Space", " "},
        {"Identifier", "itemx"}}},
      {"inherited INLINE End en endx",
       {{"Key", "inherited"},
        {"Space", " "},
        {"Key", "INLINE"},
        {"Space", " "},
        {"Key", "End"},
        {"Space", " "},
        {"Identifier", "en"},
        {"Space", " "},
        {"Identifier", "endx"}}},
      {"Form1: TForm1", {{"Identifier", "Form1"}, {"Symbol", ":"}, {"Space", " "}, {"Identifier", "TForm1"}}},
      {"1.5 1..2",
       {{"Number", "1.5"}, {"Space", " "}, {"Number", "1"}, {"Symbol", "."}, {"Symbol", "."}, {"Number", "2"}}},
      // Exponent letters belong to the digits before the point only.
      {"1E5 2e3.5 3.5e2 4.",
       {{"Number", "1E5"},
        {"Space", " "},
        {"Number", "2e3.5"},
        {"Space", " "},
        {"Number", "3.5"},
        {"Identifier", "e2"},
        {"Space", " "},
        {"Number", "4."}}},
      {"1end", {{"Number", "1e"}, {"Identifier", "nd"}}},
      {"$00FFcc80 $ $1G",
       {{"Number", "$00FFcc80"},
        {"Space", " "},
        {"Number", "$"},
        {"Space", " "},
        {"Number", "$1"},
        {"Identifier", "G"}}},
      {"#13#10'x'#", {{"String", "#13"}, {"String", "#10"}, {"String", "'x'"}, {"String", "#"}}},
      {"'It''s' '' '''' 'open",
       {{"String", "'It''s'"},
        {"Space", " "},
        {"String", "''"},
        {"Space", " "},
        {"String", "''''"},
        {"Space", " "},
        {"String", "'open"}}},
      {"'''", {{"String", "'''"}}},
      {"(),./:=[]<>",
       {{"Symbol", "("},
        {"Symbol", ")"},
        {"Symbol", ","},
        {"Symbol", "."},
        {"Symbol", "/"},
        {"Symbol", ":"},
        {"Symbol", "="},
        {"Symbol", "["},
        {"Symbol", "]"},
        {"Symbol", "<"},
        {"Symbol", ">"}}},
      {"-7 a+b",
       {{"Unknown", "-"}, {"Number", "7"}, {"Space", " "}, {"Identifier", "a"}, {"Unknown", "+"}, {"Identifier", "b"}}},
      {"!\"%&*+;?@\\^`|~\x7F\xC3\xA9", {{"Unknown", "!\"%&*+;?@\\^`|~\x7F\xC3\xA9"}}},
      {"x\xC3\xA9y", {{"Identifier", "x"}, {"Unknown", "\xC3\xA9"}, {"Identifier", "y"}}},
      {"{ c } x } y",
       {{"Comment", "{ c }"},
        {"Space", " "},
        {"Identifier", "x"},
        {"Space", " "},
        {"Identifier", "}"},
        {"Space", " "},
        {"Identifier", "y"}}},
      {"\t \x01\x1Fx", {{"Space", "\t \x01\x1F"}, {"Identifier", "x"}}},
      {"", {}},
  };
  for (const LineCase& c : cases) {
    LfmHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "line: " << c.line;
  }
}

TEST(LfmHighlighter, BraceCommentsCarryOverLines) {
  LfmHighlighter hl;
  const auto tokens = test::ScanText(hl, {"a { open", "", "still", "} rest", "{ again", "x } y"});
  EXPECT_EQ(tokens[0], (std::vector<Tok>{{"Identifier", "a"}, {"Space", " "}, {"Comment", "{ open"}}));
  EXPECT_EQ(tokens[1], (std::vector<Tok>{}));
  EXPECT_EQ(tokens[2], (std::vector<Tok>{{"Comment", "still"}}));
  // A closing brace in the first column ends the comment; the rest is scanned normally.
  EXPECT_EQ(tokens[3], (std::vector<Tok>{{"Comment", "}"}, {"Space", " "}, {"Identifier", "rest"}}));
  EXPECT_EQ(tokens[5], (std::vector<Tok>{{"Comment", "x }"}, {"Space", " "}, {"Identifier", "y"}}));
}

TEST(LfmHighlighter, NulByteEndsTheScannerViewOfStringsAndComments) {
  LfmHighlighter hl;
  // Without the explicit length the literal would be cut at the NUL, and the quote behind it would
  // not reach the scanner.
  EXPECT_EQ(test::ScanLine(hl, std::string("'a\0'", 4)),
            (std::vector<Tok>{{"String", "'a"}, {"-", std::string("\0'", 2)}}));
  EXPECT_EQ(test::ScanLine(hl, std::string("{ a\0}", 5)),
            (std::vector<Tok>{{"Comment", "{ a"}, {"-", std::string("\0}", 2)}}));
}

// The fold tests refer to this text by line and column, so moving a line means working out both
// level tables again. It puts end where it must close nothing: in a string, in a comment, directly
// inside a list and where no block is open.
const std::vector<std::string> kForm = {"object Form1: TForm1",           // 0  object
                                        "  object Grid: TGrid",           // 1  object
                                        "    Columns = <",                // 2  list
                                        "      item",                     // 3  item
                                        "        Title = 'end' { end }",  // 4  neither string nor comment closes
                                        "      end",                      // 5  closes the item
                                        "      item end>",                // 6  item opened and closed, then the list
                                        "    Widths = (1 2)",             // 7
                                        "  end",                          // 8  closes Grid
                                        "  Items = < end >",  // 9  end in a list closes nothing; > closes the list
                                        "end",                // 10 closes Form1
                                        "end >",              // 11 nothing open: nothing happens
                                        ""};

TEST(LfmHighlighter, ObjectListAndItemBlocksFold) {
  LfmHighlighter hl;
  Scanned s(hl, kForm);
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{1, 2, 3, 4, 4, 3, 2, 2, 1, 1, 0, 0, 0}));
  EXPECT_EQ(hl.FoldMinLevel(6), 2);
  EXPECT_EQ(hl.FoldMinLevel(9), 1);
  EXPECT_EQ(hl.FoldLastLine(2, 0), 6);   // the list folds from < to >
  EXPECT_EQ(hl.FoldLastLine(0, 0), 10);  // the form from object to end

  const auto nodes = hl.FoldNodeList(6);
  ASSERT_EQ(nodes->Count(), 3);
  EXPECT_EQ(nodes->Item(0).BlockType, LfmHighlighter::kItemBlock);
  EXPECT_EQ(nodes->Item(1).BlockType, LfmHighlighter::kItemBlock);
  EXPECT_TRUE(nodes->Item(1).Actions.Has(FaPairCloser));
  const FoldNodeInfo close = nodes->Item(2);
  EXPECT_EQ(close.BlockType, LfmHighlighter::kListBlock);
  EXPECT_EQ(close.StartColumn, 14);
  EXPECT_EQ(close.Actions, (FoldActions{FaClose, FaClosesFold, FaFold, FaMarkup, FaMultiLine}));

  const auto open = hl.FoldNodeList(0);
  ASSERT_EQ(open->Count(), 1);
  EXPECT_EQ(open->Item(0).Actions, (FoldActions{FaOpen, FaOpensFold, FaFold, FaFoldable, FaMarkup, FaMultiLine}));
  EXPECT_EQ(hl.FoldNodeList(11)->Count(), 0);
}

TEST(LfmHighlighter, ADisabledKindStillNestsButRaisesNoLevel) {
  LfmHighlighter hl;
  CustomFoldConfig off;
  // The configuration is copied, changed and put back as a whole, which leaves its other values
  // alone. This is done before the text is scanned, so the levels below come from the new setting.
  off.Assign(*hl.FoldConfigAt(static_cast<int>(LfmHighlighter::kObjectBlock)));
  off.SetEnabled(false);
  hl.SetFoldConfigAt(static_cast<int>(LfmHighlighter::kObjectBlock), off);
  Scanned s(hl, kForm);
  // Only the list and the items fold; every end still closes its own object.
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{0, 0, 1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0}));
  const auto nodes = hl.FoldNodeList(1);
  ASSERT_EQ(nodes->Count(), 1);
  // A disabled object still gets its nodes, with kDisabledOffset added to the block type on the
  // opening line and on the closing line alike.
  EXPECT_EQ(nodes->Item(0).BlockType, LfmHighlighter::kObjectBlock + LfmHighlighter::kDisabledOffset);
  EXPECT_EQ(hl.FoldNodeList(8)->Item(0).BlockType, LfmHighlighter::kObjectBlock + LfmHighlighter::kDisabledOffset);
  EXPECT_EQ(hl.FoldNodeList(10)->Count(), 1);
}

TEST(LfmHighlighter, AttributesAndSettings) {
  LfmHighlighter hl;
  EXPECT_EQ(FormatAttributes(hl),
            "Comment\t1FFFFFFF\t1FFFFFFF\ti\n"
            "Identifier\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Key\t1FFFFFFF\t1FFFFFFF\tb\n"
            "Number\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Space\t1FFFFFFF\t1FFFFFFF\t-\n"
            "String\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Symbol\t1FFFFFFF\t1FFFFFFF\t-\n");
  EXPECT_EQ(hl.LanguageTitle(), "Form definition");
  EXPECT_EQ(hl.DefaultFilter(), "Form Files (*.lfm)|*.lfm");
  EXPECT_FALSE(hl.IsDefaultFilterStored());
  EXPECT_EQ(hl.StandardAttribute(RoleSymbol), hl.SymbolAttribute());
  EXPECT_EQ(hl.StandardAttribute(RoleNumber), hl.NumberAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleDirective), nullptr);
  EXPECT_TRUE(hl.WordCharacters().test(0xFF));
  EXPECT_FALSE(hl.WordCharacters().test('.'));
  EXPECT_EQ(hl.RootFoldBlock()->BlockType(), LfmHighlighter::kRootBlock);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(hl.FoldConfigAt(i), nullptr);
    EXPECT_TRUE(hl.FoldConfigAt(i)->Enabled());
    // The configuration at index 3 differs from the three before it: it neither uses markup nor
    // allows it.
    EXPECT_EQ(hl.FoldConfigAt(i)->Modes().Has(fmMarkup), i < 3);
    EXPECT_EQ(hl.FoldConfigAt(i)->AllowedModes().Has(fmMarkup), i < 3);
  }
  EXPECT_EQ(hl.FoldConfigAt(4), nullptr);

  // The sample opens one object block and closes it on its last line.
  Scanned s(hl, TextLines::SplitLines(hl.SampleText()));
  ASSERT_EQ(s.text.LineCount(), 6);
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{0, 1, 1, 1, 1, 0}));
  EXPECT_EQ(hl.FoldLastLine(1, 0), 5);
  hl.StartAtLine(0);
  EXPECT_EQ(hl.TokenKind(), static_cast<int>(LfmTokenKind::Comment));
}

TEST(LfmHighlighter, WindowSettings) {
  auto hl = CreateWindowLfm();
  // Symbol keeps its row from the plain table; the other six get a colour.
  EXPECT_EQ(FormatAttributes(*hl),
            "Comment\t00808080\t1FFFFFFF\ti\n"
            "Identifier\t00008000\t1FFFFFFF\t-\n"
            "Key\t00800000\t1FFFFFFF\tb\n"
            "Number\t00FF0000\t1FFFFFFF\t-\n"
            "Space\t00C0C0C0\t1FFFFFFF\t-\n"
            "String\t00800080\t1FFFFFFF\t-\n"
            "Symbol\t1FFFFFFF\t1FFFFFFF\t-\n");
  EXPECT_FALSE(hl->IsDefaultFilterStored());
  // A filter counts as stored once it differs from the built-in text, which the window's factory
  // leaves in place.
  hl->SetDefaultFilter("Form files (*.lfm,*.dfm)|*.lfm;*.dfm");
  EXPECT_TRUE(hl->IsDefaultFilterStored());
}

}  // namespace
}  // namespace ostrel
