// The HTML exporter: exact output for the documented cases, options, colours, the clipboard
// header's byte offsets, and a random check that the markup always nests and always shows each
// character in the formatting of its token.
#include "export/html_exporter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <tuple>

#include "highlight/lang/ini.h"
#include "highlight/text_lines.h"
#include "highlight/token_walk.h"
#include "test_highlighter.h"

namespace ostrel {
namespace {

using test::WordHighlighter;

// The two blanks after "font" are part of the exact output. With a font size set, the same element
// reads "<font  size=3 face=...", as the whole-document test shows.
const std::string kFragmentStart = "<pre><code><font  face=\"Courier New\">";
const std::string kFragmentEnd = "</font>\n</code></pre>";

// The window's settings: a fragment without a font size.
std::string Fragment(CustomHighlighter& hl, const std::vector<std::string>& lines,
                     const std::function<void(HtmlExporter&)>& adjust = nullptr) {
  // The window settings come first so that adjust can override them, as the background tests do.
  // An aborted export comes back as "<aborted>", which Body then rejects, so the failure shows up
  // as a readable mismatch in the caller's comparison.
  HtmlExporter exporter;
  ApplyWindowExportSettings(exporter);
  exporter.SetHighlighter(&hl);
  if (adjust) adjust(exporter);
  TextLines text(lines);
  if (exporter.ExportWholeText(&text) == ExportResult::Aborted) return "<aborted>";
  return exporter.Buffer();
}

// Cuts the fixed start and end off a fragment. The length test keeps the two from being matched
// against overlapping bytes, and keeps the subtractions on unsigned sizes from wrapping. Bad input
// is returned inside a "<not a fragment: ...>" text, so a comparison fails with the whole output
// in its message.
std::string Body(const std::string& fragment) {
  if (fragment.rfind(kFragmentStart, 0) != 0 || fragment.size() < kFragmentStart.size() + kFragmentEnd.size() ||
      fragment.compare(fragment.size() - kFragmentEnd.size(), kFragmentEnd.size(), kFragmentEnd) != 0) {
    return "<not a fragment: " + fragment + ">";
  }
  return fragment.substr(kFragmentStart.size(), fragment.size() - kFragmentStart.size() - kFragmentEnd.size());
}

// These cases fix when an element is closed: at the next token with different formatting, or at
// the end of the export. A blank does not force a change, so "A 1" gives "A " in bold navy and
// then a plain 1. A trailing line break lands inside the element still open, as in
// "A\r\n</b></font>".
TEST(HtmlExporter, TokenFormattingExamples) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* body;
  } cases[] = {
      // A navy bold word, a blank and a number in the default colour.
      {"blank keeps the word's formatting", {"A 1"}, "<font color=\"navy\"><b>A </b></font>1\r\n"},
      {"default colour first has no font element", {"1A"}, "1<font color=\"navy\"><b>A\r\n</b></font>"},
      {"reserved characters escaped, quotes and UTF-8 kept",
       {"1<b & \"c\"> ü"},
       "1&lt;<font color=\"navy\"><b>b </b></font>&amp; \"<font color=\"navy\"><b>c</b></font>\"&gt; "
       "<font color=\"navy\"><b>ü\r\n</b></font>"},
      {"empty line is only the break", {"", "1"}, "\r\n1\r\n"},
  };
  for (const Case& c : cases) {
    WordHighlighter hl;
    hl.word->SetForeground(clNavy);
    hl.word->SetStyle({fsBold});
    EXPECT_EQ(Body(Fragment(hl, c.lines)), c.body) << c.name;
  }
}

// Bold is common to both tokens in "ab12", yet it is closed and opened again:
// "<b><i>ab</i></b><b>12". Formatting changes as a whole set, never by the difference between two
// sets.
TEST(HtmlExporter, StyleAndBackgroundChangesCloseAndReopenTheWholeSet) {
  WordHighlighter hl;
  hl.word->SetStyle({fsBold, fsItalic});
  hl.number->SetStyle({fsBold});
  EXPECT_EQ(Body(Fragment(hl, {"ab12"})), "<b><i>ab</i></b><b>12\r\n</b>");
  EXPECT_EQ(Body(Fragment(hl, {"12ab"})), "<b>12</b><b><i>ab\r\n</i></b>");

  WordHighlighter bg;
  bg.word->SetBackground(clYellow);
  bg.word->SetForeground(clRed);
  auto withBackground = [](HtmlExporter& e) { e.SetUseBackground(true); };
  // The background span stands outside the font element. A number with no background of its own
  // gets no span, so the span closes before the 1. Without withBackground the same yellow word is
  // written with its font element alone.
  EXPECT_EQ(Body(Fragment(bg, {"1a1"}, withBackground)),
            "1<span style=\"background-color: yellow\"><font color=\"red\">a</font></span>1\r\n");
  EXPECT_EQ(Body(Fragment(bg, {"a1"}, withBackground)),
            "<span style=\"background-color: yellow\"><font color=\"red\">a</font></span>1\r\n");
  EXPECT_EQ(Body(Fragment(bg, {"1a"}, withBackground)),
            "1<span style=\"background-color: yellow\"><font color=\"red\">a\r\n</font></span>");
  EXPECT_EQ(Body(Fragment(bg, {"1a"})), "1<font color=\"red\">a\r\n</font>");
}

