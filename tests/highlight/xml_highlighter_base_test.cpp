#include "highlight/xml_highlighter_base.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"

namespace ostrel {
namespace {

using test::Scanned;
using test::Then;

// A markup language cut down to the element operations: words "+name" open an element, "-name"
// close one, "/" closes the innermost block, "{" opens an unnamed block (like a comment) and "}"
// ends it the way HTML ends comments, through the element close with an empty name.
class MiniMarkup : public CustomXmlHighlighter {
 public:
  MiniMarkup() {
    InitFoldHighlighter();
    attr_ = AddAttribute(&str_attrtext, str_attrtext.text);
  }
  [[nodiscard]] int FoldConfigCount() const override { return 5; }
  [[nodiscard]] int FoldConfigInternalCount() const override { return 6; }
  [[nodiscard]] HighlighterAttributes* StandardAttribute(AttributeRole) const override { return attr_; }
  void StartLine(std::string_view text, int line) override {
    CustomXmlHighlighter::StartLine(text, line);
    NextToken();
  }
  void NextToken() override {
    TokenPos = Run;
    if (Line[Run] == 0) {
      atEnd_ = true;
      return;
    }
    atEnd_ = false;
    if (Line[Run] == ' ') {
      ++Run;
      return;
    }
    while (Line[Run] != 0 && Line[Run] != ' ') ++Run;
    const std::string_view word(Line + TokenPos, static_cast<size_t>(Run - TokenPos));
    if (word[0] == '+') {
      OpenXmlElementBlock(0, word.substr(1));
    } else if (word[0] == '-') {
      CloseXmlElementBlock(word.substr(1));
    } else if (word == "/") {
      CloseXmlElementBlock({});
    } else if (word == "{") {
      OpenXmlBlock(1);
    } else if (word == "}" && TopFoldBlockType(0) == 1) {
      CloseXmlElementBlock({});
    }
  }
  [[nodiscard]] bool AtLineEnd() const override { return atEnd_; }
  [[nodiscard]] int TokenKind() const override { return 0; }
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override { return attr_; }

 protected:
  std::unique_ptr<CustomFoldConfig> SetUpFoldConfig(int i) override {
    auto c = CustomXmlHighlighter::SetUpFoldConfig(i);
    c->SetEnabled(true);
    return c;
  }
  std::unique_ptr<CustomCodeFoldBlock> CreateRootFoldBlock() override {
    auto root = CustomXmlHighlighter::CreateRootFoldBlock();
    root->SetBlockType(5);
    return root;
  }

 private:
  HighlighterAttributes* attr_;
  bool atEnd_ = false;
};

using Names = std::vector<std::string>;
using Counts = std::vector<std::int16_t>;

TEST(XmlHighlighterBase, RecordsStillOpenNamesAndCloseCounts) {
  MiniMarkup hl;
  Scanned s(hl, {"+a +b -b", "+a -a +b", "+Item -item / -x"}, Then::AnEmptyLine);
  EXPECT_EQ(hl.LineInfo(0).OpenedNames, (Names{"a"}));
  EXPECT_EQ(hl.LineInfo(0).CloseCounts, (Counts{1}));
  EXPECT_EQ(hl.LineInfo(1).OpenedNames, (Names{"b"}));
  EXPECT_EQ(hl.LineInfo(1).CloseCounts, (Counts{1}));
  // Names are kept in lower case; "/" closes the innermost block (b of line 1); x is not open.
  EXPECT_EQ(hl.LineInfo(2).OpenedNames, (Names{}));
  EXPECT_EQ(hl.LineInfo(2).CloseCounts, (Counts{1, 1, 0}));
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(hl.LineInfo(99).OpenedNames, (Names{}));
}

TEST(XmlHighlighterBase, ClosingTagsReachElementsOfEarlierLines) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<int> levels;
    Counts lastCounts;
  };
  const Case cases[] = {
      // A closing tag for an element opened two lines up closes the one in between too.
      {{"+a", "+b", "-A"}, {1, 2, 0}, {2}},
      {{"+a", "+b", "-c"}, {1, 2, 2}, {0}},
      // Each of several closing tags on one line closes its own element of an earlier line.
      {{"+ul", "+li", "-li -ul"}, {1, 2, 0}, {1, 1}},
      // The line's own open names are skipped before earlier lines are searched.
      {{"+a", "+b +c -a"}, {1, 0}, {3}},
      // A line that ended inside an unnamed block: its names are matched from the bottom.
      {{"+a {", "} -a"}, {2, 0}, {1, 1}},
      {{"+x", "+a +b {", "} -a"}, {1, 4, 1}, {1, 2}},
      // An unnamed block still open above the element is closed with it.
      {{"+a {", "-a"}, {2, 0}, {2}},
      {{"+a", "+b {", "-a"}, {1, 3, 0}, {3}},
      // The end of an unnamed block keeps the name of the element opened before it.
      {{"+a { }", "-a"}, {1, 0}, {1}},
      {{"+a { } +b { } -a"}, {0}, {1, 1, 2}},
      // "/" on a later line closes the innermost block of an earlier one.
      {{"+a", "/"}, {1, 0}, {1}},
      {{"/ -a"}, {0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    MiniMarkup hl;
    Scanned s(hl, c.lines, Then::AnEmptyLine);
    EXPECT_EQ(s.EndLevels(), c.levels);
    EXPECT_EQ(hl.LineInfo(static_cast<int>(c.lines.size()) - 1).CloseCounts, c.lastCounts);
  }
}

TEST(XmlHighlighterBase, APaintingPassReproducesTheStoredFolds) {
  MiniMarkup hl;
  const std::vector<std::string> lines = {"+a +b", "+c -z {", "} -b +d", "-A"};
  EXPECT_EQ(test::CheckStateScanAgreesWithWalk(hl, lines), "");
  Scanned s(hl, lines, Then::AnEmptyLine);
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{2, 4, 2, 0}));
  const auto nodes = hl.FoldNodeList(2);
  // } closes the unnamed block, -b closes c and b, +d opens.
  EXPECT_EQ(nodes->Count({FaClose}), 3);
  EXPECT_EQ(nodes->Count({FaOpen}), 1);
  const auto last = hl.FoldNodeList(3);
  EXPECT_EQ(last->Count({FaClose}), 2);
}

