/*
 * Checks the HTML scanner on two levels: the tokens of single lines, and the fold levels and range
 * states that whole texts leave behind. Fold tests scan a list of lines and compare the number of
 * blocks still open after each one, so a tag that wrongly opens or closes shifts the levels from
 * that line on. Further tests cover the HTML and XHTML modes, tags and comments split over lines,
 * and the default and window settings.
 */
#include "highlight/lang/html.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"

namespace ostrel {
namespace {

using test::Scanned;
using test::Then;
using test::Tok;

struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

TEST(HtmlHighlighter, ScansLinesIntoTheirTokens) {
  // An end tag keeps its slash in the name and is looked up in that form, so `/br` is UndefKey
  // although `br` is Key. The `;` belongs to `&amp;` but becomes text after `&divide`. Scanning
  // starts in text, so a line opening with an entity yields an empty Text token first. Quoted text
  // is Value after `=`, String elsewhere in a tag and plain Text outside tags; without a closing
  // quote it runs to the line end.
  const LineCase cases[] = {
      // Tag names ignore letter case; unknown names are UndefKey, very long ones Identifier.
      {"<table><TABLE><tabel><zzzzzzzzzzz>",
       {{"Symbol", "<"},
        {"Key", "table"},
        {"Symbol", ">"},
        {"Symbol", "<"},
        {"Key", "TABLE"},
        {"Symbol", ">"},
        {"Symbol", "<"},
        {"UndefKey", "tabel"},
        {"Symbol", ">"},
        {"Symbol", "<"},
        {"Identifier", "zzzzzzzzzzz"},
        {"Symbol", ">"}}},
      {"<H1></h1></br><!DOCTYPE>",
       {{"Symbol", "<"},
        {"Key", "H1"},
        {"Symbol", ">"},
        {"Symbol", "<"},
        {"Key", "/h1"},
        {"Symbol", ">"},
        {"Symbol", "<"},
        {"UndefKey", "/br"},
        {"Symbol", ">"},
        {"DocType", "<!"},
        {"DocType", "DOCTYPE>"}}},
      // `/` belongs to a tag name only as its first character.
      {"<br/><p/>",
       {{"Symbol", "<"},
        {"Key", "br"},
        {"Identifier", "/"},
        {"Symbol", ">"},
        {"Symbol", "<"},
        {"Key", "p"},
        {"Identifier", "/"},
        {"Symbol", ">"}}},
      {"a&amp;b &divide; & x &AMP;",
       {{"Text", "a"},
        {"Entity", "&amp;"},
        {"Text", "b "},
        {"Entity", "&divide"},
        {"Text", "; & x "},
        {"Entity", "&AMP;"}}},
      {"&lt;", {{"Text", ""}, {"Entity", "&lt;"}}},
      {"<a href=\"x y\" id=z w>",
       {{"Symbol", "<"},
        {"Key", "a"},
        {"Space", " "},
        {"Identifier", "href"},
        {"Symbol", "="},
        {"Value", "\"x y\""},
        {"Space", " "},
        {"Identifier", "id"},
        {"Symbol", "="},
        {"Value", "z"},
        {"Space", " "},
        {"Identifier", "w"},
        {"Symbol", ">"}}},
      {"x \"q\" <b \"open",
       {{"Text", "x \"q\" "}, {"Symbol", "<"}, {"Key", "b"}, {"Space", " "}, {"String", "\"open"}}},
      // A `&` inside a tag hands over to the text rule without taking a character.
      {"<a &amp;>",
       {{"Symbol", "<"}, {"Key", "a"}, {"Space", " "}, {"Text", ""}, {"Text", ""}, {"Entity", "&amp;"}, {"Text", ">"}}},
      {"<!doctype html>", {{"DocType", "<!"}, {"DocType", "doctype html>"}}},
      {"<!-- c --> <% x %> <![CDATA[ y ]]>",
       {{"Comment", "<!--"},
        {"Comment", " c -->"},
        {"Text", " "},
        {"Asp", "<%"},
        {"Asp", " x %>"},
        {"Text", " "},
        {"CData", "<!"},
        {"CData", "[CDATA[ y ]]>"}}},
  };
  for (const LineCase& c : cases) {
    // Adds the scanned line to a failure message, which would otherwise not tell the cases apart.
    SCOPED_TRACE(c.line);
    HtmlHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens);
  }
}

TEST(HtmlHighlighter, VoidElementsFoldOnlyInXhtml) {
  const std::vector<std::string> lines = {"<div><br><img src=x/><p/>", "<BR/>", "</DIV>"};
  {
    HtmlHighlighter hl;
    Scanned s(hl, lines, Then::AnEmptyLine);
    // Only div stays open after the first two lines: br and img open nothing in this mode, and
    // `<p/>` leaves no level behind.
    EXPECT_EQ(s.EndLevels(), (std::vector<int>{1, 1, 0}));
  }
  {
    HtmlHighlighter hl;
    hl.SetMode(shmXHtml);
    Scanned s(hl, lines, Then::AnEmptyLine);
    // br stays open; img and p close with their `/>`, BR too; </DIV> closes br and div.
    EXPECT_EQ(s.EndLevels(), (std::vector<int>{2, 2, 0}));
    // The single end tag closes two levels at once and is stored as one entry of 2, not as two
    // entries of 1.
    EXPECT_EQ(hl.LineInfo(2).CloseCounts, (std::vector<std::int16_t>{2}));
  }
}

TEST(HtmlHighlighter, ModeChangeAsksForAFullRescan) {
  HtmlHighlighter hl;
  int notified = 0;
  bool rescan = false;
  hl.AddChangeHandler([&](CustomHighlighter* sender) {
    ++notified;
    // Read inside the handler, so the test sees the value a listener gets at the moment of the
    // notification.
    rescan = sender->RescanOnChange();
  });
  // The highlighter is in this mode from the start, so setting it again must not notify anyone.
  hl.SetMode(shmHtml);
  EXPECT_EQ(notified, 0);
  hl.SetMode(shmXHtml);
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(rescan);
  EXPECT_EQ(hl.Mode(), shmXHtml);
}

TEST(HtmlHighlighter, TheVoidFlagOfATagSpanningLinesIsKept) {
  HtmlHighlighter hl;
  const std::vector<std::string> lines = {"<p>", "<br", "/>", "</p>"};
  EXPECT_EQ(test::CheckStateScanAgreesWithWalk(hl, lines), "");
  Scanned s(hl, lines, Then::AnEmptyLine);
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{1, 1, 1, 0}));
  hl.StartAtLine(2);
  EXPECT_TRUE(hl.VoidFlag());
}