TEST(HtmlExporter, NulByteRestIsPlainEscapedText) {
  // From the NUL on, the rest of the line loses the word's colour although it contains a letter,
  // but "<" is still escaped. Both strings are built with an explicit length (4 and 6 bytes),
  // because the NUL would otherwise end the literal.
  WordHighlighter hl;
  hl.word->SetForeground(clRed);
  EXPECT_EQ(Body(Fragment(hl, {std::string("a\0b<", 4)})),
            "<font color=\"red\">a</font>" + std::string("\0b&lt;", 6) + "\r\n");
}

// Red is in the lowest byte of a Color, so 0x123456 is written in reverse byte order as #563412.
// Names are used only for certain exact values: clOlive comes out as a number, and a system colour
// such as clWindow gives #FFFFFF, not "white".
TEST(HtmlExporter, ColorText) {
  const std::pair<Color, const char*> cases[] = {
      {0, "black"},           {128, "maroon"},       {255, "red"},
      {32768, "green"},       {65280, "lime"},       {65535, "yellow"},
      {8388608, "navy"},      {8388736, "purple"},   {8421376, "teal"},
      {8421504, "gray"},      {12632256, "silver"},  {16711680, "blue"},
      {16711935, "fuchsia"},  {16776960, "aqua"},    {16777215, "white"},
      {clOlive, "#808000"},   {0x123456, "#563412"}, {clSkyBlue, "#A6CAF0"},
      {clNone, "#FFFFFF"},    {clWindow, "#FFFFFF"}, {clWindowText, "#000000"},
      {clBtnFace, "#F0F0F0"},
  };
  HtmlExporter exporter;
  for (const auto& [color, text] : cases) EXPECT_EQ(exporter.HtmlColorText(color), text) << std::hex << color;

  // The resolver's result goes through the same byte reversal: 0x202122 becomes #222120. Passing
  // nullptr afterwards brings back the built-in value for clWindow.
  exporter.SetSystemColorResolver([](Color c) { return c == clWindow ? Color{0x202122} : clWhite; });
  EXPECT_EQ(exporter.HtmlColorText(clWindow), "#222120");
  EXPECT_EQ(exporter.HtmlColorText(clWindowText), "#FFFFFF");  // resolved to white, still not a name
  exporter.SetSystemColorResolver(nullptr);
  EXPECT_EQ(exporter.HtmlColorText(clWindow), "#FFFFFF");
}

