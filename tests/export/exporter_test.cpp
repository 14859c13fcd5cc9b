// The exporter base: the walk over a range, clipping by character columns, the silent aborts,
// escaping, the formatting bookkeeping and the borrowing of the highlighter.
#include "export/exporter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "highlight/lang/ini.h"
#include "highlight/text_lines.h"
#include "test_highlighter.h"

namespace ostrel {
namespace {

using test::WordHighlighter;

std::string StyleLetters(FontStyles s) {
  std::string r;
  if (s.Has(fsBold)) r += 'b';
  if (s.Has(fsItalic)) r += 'i';
  if (s.Has(fsUnderline)) r += 'u';
  if (s.Has(fsStrikeOut)) r += 's';
  return r;
}

// Writes the text and, when `trace` is set, every hook call in braces, so the calls the base makes
// can be read off the buffer. Lines end in "|"; header and footer are "<<" and ">>".
class TraceExporter : public CustomExporter {
 public:
  explicit TraceExporter(bool trace = true) : trace_(trace) {
    SetReplacement('<', "&lt;");
    SetReplacement('&', "&amp;");
  }

 protected:
  void CloseAttribute(bool bg, bool fg, FontStyles removed) override {
    Trace("{close " + Flags(bg, fg) + StyleLetters(removed) + "}");
  }
  void OpenAttribute(bool bg, bool fg, FontStyles added) override {
    Trace("{open " + Flags(bg, fg) + StyleLetters(added) + "}");
  }
  void CloseLastAttribute() override { Trace("{last}"); }
  void OpenFirstAttribute(bool bg, bool fg, FontStyles style) override {
    Trace("{first " + Flags(bg, fg) + StyleLetters(style) + "}");
  }
  void WriteLineBreak() override { AppendToBuffer("|"); }
  std::string HeaderText() override { return trace_ ? "<<" : ""; }
  std::string FooterText() override { return trace_ ? ">>" : ""; }

 private:
  static std::string Flags(bool bg, bool fg) { return std::string(bg ? "B" : "-") + (fg ? "F" : "-"); }
  void Trace(const std::string& s) {
    if (trace_) AppendToBuffer(s);
  }
  bool trace_;
};

struct Fixture {
  WordHighlighter hl;
  TraceExporter exporter{false};
  Fixture() { exporter.SetHighlighter(&hl); }
  std::string Range(const std::vector<std::string>& lines, TextPosition start, TextPosition stop) {
    TextLines text(lines);
    if (exporter.ExportLineRange(&text, start, stop) == ExportResult::Aborted) return "<aborted>";
    return exporter.Buffer();
  }
};

TEST(Exporter, SilentAbortsWriteNothingAndKeepTheBuffer) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    TextPosition start, stop;
  } cases[] = {
      {"no lines", {}, {1, 1}, {INT_MAX, INT_MAX}},
      {"one empty line", {""}, {1, 1}, {INT_MAX, INT_MAX}},
      {"start beyond last line", {"a", "b"}, {1, 3}, {INT_MAX, INT_MAX}},
      {"stop before start", {"a", "b"}, {1, 2}, {1, 1}},
      {"start column at stop column", {"abc"}, {2, 1}, {2, 1}},
      {"start column after stop column", {"abc"}, {3, 1}, {2, 1}},
      {"start column clamped to the line end", {"abc"}, {9, 1}, {INT_MAX, 1}},
  };
  for (const Case& c : cases) {
    Fixture f;
    TextLines previous({"kept"});
    ASSERT_EQ(f.exporter.ExportWholeText(&previous), ExportResult::Exported);
    TextLines text(c.lines);
    EXPECT_EQ(f.exporter.ExportLineRange(&text, c.start, c.stop), ExportResult::Aborted) << c.name;
    EXPECT_EQ(f.exporter.Buffer(), "kept|") << c.name;
    EXPECT_EQ(text.Storage(f.hl.StateListKey()), nullptr) << c.name << ": state list left behind";
  }