TEST(XmlHighlighterBase, RenamingAnOpenerReachesItsCloserFarBelow) {
  MiniMarkup hl;
  std::vector<std::string> lines = {"+a"};
  for (int i = 0; i < 50; ++i) lines.emplace_back("text");
  lines.emplace_back("-a");
  Scanned s(hl, lines, Then::AnEmptyLine);
  EXPECT_EQ(hl.FoldEndLevel(51), 0);
  s.text.ChangeLine(0, "+b");
  hl.ScanInvalidLines();
  EXPECT_EQ(hl.FoldEndLevel(51), 1);
  EXPECT_EQ(hl.LineInfo(51).CloseCounts, (Counts{0}));
  s.text.ChangeLine(0, "+A");
  hl.ScanInvalidLines();
  EXPECT_EQ(hl.FoldEndLevel(51), 0);
}

TEST(XmlHighlighterBase, LineInfoFollowsInsertedAndDeletedLines) {
  MiniMarkup hl;
  Scanned s(hl, {"+a", "+b", "-b", "-a"}, Then::AnEmptyLine);
  s.text.InsertLines(1, {"+x", "+y"});
  EXPECT_EQ(hl.LineInfo(0).OpenedNames, (Names{"a"}));
  EXPECT_EQ(hl.LineInfo(1).OpenedNames, (Names{}));
  EXPECT_EQ(hl.LineInfo(3).OpenedNames, (Names{"b"}));
  hl.ScanInvalidLines();
  EXPECT_EQ(hl.LineInfo(2).OpenedNames, (Names{"y"}));
  EXPECT_EQ(hl.LineInfo(4).CloseCounts, (Counts{1}));
  // -a closes y and x as well.
  EXPECT_EQ(hl.LineInfo(5).CloseCounts, (Counts{3}));
  s.text.DeleteLines(0, 3);
  EXPECT_EQ(hl.LineInfo(0).OpenedNames, (Names{"b"}));
  hl.ScanInvalidLines();
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(hl.LineInfo(2).CloseCounts, (Counts{0}));
}

TEST(XmlHighlighterBase, ALongerListIsStoredEvenWhenItsTailLooksLikeFiller) {
  // Empty names match the entries a growing list is padded with.
  MiniMarkup hl;
  Scanned s(hl, {"+a"}, Then::AnEmptyLine);
  s.text.ChangeLine(0, "+a + + + + + + + + + + +");
  hl.ScanInvalidLines();
  EXPECT_EQ(hl.LineInfo(0).OpenedNames.size(), 12u);
  EXPECT_EQ(hl.FoldEndLevel(0), 12);
}

}  // namespace
}  // namespace ostrel