// The setters normalise what they are given: a fragment loses the doctype and charset options but
// keeps the clipboard header. Options dropped this way are gone, so turning the fragment off again
// leaves an empty set rather than bringing the doctype back.
TEST(HtmlExporter, OptionsKeepAFragmentFreeOfDocumentParts) {
  HtmlExporter e;
  EXPECT_EQ(e.Options(), (ExportHtmlOptions{heoDoctype, heoCharset}));
  EXPECT_FALSE(e.CreateHTMLFragment());
  EXPECT_EQ(e.HTMLFontSize(), fs03);
  EXPECT_EQ(e.FormatName(), "HTML");
  EXPECT_EQ(e.DefaultFilter(), "HTML Document (*.htm,*.html)|*.htm;*.html");

  e.SetOptions({heoFragmentOnly, heoDoctype});
  EXPECT_EQ(e.Options(), ExportHtmlOptions{heoFragmentOnly});
  EXPECT_TRUE(e.CreateHTMLFragment());
  e.SetCreateHTMLFragment(false);
  EXPECT_EQ(e.Options(), ExportHtmlOptions{});
  e.SetCreateHTMLFragment(true);
  e.SetOptions({heoFragmentOnly, heoCharset, heoWinClipHeader});
  EXPECT_EQ(e.Options(), (ExportHtmlOptions{heoFragmentOnly, heoWinClipHeader}));

  // Output for a file never carries the clipboard header.
  e.SetForFileOutput(true);
  // The header option is removed at the moment file output is switched on, and later calls to
  // SetOptions are filtered as well while it stays on.
  EXPECT_EQ(e.Options(), ExportHtmlOptions{heoFragmentOnly});
  e.SetOptions({heoDoctype, heoWinClipHeader});
  EXPECT_EQ(e.Options(), ExportHtmlOptions{heoDoctype});
  e.SetForFileOutput(false);
  e.SetOptions({heoDoctype, heoWinClipHeader});
  EXPECT_EQ(e.Options(), (ExportHtmlOptions{heoDoctype, heoWinClipHeader}));

  // A new set of options drops the last export.
  WordHighlighter hl;
  e.SetHighlighter(&hl);
  TextLines text({"a"});
  ASSERT_EQ(e.ExportWholeText(&text), ExportResult::Exported);
  // This set equals the current one, so the exported text survives. Only the next call, which
  // really changes the options, empties the buffer.
  e.SetOptions({heoDoctype, heoWinClipHeader});
  EXPECT_FALSE(e.Buffer().empty());
  e.SetOptions({heoDoctype});
  EXPECT_TRUE(e.Buffer().empty());
}

TEST(HtmlExporter, WholeDocumentWithTheDefaults) {
  WordHighlighter hl;
  hl.word->SetForeground(clNavy);
  HtmlExporter e;
  e.SetHighlighter(&hl);
  // An empty title is replaced by "Untitled" at once, so the getter and the title element both
  // show the replacement.
  e.SetTitle("");
  EXPECT_EQ(e.Title(), "Untitled");
  TextLines text({"a<"});
  ASSERT_EQ(e.ExportWholeText(&text), ExportResult::Exported);
  EXPECT_EQ(e.Buffer(),
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\n"
            "\"http://www.w3.org/TR/html4/loose.dtd\">\n"
            "<html>\n<head>\n"
            "<meta name=\"generator\" content=\"Ostrel Html Exporter\">\n"
            "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n"
            "<title>Untitled</title>\n"
            "</head>\n<body text=\"black\" bgcolor=\"#FFFFFF\">"
            "<pre><code><font  size=3 face=\"Courier New\"><font color=\"navy\">a</font>&lt;\r\n"
            "</font>\n</code></pre>\n</body>\n</html>");

  // The second export reuses the exporter and must hold nothing of the first. With no options, the
  // doctype and the charset line disappear, while the generator line and the title stay.
  e.SetOptions({});
  e.SetHTMLFontSize(fs07);
  e.SetTitle("Notes");
  ExportFont font;
  font.Name = "Mono";
  // The font's colour becomes the body's text colour and also the default for tokens. The word is
  // navy too, so "a" now has no font element, unlike in the first export.
  font.Color = clNavy;
  e.SetFont(font);
  e.SetColor(clCream);
  ASSERT_EQ(e.ExportWholeText(&text), ExportResult::Exported);
  EXPECT_EQ(e.Buffer(),
            "<html>\n<head>\n<meta name=\"generator\" content=\"Ostrel Html Exporter\">\n<title>Notes</title>\n"
            "</head>\n<body text=\"navy\" bgcolor=\"#FFFBF0\"><pre><code><font  size=7 face=\"Mono\">a&lt;\r\n"
            "</font>\n</code></pre>\n</body>\n</html>");
}

struct ClipOffsets {
  size_t startHtml, endHtml, startFragment, endFragment;
};

// Reads the four decimal offsets, which are padded with zeros. A header that does not match is
// reported without stopping the test, and any offset that was not read stays 0 because the struct
// starts zeroed.
ClipOffsets ParseClipHeader(const std::string& out) {
  ClipOffsets o{};
  EXPECT_EQ(std::sscanf(out.c_str(), "Version:0.9\nStartHTML:%zu\nEndHTML:%zu\nStartFragment:%zu\nEndFragment:%zu\n",
                        &o.startHtml, &o.endHtml, &o.startFragment, &o.endFragment),
            4)
      << out;
  return o;
}