  Fixture f;
  TextLines text({"a"});
  EXPECT_EQ(f.exporter.ExportWholeText(static_cast<TextBuffer*>(nullptr)), ExportResult::Aborted);
  EXPECT_EQ(f.exporter.ExportWholeText(static_cast<const std::vector<std::string>*>(nullptr)), ExportResult::Aborted);
  f.exporter.SetHighlighter(nullptr);
  EXPECT_EQ(f.exporter.ExportWholeText(&text), ExportResult::Aborted);
  EXPECT_EQ(f.exporter.Buffer(), "");
}

TEST(Exporter, ClipsRangesByCharacterColumns) {
  // "grüße 12ab" has the characters g r ü ß e ␠ 1 2 a b at columns 1 to 10.
  const std::vector<std::string> one = {"grüße 12ab"};
  const std::vector<std::string> three = {"first line", "grüße 12ab", "x y z"};
  struct Case {
    const std::vector<std::string>* lines;
    TextPosition start, stop;
    const char* expected;
  } cases[] = {
      {&one, {1, 1}, {INT_MAX, INT_MAX}, "grüße 12ab|"},
      {&one, {3, 1}, {5, 1}, "üß|"},    // both ends inside one token
      {&one, {5, 1}, {9, 1}, "e 12|"},  // across tokens
      {&one, {10, 1}, {11, 1}, "b|"},   // the last character
      {&one, {1, 1}, {2, 1}, "g|"},     // the first character
      {&one, {0, 1}, {2, 1}, "g|"},     // a column before the first counts as the first
      {&one, {7, 1}, {INT_MAX, 1}, "12ab|"},
      {&three, {7, 1}, {3, 2}, "line|gr|"},
      {&three, {4, 2}, {INT_MAX, INT_MAX}, "ße 12ab|x y z|"},
      {&three, {1, 2}, {1, 3}, "grüße 12ab||"},  // a stop at column 1 keeps only the line break
      {&three, {1, 0}, {2, 1}, "f|"},            // a start before the first line starts there
  };
  for (const Case& c : cases) {
    Fixture f;
    EXPECT_EQ(f.Range(*c.lines, c.start, c.stop), c.expected)
        << "(" << c.start.Column << "," << c.start.Line << ")-(" << c.stop.Column << "," << c.stop.Line << ")";
  }
}

// Random texts and ranges, bounds out of range included, against the rule that a range keeps the
// characters from the start column of its first line to before the stop column of its last.
TEST(Exporter, RandomRangesKeepExactlyTheCharactersInside) {
  std::mt19937 rng(11);
  const char* pieces[] = {"a", "b", " ", "1", ";", "ü", "€", "𝄞", "{", "}", "<"};
  const int bounds[] = {INT_MIN, -1, 0, 1, 2, 3, 5, 8, 13, INT_MAX};
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::vector<std::string>> chars(1 + rng() % 4);  // the characters of each line
    std::vector<std::string> lines;
    for (auto& line : chars) {
      for (int n = static_cast<int>(rng() % 7); n > 0; --n) line.push_back(pieces[rng() % std::size(pieces)]);
      std::string bytes;
      for (const std::string& c : line) bytes += c;
      lines.push_back(bytes);
    }
    TextPosition start{bounds[rng() % std::size(bounds)], bounds[rng() % std::size(bounds)]};
    TextPosition stop{bounds[rng() % std::size(bounds)], bounds[rng() % std::size(bounds)]};

    const int count = static_cast<int>(lines.size());
    std::string expected = "<aborted>";
    if (start.Line <= count && stop.Line >= start.Line) {
      const int first = std::max(start.Line, 1), last = std::clamp(stop.Line, 1, count);
      auto bytes = [&](int line) { return static_cast<int>(lines[static_cast<size_t>(line - 1)].size()); };
      const int from = std::clamp(start.Column, 1, bytes(first) + 1), to = std::clamp(stop.Column, 1, bytes(last) + 1);
      if (first != last || from < to) {
        expected.clear();
        for (int line = first; line <= last; ++line) {
          for (int col = 1; col <= static_cast<int>(chars[static_cast<size_t>(line - 1)].size()); ++col) {
            if ((line != first || col >= from) && (line != last || col < to)) {
              expected += chars[static_cast<size_t>(line - 1)][static_cast<size_t>(col - 1)];
            }
          }
          expected += '|';
        }
      }
    }
    Fixture f;
    f.exporter.SetReplacement('<', "");
    ASSERT_EQ(f.Range(lines, start, stop), expected) << "(" << start.Column << "," << start.Line << ")-(" << stop.Column
                                                     << "," << stop.Line << ") of " << testing::PrintToString(lines);
  }
}

