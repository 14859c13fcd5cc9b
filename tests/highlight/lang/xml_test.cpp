/*
 * Checks XmlHighlighter on single lines and on texts whose constructs run over several lines. The
 * line table compares tokens, including the empty ones the scanner produces. The tests with
 * Scanned give the highlighter a whole text, then look at the range state and fold level left
 * after each line, because both carry over into the next one. Closing tags, `/>` and the ends of
 * comments and other sections must bring the level down by the right amount. The rest covers the
 * sample text, attributes and fold settings.
 */
#include "highlight/lang/xml.h"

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

TEST(XmlHighlighter, ScansLinesIntoTheirTokens) {
  // Some expected tokens are empty and must stay in the lists: an empty Attribute comes before the
  // `/` of `<br/>`, and an empty NsAposValue sits between `&lt;` and the closing apostrophe. The
  // equal sign and the opening quote form one token, while the closing quote is a Symbol.
  // Attributes named `xmlns:x` use the Ns kinds throughout their value.
  const LineCase cases[] = {
      {"<a href=\"x&amp;y\">t</a>",
       {{"Symbol", "<"},
        {"Element", "a"},
        {"Space", " "},
        {"Attribute", "href"},
        {"Equal", "=\""},
        {"QuoteValue", "x"},
        {"QuoteEntity", "&amp;"},
        {"QuoteValue", "y"},
        {"Symbol", "\""},
        {"Symbol", ">"},
        {"Text", "t"},
        {"Symbol", "</"},
        {"Element", "a"},
        {"Symbol", ">"}}},
      {"<br/>", {{"Symbol", "<"}, {"Element", "br"}, {"Attribute", ""}, {"Symbol", "/"}, {"Symbol", ">"}}},
      {"<x:r xmlns:x='u&lt;'>",
       {{"Symbol", "<"},
        {"Element", "x:r"},
        {"Space", " "},
        {"NsAttribute", "xmlns:x"},
        {"NsEqual", "='"},
        {"NsAposValue", "u"},
        {"NsAposEntity", "&lt;"},
        {"NsAposValue", ""},
        {"Symbol", "'"},
        {"Symbol", ">"}}},
      {"<a b='v'/>",
       {{"Symbol", "<"},
        {"Element", "a"},
        {"Space", " "},
        {"Attribute", "b"},
        {"Equal", "='"},
        {"AposValue", "v"},
        {"Symbol", "'"},
        {"Attribute", ""},
        {"Symbol", "/"},
        {"Symbol", ">"}}},
      // Text stops at `&`; an entity at the token start leaves an empty text token before it.
      {"a &lt; b &x", {{"Text", "a "}, {"Entity", "&lt;"}, {"Text", " b "}, {"Entity", "&x"}}},
      {"&gt;>", {{"Text", ""}, {"Entity", "&gt;"}, {"Text", ">"}}},
      {"<?xml version=\"1.0\"?>", {{"PI", "<?"}, {"PI", "xml version=\"1.0\"?>"}}},
      {"<![CDATA[ <a> ]]>x", {{"CData", "<![CDATA["}, {"CData", " <a> ]]>"}, {"Text", "x"}}},
      {"<!-- c -->", {{"Symbol", "<!--"}, {"Comment", " c "}, {"Symbol", "-->"}}},
      {"<!ELEMENT e>", {{"Symbol", "<!"}, {"Element", "ELEMENT"}, {"Space", " "}, {"Attribute", "e"}, {"Symbol", ">"}}},
      {"<!DOCTYPE r [ <!ENTITY e 'v'> ] >",
       {{"DocType", "<!DOCTYPE"}, {"DocType", " r [ <!ENTITY e 'v'> ]"}, {"DocType", " >"}}},
      {"\t\t x\r", {{"Space", "\t"}, {"Space", "\t "}, {"Text", "x"}, {"Space", "\r"}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Some lines, such as the one ending in `&x`, stop in the middle of a construct; a new
    // highlighter keeps that from touching the next case.
    XmlHighlighter hl;
    EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens);
  }
}

TEST(XmlHighlighter, ConstructsCarryOverLinesAndFold) {
  XmlHighlighter hl;
  Scanned s(hl,
            {"<!DOCTYPE root [", "  <!ENTITY e 'v'>", "]>", "<!-- one", "two -->", "<root a=\"x", "y\">", "<?pi", "?>",
             "<![CDATA[", "]]>", "<Item>", "</ITEM></Root>"},
            Then::AnEmptyLine);
  EXPECT_EQ(s.StateAfter(0), XmlRangeState::DocTypeSubset);
  EXPECT_EQ(s.StateAfter(1), XmlRangeState::DocTypeSubset);
  EXPECT_EQ(s.StateAfter(2), XmlRangeState::Text);
  EXPECT_EQ(s.StateAfter(3), XmlRangeState::Comment);
  EXPECT_EQ(s.StateAfter(5), XmlRangeState::QuoteValue);
  EXPECT_EQ(s.StateAfter(7), XmlRangeState::PI);
  EXPECT_EQ(s.StateAfter(9), XmlRangeState::CData);
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{1, 1, 0, 1, 0, 1, 1, 2, 1, 2, 1, 2, 0}));
  hl.StartAtLine(4);
  EXPECT_EQ(hl.TokenKindName(hl.TokenKind()), "Comment");
  hl.NextToken();
  EXPECT_EQ(hl.TokenText(), "-->");
  EXPECT_EQ(hl.TokenKindName(hl.TokenKind()), "Symbol");
}