TEST(HtmlExporter, ClipboardHeaderOffsetsPointAtTheMarkers) {
  // The umlaut and the sharp s take two bytes each in UTF-8, so "grüße <&>" has 9 characters but
  // 11 bytes. Offsets counted in characters would miss the markers.
  const std::vector<std::string> lines = {"grüße <&>", "", "{zwei} 2"};
  struct Case {
    ExportHtmlOptions options;
    const char* htmlStart;
  } cases[] = {
      {{heoWinClipHeader, heoDoctype, heoCharset}, "<!DOCTYPE"},
      {{heoWinClipHeader}, "<html>\n"},
      {{heoWinClipHeader, heoFragmentOnly}, "<!--StartFragment--><pre><code>"},
  };
  // Each offset is checked by comparing the text found at it, with and without the parts of a
  // whole document. For the fragment, StartHTML is 92, where the 20-byte start marker stands, so
  // StartFragment is 112.
  for (const Case& c : cases) {
    WordHighlighter hl;
    hl.comment->SetForeground(clGreen);
    HtmlExporter e;
    e.SetHighlighter(&hl);
    e.SetOptions(c.options);
    // The header counts the body's bytes, so even with a sink the whole output stays in the buffer.
    bool sinkCalled = false;
    e.SetOutputSink([&](std::string_view) { sinkCalled = true; });
    TextLines text(lines);
    ASSERT_EQ(e.ExportWholeText(&text), ExportResult::Exported);
    EXPECT_FALSE(sinkCalled);
    const std::string& out = e.Buffer();
    const ClipOffsets o = ParseClipHeader(out);
    // Every number has eight digits, so the header is 92 bytes long whatever the offsets are, and
    // the three that vary start at bytes 39, 62 and 83. This fixed width lets the header state
    // offsets that include its own length.
    EXPECT_EQ(out.substr(0, 92), "Version:0.9\nStartHTML:00000092\nEndHTML:" + out.substr(39, 8) + "\nStartFragment:" +
                                     out.substr(62, 8) + "\nEndFragment:" + out.substr(83, 8) + "\n");
    EXPECT_EQ(o.startHtml, 92u);
    EXPECT_EQ(out.compare(o.startHtml, std::strlen(c.htmlStart), c.htmlStart), 0) << out;
    EXPECT_EQ(o.endHtml, out.size());
    // The next line subtracts the marker's 20 bytes from an unsigned offset, so a smaller value
    // must stop the test here instead of wrapping.
    ASSERT_GE(o.startFragment, 20u);
    EXPECT_EQ(out.compare(o.startFragment - 20, 20, "<!--StartFragment-->"), 0) << out;
    EXPECT_EQ(out.compare(o.startFragment, 11, "<pre><code>"), 0) << out;
    EXPECT_EQ(out.compare(o.endFragment, 18, "<!--EndFragment-->"), 0) << out;
    EXPECT_EQ(out.compare(o.endFragment - 21, 21, "</font>\n</code></pre>"), 0) << out;
  }
}

// --- every character in the formatting of its token, in properly nested markup

struct Format {
  std::string background, color, styles;
  friend bool operator==(const Format&, const Format&) = default;
};

std::ostream& operator<<(std::ostream& os, const Format& f) {
  return os << "[bg=" << f.background << " fg=" << f.color << " st=" << f.styles << "]";
}