TEST(Exporter, WholeTextKeepsEveryByteAndEmptyLinesGiveOnlyTheBreak) {
  Fixture f;
  const std::vector<std::string> lines = {"ab 12", "", "{c} <&> x", std::string("k=a\0b<\x01", 7), ""};
  TextLines text(lines);
  ASSERT_EQ(f.exporter.ExportWholeText(&text), ExportResult::Exported);
  // The rest of a line behind a NUL byte is escaped like any text.
  EXPECT_EQ(f.exporter.Buffer(), "ab 12||{c} &lt;&amp;> x|" + std::string("k=a\0b&lt;\x01", 10) + "||");
  // A plain list of lines gives the same, through a copy.
  ASSERT_EQ(f.exporter.ExportWholeText(&lines), ExportResult::Exported);
  EXPECT_EQ(f.exporter.Buffer(), "ab 12||{c} &lt;&amp;> x|" + std::string("k=a\0b&lt;\x01", 10) + "||");
}

TEST(Exporter, RangeStartingInsideAMultiLineTokenUsesTheStateBeforeIt) {
  WordHighlighter hl;
  hl.comment->SetForeground(clGreen);
  TraceExporter exporter;
  exporter.SetHighlighter(&hl);
  TextLines text({"a {open", "still", "shut} b"});
  ASSERT_EQ(exporter.ExportLineRange(&text, {1, 2}, {INT_MAX, INT_MAX}), ExportResult::Exported);
  EXPECT_EQ(exporter.Buffer(), "<<{first -F}still|shut} {close -F}{open -F}b|{last}>>");
}

TEST(Exporter, FormattingChangesFollowTheAttributes) {
  struct Case {
    const char* name;
    const char* line;
    const char* expected;
  } cases[] = {
      // Blanks between two tokens of one colour change nothing; the hooks of a blank whose own
      // style differs are called with nothing to do.
      {"blank between words", "ab cd", "<<{first -Fb}ab{close --}{open --} cd|{last}>>"},
      // A blank keeps the word's colour and style; the number changes both.
      {"blank keeps style", "ab 12", "<<{first -Fb}ab{close --}{open --} {close -Fb}{open -F}12|{last}>>"},
      // The first token decides the opening even when it is a blank.
      {"first token blank", " ab", "<<{first --} {close -F}{open -Fb}ab|{last}>>"},
      // A symbol of the default colour and no style after a word.
      {"symbol", "ab;", "<<{first -Fb}ab{close -Fb}{open -F};|{last}>>"},
  };
  for (const Case& c : cases) {
    WordHighlighter hl;
    hl.word->SetForeground(clNavy);
    hl.word->SetStyle({fsBold});
    TraceExporter exporter;
    exporter.SetHighlighter(&hl);
    TextLines text({c.line});
    ASSERT_EQ(exporter.ExportWholeText(&text), ExportResult::Exported) << c.name;
    EXPECT_EQ(exporter.Buffer(), c.expected) << c.name;
  }
}