TEST(XmlHighlighter, ClosingTagsCloseElementsOfEarlierLines) {
  XmlHighlighter hl;
  Scanned s(hl, {"<ul>", "<li>", "</li></ul>", "<a><!-- c", "--></a>", "<b><!-- x -->", "</b>", "</none>"},
            Then::AnEmptyLine);
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{1, 2, 0, 2, 0, 1, 0, 0}));
  EXPECT_EQ(hl.LineInfo(2).CloseCounts, (std::vector<std::int16_t>{1, 1}));
  EXPECT_EQ(hl.LineInfo(7).CloseCounts, (std::vector<std::int16_t>{0}));
  // An empty result means agreement, so a failure prints the returned description of the mismatch.
  EXPECT_EQ(test::CheckStateScanAgreesWithWalk(
                hl, {"<ul>", "<li>", "</li></ul>", "<a><!-- c", "--></a>", "<b><!-- x -->", "</b>", "</none>"}),
            "");
}

TEST(XmlHighlighter, SelfClosingTagsCloseOnlyElements) {
  XmlHighlighter hl;
  // `/>` closes the element of its tag, also when the tag began on an earlier line.
  Scanned s(hl, {"<a", " b='1'/>", "<c>", "<d/>", "<?p/>", "?>/>"}, Then::AnEmptyLine);
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{1, 0, 1, 1, 2, 1}));
}

TEST(XmlHighlighter, SampleTextScansBackToText) {
  XmlHighlighter hl;
  std::vector<std::string> lines;
  const std::string sample = hl.SampleText();
  size_t pos = 0;
  // The condition stores the position of the next line break in `end`, and the step skips its two
  // bytes. The last line has no break after it and is added behind the loop.
  for (size_t end; (end = sample.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
    lines.push_back(sample.substr(pos, end - pos));
  }
  lines.push_back(sample.substr(pos));
  ASSERT_EQ(lines.size(), 7u);
  Scanned s(hl, lines, Then::AnEmptyLine);
  EXPECT_EQ(s.EndLevels(), (std::vector<int>{0, 1, 0, 0, 1, 1, 0}));
  EXPECT_EQ(s.StateAfter(6), XmlRangeState::Text);
}

TEST(XmlHighlighter, AttributesAndSettings) {
  XmlHighlighter hl;
  EXPECT_EQ(hl.LanguageTitle(), "XML document");
  EXPECT_EQ(hl.DefaultFilter(), "XML Document (*.xml,*.xsd,*.xsl,*.xslt,*.dtd)|*.xml;*.xsd;*.xsl;*.xslt;*.dtd");
  EXPECT_FALSE(hl.WantBracesParsed());
  EXPECT_EQ(hl.AttributeCount(), 13);
  EXPECT_EQ(hl.StandardAttribute(RoleKeyword), hl.ElementAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleIdentifier), hl.AttributeAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleSymbol), hl.SymbolAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleString), nullptr);
  EXPECT_EQ(hl.CommentAttri()->Background(), clSilver);
  EXPECT_EQ(hl.ElementAttri()->Foreground(), clMaroon);
  const CharSet word = hl.WordCharacters();
  EXPECT_TRUE(word.test('-') && word.test('.') && word.test('_') && word.test(200));
  EXPECT_FALSE(word.test(':'));
  EXPECT_EQ(hl.RootFoldBlock()->BlockType(), XmlHighlighter::kRootBlock);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(hl.FoldConfigAt(i)->Enabled());
    // Only the first of the five fold settings has the markup mode; the comparison with `i == 0`
    // also requires the other four to lack it.
    EXPECT_EQ(hl.FoldConfigAt(i)->Modes().Has(fmMarkup), i == 0);
  }
  auto window = CreateWindowXml();
  auto* xml = dynamic_cast<XmlHighlighter*>(window.get());
  // The cast gives null for another type, and stopping here keeps the lines below from using a
  // null pointer.
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->CDATAAttri()->Foreground(), clPurple);
  // The window takes away the silver background that a directly made highlighter gives comments.
  EXPECT_EQ(xml->CommentAttri()->Background(), clNone);
  EXPECT_EQ(xml->CommentAttri()->Style(), (FontStyles{fsItalic}));
}

}  // namespace
}  // namespace ostrel