// Reads the body of a fragment: the text with the formatting in force at each byte; fails on
// markup that does not nest as span > font > b > i > u > strike.
bool ParseBody(const std::string& body, std::string& text, std::vector<Format>& formats, std::string& error) {
  static const std::vector<std::string> kStyleTags = {"b", "i", "u", "strike"};
  struct Open {
    std::string tag, value;
  };
  std::vector<Open> stack;
  // Gives each tag its place in the allowed nesting: span 0, font 1, then b, i, u and strike from
  // 2 to 5, following the order of kStyleTags.
  auto rank = [](const std::string& tag) {
    if (tag == "span") return 0;
    if (tag == "font") return 1;
    return 2 + static_cast<int>(std::find(kStyleTags.begin(), kStyleTags.end(), tag) - kStyleTags.begin());
  };
  for (size_t i = 0; i < body.size();) {
    // A "<" is always read as the start of a tag, so one that the exporter left unescaped in the
    // text makes the parse fail instead of passing as a character.
    if (body[i] == '<') {
      const size_t end = body.find('>', i);
      if (end == std::string::npos) return error = "unterminated tag", false;
      const std::string tag = body.substr(i + 1, end - i - 1);
      i = end + 1;
      if (tag[0] == '/') {
        // A closing tag must match the innermost open one, so crossed pairs such as <b><i></b></i>
        // are refused.
        if (stack.empty() || stack.back().tag != tag.substr(1)) return error = "stray <" + tag + ">", false;
        stack.pop_back();
        continue;
      }
      Open o;
      if (tag.rfind("span style=\"background-color: ", 0) == 0) {
        // The prefix is 30 characters long, and one more is taken off for the closing quote, which
        // leaves only the colour text. The font branch does the same with 12 and 13.
        o = {"span", tag.substr(30, tag.size() - 31)};
      } else if (tag.rfind("font color=\"", 0) == 0) {
        o = {"font", tag.substr(12, tag.size() - 13)};
      } else if (std::find(kStyleTags.begin(), kStyleTags.end(), tag) != kStyleTags.end()) {
        o = {tag, ""};
      } else {
        return error = "unknown tag <" + tag + ">", false;
      }
      // Ranks must rise strictly from the outside in. A font inside b is refused (2 >= 1), and so
      // is a font inside another font (1 >= 1). Checking the innermost tag is enough, because the
      // tags below it already passed this test.
      if (!stack.empty() && rank(stack.back().tag) >= rank(o.tag)) {
        return error = "<" + o.tag + "> inside <" + stack.back().tag + ">", false;
      }
      stack.push_back(o);
      continue;
    }
    char c = body[i];
    size_t len = 1;
    // An entity counts as one byte of text, so "&lt;" adds a single "<" and a single Format. For
    // "&amp;" the byte is already right and only the length changes. Other entities are errors, so
    // an escaped quote would fail here too.
    if (c == '&') {
      if (body.compare(i, 4, "&lt;") == 0) {
        c = '<', len = 4;
      } else if (body.compare(i, 4, "&gt;") == 0) {
        c = '>', len = 4;
      } else if (body.compare(i, 5, "&amp;") == 0) {
        len = 5;
      } else {
        return error = "bare &", false;
      }
    }
    Format f;
    for (const Open& o : stack) {
      if (o.tag == "span") f.background = o.value;
      if (o.tag == "font") f.color = o.value;
      if (o.tag != "span" && o.tag != "font") f.styles += o.tag[0];
    }
    // Text and formats grow together, one entry per decoded byte, so the caller can use one index
    // for both. They are appended to, not cleared, and must be empty on entry.
    text += c;
    formats.push_back(f);
    i += len;
  }
  if (!stack.empty()) return error = "<" + stack.back().tag + "> left open", false;
  return true;
}

// Must list the letters in the order in which ParseBody meets the tags, since the two strings are
// compared directly. For strike-out the letter is "s", the first of "strike".
std::string Letters(FontStyles s) {
  std::string r;
  if (s.Has(fsBold)) r += 'b';
  if (s.Has(fsItalic)) r += 'i';
  if (s.Has(fsUnderline)) r += 'u';
  if (s.Has(fsStrikeOut)) r += 's';
  return r;
}