TEST(Exporter, BackgroundsCountOnlyWithUseBackgroundAndBlanksChangeOnlyThem) {
  WordHighlighter hl;
  hl.word->SetForeground(clNavy);
  hl.space->SetBackground(clYellow);
  hl.space->SetForeground(clRed);
  TraceExporter exporter;
  exporter.SetHighlighter(&hl);
  TextLines text({"ab cd"});
  ASSERT_EQ(exporter.ExportWholeText(&text), ExportResult::Exported);
  EXPECT_EQ(exporter.Buffer(), "<<{first -F}ab cd|{last}>>");
  exporter.SetUseBackground(true);
  ASSERT_EQ(exporter.ExportWholeText(&text), ExportResult::Exported);
  EXPECT_EQ(exporter.Buffer(), "<<{first -F}ab{close B-}{open B-} {close B-}{open B-}cd|{last}>>");
  EXPECT_EQ(exporter.LastForeground(), clNavy);
  EXPECT_EQ(exporter.LastBackground(), clWindow);
}

TEST(Exporter, TokensWithoutAttributeUseTheDefaults) {
  WordHighlighter hl;
  hl.wordsWithoutAttribute = true;
  hl.number->SetForeground(clRed);
  TraceExporter exporter;
  exporter.SetHighlighter(&hl);
  TextLines text({"1a"});
  ASSERT_EQ(exporter.ExportWholeText(&text), ExportResult::Exported);
  EXPECT_EQ(exporter.Buffer(), "<<{first -F}1{close -F}{open -F}a|{last}>>");
  EXPECT_EQ(exporter.LastForeground(), clBlack);
}

TEST(Exporter, EscapeTokenReplacesBytesAndDetectsBlanks) {
  TraceExporter exporter;
  struct Case {
    std::string token, text;
    bool isSpace;
  } cases[] = {
      {"   ", "   ", true},      {" \t", " \t", false}, {"a<b & c", "a&lt;b &amp; c", false},
      {"<<", "&lt;&lt;", false}, {"ü", "ü", false},
  };
  for (const Case& c : cases) {
    std::string text = "stale";
    bool isSpace = !c.isSpace;
    exporter.EscapeToken(c.token, text, isSpace);
    EXPECT_EQ(text, c.text) << c.token;
    EXPECT_EQ(isSpace, c.isSpace) << c.token;
  }
}

TEST(Exporter, InsertAtStartPutsTextInFront) {
  TraceExporter exporter(false);
  WordHighlighter hl;
  exporter.SetHighlighter(&hl);
  TextLines text({"ab"});
  ASSERT_EQ(exporter.ExportWholeText(&text), ExportResult::Exported);
  exporter.InsertAtStart("");
  exporter.InsertAtStart("x");
  EXPECT_EQ(exporter.Buffer(), "xab|");
}

TEST(Exporter, EachExportReplacesTheLastAndTheHighlighterIsGivenBack) {
  WordHighlighter hl;
  TraceExporter exporter(false);
  exporter.SetHighlighter(&hl);

  // The editor's text: attached and current before, and so after.
  TextLines editor({"one {", "two"});
  hl.AttachToText(editor);
  hl.SetCurrentText(&editor);
  hl.ScanInvalidLines();
  ASSERT_EQ(exporter.ExportWholeText(&editor), ExportResult::Exported);
  ASSERT_EQ(exporter.ExportWholeText(&editor), ExportResult::Exported);
  EXPECT_EQ(exporter.Buffer(), "one {|two|");
  EXPECT_EQ(hl.CurrentText(), &editor);
  EXPECT_NE(editor.Storage(hl.StateListKey()), nullptr);
  EXPECT_EQ(hl.CurrentRanges()->RefCount, 1);

  // Another text is scanned on its own and leaves no state list behind.
  TextLines other({"x"});
  ASSERT_EQ(exporter.ExportWholeText(&other), ExportResult::Exported);
  EXPECT_EQ(exporter.Buffer(), "x|");
  EXPECT_EQ(other.Storage(hl.StateListKey()), nullptr);
  EXPECT_EQ(hl.CurrentText(), &editor);
  hl.DetachFromText(editor);
}