TEST(HtmlHighlighter, BlocksSpanLinesAndEndMarkersKeepElementNames) {
  HtmlHighlighter hl;
  // Comment, Asp and CData sections count as fold blocks when they stay open at a line end. Names
  // match without regard to case, so `</A>` closes `<a>`.
  Scanned s(hl,
            {"<ul>", "<li>", "</li></ul>", "<a><!-- c", "still", "--></A>", "<b><% x %>", "</b>", "<%", "%>",
             "<![CDATA[", "]]>", "</nothing>"},
            Then::AnEmptyLine);
  EXPECT_EQ(s.StateAfter(3), HtmlRangeState::Comment);
  EXPECT_EQ(s.StateAfter(4), HtmlRangeState::Comment);
  EXPECT_EQ(s.StateAfter(8), HtmlRangeState::Asp);
  EXPECT_EQ(s.StateAfter(10), HtmlRangeState::CData);
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{1, 2, 0, 2, 2, 0, 1, 0, 1, 0, 1, 0, 0}));
  // A `>` at a line start does not end a comment on the strength of the line before.
  HtmlHighlighter hl2;
  Scanned s2(hl2, {"<!-- a --", ">"}, Then::AnEmptyLine);
  EXPECT_EQ(s2.StateAfter(1), HtmlRangeState::Comment);
}

TEST(HtmlHighlighter, APaintingPassGivesTheScannedTokensAndNodes) {
  const std::vector<std::string> lines = {"<html><body>", "<div class=\"a\"", "id=b><p>x &amp; y",
                                          "</P></div>",   "<!-- c",           "--></body></html>"};
  HtmlHighlighter hl;
  EXPECT_EQ(test::CheckStateScanAgreesWithWalk(hl, lines), "");
  Scanned s(hl, lines, Then::AnEmptyLine);
  const auto nodes = hl.FoldNodeList(3);
  EXPECT_EQ(nodes->Count({FaClose}), 2);
  // Three closings on the last line: the comment, body and html.
  const auto last = hl.FoldNodeList(5);
  EXPECT_EQ(last->Count({FaClose}), 3);
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{2, 3, 4, 2, 3, 0}));
}

TEST(HtmlHighlighter, AttributesAndSettings) {
  HtmlHighlighter hl;
  EXPECT_EQ(hl.LanguageTitle(), "HTML document");
  EXPECT_EQ(hl.DefaultFilter(), "HTML Document (*.htm,*.html)|*.htm;*.html");
  EXPECT_EQ(hl.Mode(), shmHtml);
  EXPECT_EQ(hl.AttributeCount(), 12);
  EXPECT_EQ(hl.KeyAttri()->Foreground(), 0xFF0080u);
  EXPECT_EQ(hl.ValueAttri()->Foreground(), 0xFF8000u);
  EXPECT_EQ(hl.StandardAttribute(RoleKeyword), hl.KeyAttri());
  // Symbol tokens exist, yet this role has no attribute to offer and gives null.
  EXPECT_EQ(hl.StandardAttribute(RoleSymbol), nullptr);
  const CharSet word = hl.WordCharacters();
  EXPECT_TRUE(word.test('a') && word.test('Z') && word.test('0'));
  // Unlike the CSS highlighter, `-` is not a word character here.
  EXPECT_FALSE(word.test('_') || word.test('-'));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(hl.FoldConfigAt(i)->Enabled());
  EXPECT_EQ(hl.RootFoldBlock()->BlockType(), HtmlHighlighter::kRootBlock);
  auto window = CreateWindowHtml();
  auto* html = dynamic_cast<HtmlHighlighter*>(window.get());
  // Stops the test before the pointer is used if the factory made some other type.
  ASSERT_NE(html, nullptr);
  EXPECT_EQ(html->AndAttri()->Foreground(), clTeal);
  EXPECT_EQ(html->ASPAttri()->Background(), clNone);
  // The factory replaces the value colour that a directly built highlighter has.
  EXPECT_EQ(html->ValueAttri()->Foreground(), clPurple);
}

}  // namespace
}  // namespace ostrel