// Builds the expected look of every byte from a separate walk over the tokens and compares it with
// what the parsed markup shows. The fixed seed makes a failing round repeatable.
TEST(HtmlExporter, RandomAttributesGiveNestedMarkupWithEachTokensFormatting) {
  std::mt19937 rng(7);
  // The list mixes plain colours with clNone and with the defaults (clBlack and clWindow), so
  // tokens that need no element come up often next to tokens that need one.
  const Color colors[] = {clNone, clNavy, clRed, clBlack, 0x123456, clWindowText, clWindow, clYellow};
  const char* pieces[] = {"ab", "12", " ", "  ", ";", "<", "&", ">", "{c", "}", "ü", "\t", "\"", "x"};
  for (int round = 0; round < 300; ++round) {
    WordHighlighter hl;
    for (HighlighterAttributes* a : {hl.word, hl.number, hl.space, hl.symbol, hl.comment}) {
      a->SetForeground(colors[rng() % std::size(colors)]);
      a->SetBackground(colors[rng() % std::size(colors)]);
      a->SetStyle(FontStyles::FromBits(static_cast<std::uint8_t>(rng() % 16)));
    }
    hl.wordsWithoutAttribute = rng() % 4 == 0;
    std::vector<std::string> lines(1 + rng() % 4);
    for (auto& line : lines) {
      for (int n = static_cast<int>(rng() % 8); n > 0; --n) line += pieces[rng() % std::size(pieces)];
    }
    // Keeps the text from being a single empty line. Empty lines among several are still possible.
    if (lines.size() == 1 && lines[0].empty()) lines[0] = "x";
    const bool useBackground = rng() % 2 == 0;

    HtmlExporter e;
    ApplyWindowExportSettings(e);
    e.SetUseBackground(useBackground);
    e.SetHighlighter(&hl);
    TextLines text(lines);
    ASSERT_EQ(e.ExportWholeText(&text), ExportResult::Exported);

    // What each byte should look like: blanks keep the foreground and styles before them.
    std::string expectedText;
    std::vector<Format> expected;
    // The export is over by now, so the highlighter can be attached again for this walk. All lines
    // are scanned before their tokens are read, and it is detached before the text goes out of
    // scope.
    hl.AttachToText(text);
    hl.SetCurrentText(&text);
    hl.ScanInvalidLines();
    // These three live outside the line loop because a blank at the start of a line keeps the look
    // of the last token on the line before. The first token of the text has nothing before it and
    // uses its own attribute even when blank.
    bool first = true;
    Color fg = clBlack;
    FontStyles styles;
    for (int i = 0; i < text.LineCount(); ++i) {
      ForEachToken(hl, i, [&](const TokenInfo& t) {
        const HighlighterAttributes* a = t.attribute;
        // Only spaces make a token blank. A tab is compared with its own attribute like any other
        // character.
        const bool blank = t.text.find_first_not_of(' ') == std::string_view::npos;
        if (first || !blank) {
          fg = CustomExporter::EffectiveColor(a ? a->Foreground() : clNone, clBlack);
          styles = a ? a->Style() : FontStyles{};
        }
        first = false;
        // The background is taken from the token itself even for a blank, because it would be
        // visible there. Only the foreground and the styles are carried over.
        const Color bg = CustomExporter::EffectiveColor(a ? a->Background() : clNone, clWindow);
        const Format f{useBackground && bg != clWindow ? e.HtmlColorText(bg) : "",
                       fg != clBlack ? e.HtmlColorText(fg) : "", Letters(styles)};
        for (char c : t.text) {
          expectedText += c;
          expected.push_back(f);
        }
      });
      expectedText += "\r\n";
    }
    hl.DetachFromText(text);

    std::string actualText, error;
    std::vector<Format> actual;
    ASSERT_TRUE(ParseBody(Body(e.Buffer()), actualText, actual, error)) << error << "\n" << e.Buffer();
    ASSERT_EQ(actualText, expectedText);
    // The line breaks are in the text but have no entry in expected, so i counts bytes of text and
    // j counts formats. Which element a break falls into is left unchecked.
    size_t j = 0;
    for (size_t i = 0; i < expectedText.size(); ++i) {
      if (expectedText[i] == '\r' || expectedText[i] == '\n') continue;
      ASSERT_EQ(actual[i], expected[j]) << "byte " << i << " of\n" << e.Buffer();
      ++j;
    }
  }
}

// An exporter that calls the formatting hooks for every token instead of replaying what they wrote.
class HookEveryTokenExporter : public HtmlExporter {
 protected:
  // Only this answer differs from HtmlExporter. The hooks are the same, so both exporters must
  // write the same bytes.
  [[nodiscard]] bool FormattingHooksArePure() const override { return false; }
};

// Exports `lines` with `hl` `passes` times both through an exporter that replays formatting and
// through one that calls the hooks for every token (window settings, then `setUp`); the last
// output of each lands in `outputs`.
void ExportBothWays(CustomHighlighter& hl, const std::vector<std::string>& lines, int passes,
                    const std::function<void(HtmlExporter&)>& setUp, std::string (&outputs)[2]) {
  HtmlExporter replaying;
  HookEveryTokenExporter calling;
  HtmlExporter* exporters[] = {&replaying, &calling};
  // Each exporter keeps its own text for all passes, so a later pass meets whatever the earlier
  // one stored. A failed assertion leaves only this function, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  for (int i = 0; i < 2; ++i) {
    ApplyWindowExportSettings(*exporters[i]);
    setUp(*exporters[i]);
    exporters[i]->SetHighlighter(&hl);
    TextLines text(lines);
    for (int pass = 0; pass < passes; ++pass) {
      ASSERT_EQ(exporters[i]->ExportWholeText(&text), ExportResult::Exported);
    }
    outputs[i] = exporters[i]->Buffer();
  }
}