TEST(Exporter, ForgetsADestroyedHighlighter) {
  TraceExporter exporter;
  auto hl = std::make_unique<WordHighlighter>();
  exporter.SetHighlighter(hl.get());
  hl.reset();
  EXPECT_EQ(exporter.Highlighter(), nullptr);
  TextLines text({"a"});
  EXPECT_EQ(exporter.ExportWholeText(&text), ExportResult::Aborted);

  // An exporter that goes first leaves nothing behind in the highlighter.
  WordHighlighter kept;
  { TraceExporter(false).SetHighlighter(&kept); }
  auto other = std::make_unique<TraceExporter>();
  other->SetHighlighter(&kept);
  other->SetHighlighter(nullptr);
}

TEST(Exporter, SettersAndTheirClearing) {
  WordHighlighter hl;
  TraceExporter exporter(false);
  EXPECT_EQ(exporter.Title(), "Untitled");
  exporter.SetTitle("T");
  EXPECT_EQ(exporter.Title(), "T");
  exporter.SetTitle("");
  EXPECT_EQ(exporter.Title(), "Untitled");

  EXPECT_EQ(exporter.Color(), clWindow);
  EXPECT_EQ(exporter.Font(), ExportFont{});
  EXPECT_EQ(exporter.Font().Name, "Courier New");
  EXPECT_EQ(exporter.Font().Size, 10);
  EXPECT_EQ(exporter.Font().Color, clBlack);
  ExportFont font{"Mono", 12, 0, clRed, {fsBold}};
  exporter.SetFont(font);
  EXPECT_EQ(exporter.Font(), font);
  exporter.SetFont(nullptr);
  EXPECT_EQ(exporter.Font(), ExportFont{});

  // Changing the highlighter or the output kind drops the last export.
  TextLines text({"ab"});
  exporter.SetHighlighter(&hl);
  ASSERT_EQ(exporter.ExportWholeText(&text), ExportResult::Exported);
  exporter.SetForFileOutput(true);
  EXPECT_EQ(exporter.Buffer(), "");
  ASSERT_EQ(exporter.ExportWholeText(&text), ExportResult::Exported);
  exporter.SetForFileOutput(true);  // unchanged: kept
  EXPECT_EQ(exporter.Buffer(), "ab|");
  exporter.SetHighlighter(nullptr);
  EXPECT_EQ(exporter.Buffer(), "");
  EXPECT_EQ(exporter.LastForeground(), clWindowText);
  EXPECT_EQ(exporter.LastBackground(), clWindow);
  EXPECT_TRUE(exporter.LastStyle().Empty());
}