// A highlighter that hands out one attribute object and sets its colours and styles per token, as
// highlighters that overlay one attribute on another do.
class SharedAttributeHighlighter : public WordHighlighter {
 public:
  std::vector<std::tuple<Color, Color, std::uint8_t>> looks;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override {
    HighlighterAttributes* a = WordHighlighter::TokenAttribute();
    // Tokens without an attribute stay without one, and with no looks the ordinary attributes are
    // used.
    if (a == nullptr || looks.empty()) return a;
    const auto& [fg, bg, style] = looks[static_cast<size_t>(LineIndex() * 7 + TokenStart()) % looks.size()];
    shared_->SetForeground(fg);
    shared_->SetBackground(bg);
    shared_->SetStyle(FontStyles::FromBits(style));
    return shared_.get();
  }

 private:
  std::unique_ptr<HighlighterAttributes> shared_ = std::make_unique<HighlighterAttributes>(nullptr, "Shared");
};

TEST(HtmlExporter, ReplayedFormattingWritesWhatTheHooksWrite) {
  std::mt19937 rng(11);
  const Color colors[] = {clNone, clNavy, clRed, clBlack, 0x123456, clWindowText, clWindow};
  const char* pieces[] = {"ab", "12", " ", "  ", ";", "<", "&", "{c", "}", "ü"};
  for (int round = 0; round < 200; ++round) {
    SharedAttributeHighlighter hl;
    // Between 0 and 4 looks: few enough that the same changes recur and can be replayed. With 0
    // the round tests the separate attributes set below.
    for (int n = static_cast<int>(rng() % 5); n > 0; --n) {
      hl.looks.emplace_back(colors[rng() % std::size(colors)], colors[rng() % std::size(colors)],
                            static_cast<std::uint8_t>(rng() % 16));
    }
    for (HighlighterAttributes* a : {hl.word, hl.number, hl.space, hl.symbol, hl.comment}) {
      a->SetForeground(colors[rng() % std::size(colors)]);
      a->SetStyle(FontStyles::FromBits(static_cast<std::uint8_t>(rng() % 16)));
    }
    hl.wordsWithoutAttribute = rng() % 4 == 0;
    std::vector<std::string> lines(1 + rng() % 5);
    for (auto& line : lines) {
      for (int n = static_cast<int>(rng() % 10); n > 0; --n) line += pieces[rng() % std::size(pieces)];
    }
    lines[0] += "x";
    const bool useBackground = rng() % 2 == 0;
    std::string outputs[2];
    // Twice: what one export learnt must not leak into the next.
    ASSERT_NO_FATAL_FAILURE(ExportBothWays(
        hl, lines, 2, [&](HtmlExporter& e) { e.SetUseBackground(useBackground); }, outputs));
    ASSERT_EQ(outputs[0], outputs[1]) << "round " << round;
  }
}

// Hundreds of formattings: changes share the cache's slots, move between them and push each
// other out; thousands: the cache starts over within an export. Every change replayed must
// still be what the hooks write.
TEST(HtmlExporter, CrowdedFormattingCacheReplaysWhatTheHooksWrite) {
  std::mt19937 rng(23);
  const char* pieces[] = {"ab", "12", " ", ";", "<", "{c", "}"};
  for (const int looks : {300, 6000}) {
    SharedAttributeHighlighter hl;
    for (int n = 0; n < looks; ++n) {
      // Both colours are drawn from the whole 24-bit range, so with thousands of looks nearly
      // every one is a different formatting.
      hl.looks.emplace_back(static_cast<Color>(rng() % 0x1000000), static_cast<Color>(rng() % 0x1000000),
                            static_cast<std::uint8_t>(rng() % 16));
    }
    std::vector<std::string> lines(looks < 1000 ? 400 : 1500);
    for (auto& line : lines) {
      for (int n = static_cast<int>(rng() % 30); n > 0; --n) line += pieces[rng() % std::size(pieces)];
    }
    for (const bool useBackground : {false, true}) {
      std::string outputs[2];
      ASSERT_NO_FATAL_FAILURE(ExportBothWays(
          hl, lines, 2, [&](HtmlExporter& e) { e.SetUseBackground(useBackground); }, outputs));
      ASSERT_EQ(outputs[0], outputs[1]) << looks << " looks, background " << useBackground;
    }
  }
}

// Long tokens are copied many bytes at a time up to the next byte to replace: the output must be
// what replacing byte by byte gives, wherever the replaced bytes stand, for the usual three
// replacements and for sets the fast search does not cover (more than four bytes, an empty or a
// long replacement).
TEST(HtmlExporter, LongTokensAreEscapedAsByteByByte) {
  std::mt19937 rng(5);
  const char alphabet[] = {'a', 'b', ' ', '<', '>', '&', '"', '~', '\t', '\x7f'};
  for (int set = 0; set < 3; ++set) {
    for (int round = 0; round < 100; ++round) {
      std::vector<std::string> lines(1 + rng() % 3);
      for (auto& line : lines) {
        // Bodies of 0 to 69 bytes put replaced bytes at many distances from the start and the end.
        // The alphabet has no "}", so the body cannot end the comment early.
        std::string body(rng() % 70, ' ');
        for (char& c : body) c = alphabet[rng() % std::size(alphabet)];
        line = "x {" + body + "} y";  // one comment token holds the body
      }
      std::string outputs[2];
      WordHighlighter hl;
      ASSERT_NO_FATAL_FAILURE(ExportBothWays(
          hl, lines, 1,
          [&](HtmlExporter& e) {
            // The sets build on each other: set 0 has the three usual replacements, set 1 adds two
            // for five in all, and set 2 adds a long and an empty one.
            if (set >= 1) {
              e.SetReplacement('~', "&#126;");
              e.SetReplacement('"', "&quot;");
            }
            if (set == 2) {
              e.SetReplacement('\t', "        ");
              e.SetReplacement('\x7f', "");
            }
          },
          outputs));
      ASSERT_EQ(outputs[0], outputs[1]) << "set " << set << " round " << round;
    }
  }
}

// A streamed line of megabytes reaches the sink in pieces well below its size (the buffer does
// not grow to hold it), both when formatting is replayed and when the hooks run per token, and the
// pieces join to the buffered output.
TEST(HtmlExporter, AHugeLineIsStreamedInPieces) {
  // Each repeat is 16 bytes, so the line ends at exactly 3 MiB. It holds three characters to
  // escape per repeat and many changes of token.
  std::string huge;
  while (huge.size() < (size_t{3} << 20)) huge += "word 12 <{x}> & ";
  const std::vector<std::string> lines = {"first", huge, "last"};
  WordHighlighter hl;
  HtmlExporter buffered;
  ApplyWindowExportSettings(buffered);
  buffered.SetHighlighter(&hl);
  TextLines text(lines);
  ASSERT_EQ(buffered.ExportWholeText(&text), ExportResult::Exported);

  HtmlExporter replaying;
  HookEveryTokenExporter calling;
  // The casts give both pointers one type, which the braced list needs.
  for (HtmlExporter* e : {static_cast<HtmlExporter*>(&replaying), static_cast<HtmlExporter*>(&calling)}) {
    ApplyWindowExportSettings(*e);
    e->SetHighlighter(&hl);
    std::string joined;
    size_t largest = 0;
    // Each piece is copied into joined during the call, so nothing relies on the view after the
    // sink returns.
    e->SetOutputSink([&](std::string_view piece) {
      joined += piece;
      largest = std::max(largest, piece.size());
    });
    ASSERT_EQ(e->ExportWholeText(&text), ExportResult::Exported);
    EXPECT_EQ(joined, buffered.Buffer());
    // The limit is a quarter of the line, 786432 bytes. An exporter that gathered the whole line
    // before passing it on would hand over a piece of at least 3 MiB.
    EXPECT_LT(largest, huge.size() / 4);
  }
}

TEST(HtmlExporter, WindowSettings) {
  HtmlExporter e;
  ApplyWindowExportSettings(e);
  EXPECT_EQ(e.Options(), ExportHtmlOptions{heoFragmentOnly});
  EXPECT_TRUE(e.CreateHTMLFragment());
  EXPECT_EQ(e.HTMLFontSize(), fsDefault);
  EXPECT_EQ(e.Title(), "Без имени");
  EXPECT_FALSE(e.UseBackground());
  EXPECT_EQ(e.Color(), clWindow);
  EXPECT_EQ(e.Font().Name, "Courier New");
  EXPECT_EQ(e.Font().Color, clBlack);
  EXPECT_EQ(e.Font().PixelHeight, 13);
  EXPECT_EQ(e.DefaultFilter(), "HTML documents (*.htm,*.html)|*.htm;*.html");

  // Uses the highlighter's own default attributes. The section is bold, with its line break inside
  // the element, the key is blue and the equals sign red. The "; x" after the value stays plain,
  // like the value.
  IniHighlighter ini;
  EXPECT_EQ(Fragment(ini, {"[s]", "k=v ; x"}),
            kFragmentStart + "<b>[s]\r\n</b><font color=\"blue\">k</font><font color=\"red\">=</font>v ; x\r\n" +
                kFragmentEnd);
}

}  // namespace
}  // namespace ostrel