// With a sink the output comes in pieces, header first, and joins to what the buffer would hold;
// an export that stops at once never calls the sink.
TEST(Exporter, SinkReceivesTheSameOutputInPieces) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40000; ++i) lines.push_back("word <" + std::to_string(i) + "> & more words");
  WordHighlighter hl;
  TraceExporter whole;
  whole.SetHighlighter(&hl);
  TextLines text(lines);
  ASSERT_EQ(whole.ExportWholeText(&text), ExportResult::Exported);

  TraceExporter streamed;
  streamed.SetHighlighter(&hl);
  std::vector<std::string> pieces;
  streamed.SetOutputSink([&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_EQ(streamed.ExportWholeText(&text), ExportResult::Exported);
  EXPECT_GT(pieces.size(), 1u);
  EXPECT_EQ(pieces.front().substr(0, 2), "<<");
  std::string joined;
  for (const auto& p : pieces) joined += p;
  EXPECT_EQ(joined, whole.Buffer());
  EXPECT_TRUE(streamed.Buffer().empty());

  pieces.clear();
  TextLines empty(std::vector<std::string>{});
  EXPECT_EQ(streamed.ExportWholeText(&empty), ExportResult::Aborted);
  EXPECT_TRUE(pieces.empty());
}

TEST(Exporter, SaveToFileWritesTheBufferOrThrows) {
  const auto dir = std::filesystem::temp_directory_path() / ("ostrel-export-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  WordHighlighter hl;
  TraceExporter exporter(false);
  exporter.SetHighlighter(&hl);
  TextLines text({"ab", std::string("c\0d", 3)});
  ASSERT_EQ(exporter.ExportWholeText(&text), ExportResult::Exported);
  const auto path = dir / "out.html";
  std::ofstream(path) << "an older and longer content";
  exporter.SaveToFile(path.string());
  std::stringstream ss;
  ss << std::ifstream(path, std::ios::binary).rdbuf();
  EXPECT_EQ(ss.str(), exporter.Buffer());
  EXPECT_THROW(exporter.SaveToFile((dir / "missing" / "out.html").string()), ExportError);
  EXPECT_THROW(exporter.SaveToFile(dir.string()), ExportError);
  std::filesystem::remove_all(dir);
}

TEST(Exporter, IniTextExportsEveryCharacter) {
  IniHighlighter hl;
  TraceExporter exporter(false);
  exporter.SetHighlighter(&hl);
  TextLines text({"[s]", "k = \"v\" ; x", "", "n=12"});
  ASSERT_EQ(exporter.ExportWholeText(&text), ExportResult::Exported);
  EXPECT_EQ(exporter.Buffer(), "[s]|k = \"v\" ; x||n=12|");
}

// A line-end hook that returns false stops an export where another one carries on: the formatting
// stays open, no closing and no footer; it sees the lines of the range only, and a scanned text and
// a text scanned while it is exported agree.
TEST(Exporter, LineEndHookStopsWhereAnotherExportCarriesOn) {
  const std::vector<std::string> lines = {"a {b", "c} 1", "d", "2 e"};
  struct Case {
    const char* name;
    int firstLine;  // 1-based, of the range
    int stopAfter;  // 0-based; -1: never
    const char* expected;
  } cases[] = {
      {"every line", 1, -1,
       "<<{first -F}a {close -F}{open -F}{b|c} {close -F}{open -F}1|{close -F}{open -F}d|{close -F}{open -F}2 "
       "{close -F}{open -F}e|{last}>>"},
      {"from the third line", 3, -1, "<<{first -F}d|{close -F}{open -F}2 {close -F}{open -F}e|{last}>>"},
      {"stop after the second", 1, 1, "<<{first -F}a {close -F}{open -F}{b|c} {close -F}{open -F}1|"},
      {"from the third line, stop after it", 3, 2, "<<{first -F}d|"},
      {"stop after the last", 1, 3,
       "<<{first -F}a {close -F}{open -F}{b|c} {close -F}{open -F}1|{close -F}{open -F}d|{close -F}{open -F}2 "
       "{close -F}{open -F}e|"},
  };
  for (const Case& c : cases) {
    for (const bool scannedFirst : {false, true}) {
      WordHighlighter hl;
      hl.word->SetForeground(clNavy);
      hl.comment->SetForeground(clGreen);
      hl.number->SetForeground(clRed);
      TraceExporter exporter;
      exporter.SetHighlighter(&hl);
      std::vector<int> seen;
      exporter.SetLineEndHook([&](int line) {
        seen.push_back(line);
        return line != c.stopAfter;
      });
      TextLines text(lines);
      if (scannedFirst) {
        hl.AttachToText(text);
        hl.SetCurrentText(&text);
        hl.ScanInvalidLines();
      }
      ASSERT_EQ(exporter.ExportLineRange(&text, {1, c.firstLine}, {INT32_MAX, INT32_MAX}), ExportResult::Exported)
          << c.name;
      const std::string where = std::string(c.name) + (scannedFirst ? ", scanned first" : "");
      EXPECT_EQ(exporter.Buffer(), c.expected) << where;
      std::vector<int> expectedSeen;
      for (int line = c.firstLine - 1; line < 4 && (c.stopAfter < 0 || line <= c.stopAfter); ++line) {
        expectedSeen.push_back(line);
      }
      EXPECT_EQ(seen, expectedSeen) << where;
      if (scannedFirst) hl.DetachFromText(text);
    }
  }
}

}  // namespace
}  // namespace ostrel
