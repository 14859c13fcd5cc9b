// The two-thread HTML export writes exactly the bytes of the one-thread export, wherever the
// second thread takes over and whether it scanned down to there or started from a guess: every
// meeting point of the golden examples, random texts whose lines carry comments and strings
// across line ends, and large texts where the threads agree on the meeting point themselves.
#include "cli/two_thread_html.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "export/html_format.h"
#include "highlight/golden_examples.h"
#include "highlight/lang/registry.h"
#include "highlight/text_view.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;

HighlighterFactory FactoryFor(const std::string& lang, const std::string& variant = {}) {
  return [lang, variant]() {
    const Language* l = FindLanguage(lang);
    std::unique_ptr<CustomHighlighter> hl = l->create();
    if (!variant.empty() && l->setVariant != nullptr) l->setVariant(*hl, variant);
    return hl;
  };
}

std::string OneThread(const HighlighterFactory& create, TextView& text, bool document = false) {
  std::unique_ptr<CustomHighlighter> hl = create();
  std::string out;
  if (!StreamHtml(hl.get(), text, document, [&](std::string_view piece) { out += piece; })) return "<nothing>";
  return out;
}

std::string TwoThreads(const HighlighterFactory& create, const TextView& text, int splitLine, bool document = false,
                       int takeOverLine = -1, int firstTakeOverLine = -1, bool guess = false) {
  std::string out;
  if (!StreamHtmlInTwo(
          create, text, document, [&](std::string_view piece) { out += piece; }, splitLine, takeOverLine,
          firstTakeOverLine, guess)) {
    return "<nothing>";
  }
  return out;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(TwoThreadHtml, EveryMeetingPointOfTheExamplesGivesTheSameBytes) {
  int files = 0;
  for (const test::GoldenExample& example : test::GoldenExamples()) {
    if (example.input.extension() == ".html") continue;
    const HighlighterFactory create = FactoryFor(example.language, example.variant);
    const fs::path& path = example.expected;
    TextView text(Slurp(example.input));
    const std::string expected = OneThread(create, text);
    for (int split = 0; split < text.LineCount(); ++split) {
      ASSERT_EQ(TwoThreads(create, text, split), expected) << path << " from line " << split;
      // The second thread starts at the split, and at its take-over lines, from a guess.
      ASSERT_EQ(TwoThreads(create, text, split, false, -1, -1, true), expected)
          << path << " from line " << split << ", guessed";
      if (split > 0) {
        ASSERT_EQ(TwoThreads(create, text, split, false, split / 2, -1, true), expected)
            << path << " from line " << split << ", guessed, taken over from " << split / 2;
      }
      // The second thread also takes over the end of the first thread's part: from its first
      // line, from the middle, from the line before the split.
      for (int takeOver : {0, split / 2, split - 1}) {
        if (takeOver < 0 || takeOver >= split) continue;
        ASSERT_EQ(TwoThreads(create, text, split, false, takeOver), expected)
            << path << " from line " << split << ", taken over from " << takeOver;
      }
      // The first thread takes over the end of the second one's part: right behind the split,
      // further down, on the last line.
      const int n = text.LineCount();
      for (int firstTakeOver : {split + 1, split + 3, (split + n) / 2, n - 1}) {
        if (firstTakeOver <= split || firstTakeOver >= n) continue;
        ASSERT_EQ(TwoThreads(create, text, split, false, -1, firstTakeOver), expected)
            << path << " from line " << split << ", the first thread taking over from " << firstTakeOver;
      }
    }
    ++files;
  }
  EXPECT_GT(files, 30);
}

TEST(TwoThreadHtml, RandomTextsAtRandomMeetingPoints) {
  std::mt19937 rng(5);
  const char* pieces[] = {"begin", " ",    "end;", "{", "}",  "(*", "*)", "/*",  "*/", "'",  "\"",         "<a>",
                          "</a>",  "<!--", "-->",  "x", "12", "  ", "//", "#if", "&",  "\t", "<b x=\"1\">"};
  for (const char* lang : {"pas", "cpp", "html", "xml", "css", "js", "perl", "sql", "python", "ini", "php", "java"}) {
    for (int round = 0; round < 40; ++round) {
      std::string source;
      for (int line = static_cast<int>(2 + rng() % 30); line > 0; --line) {
        for (int n = static_cast<int>(rng() % 6); n > 0; --n) source += pieces[rng() % std::size(pieces)];
        source += '\n';
      }
      TextView text(source);
      const bool document = rng() % 4 == 0;
      const std::string expected = OneThread(FactoryFor(lang), text, document);
      const int split = static_cast<int>(rng() % static_cast<unsigned>(text.LineCount()));
      const int takeOver = split > 0 && rng() % 2 == 0 ? static_cast<int>(rng() % static_cast<unsigned>(split)) : -1;
      const int after = text.LineCount() - split;
      const int firstTakeOver =
          takeOver < 0 && after > 1 && rng() % 2 == 0 ? split + 1 + static_cast<int>(rng() % (after - 1)) : -1;
      const bool guess = rng() % 2 == 0;
      ASSERT_EQ(TwoThreads(FactoryFor(lang), text, split, document, takeOver, firstTakeOver, guess), expected)
          << lang << " from line " << split << ", taken over from " << takeOver << " and by the first thread from "
          << firstTakeOver << (guess ? ", guessed" : "") << ":\n"
          << source;
    }
  }
}

// A guess that stays wrong for thousands of lines (the split inside a long comment): the threads
// can only agree below the comment, past the lines whose every record is kept.
TEST(TwoThreadHtml, AGuessWrongForThousandsOfLines) {
  std::string source;
  for (int i = 0; i < 300; ++i) source += "int f" + std::to_string(i) + "(int x) { return x * 2; }\n";
  source += "/* a comment\n";
  for (int i = 0; i < 6000; ++i) source += "   line " + std::to_string(i) + " of it, int y = \"no string\";\n";
  source += "*/\n";
  for (int i = 0; i < 2000; ++i) source += "char* s" + std::to_string(i) + " = \"a /* b\"; // c\n";
  TextView text(source);
  const std::string expected = OneThread(FactoryFor("cpp"), text);
  for (int split : {1000, 4500, 6250, 7000}) {
    EXPECT_EQ(TwoThreads(FactoryFor("cpp"), text, split, false, -1, -1, true), expected) << "from line " << split;
    EXPECT_EQ(TwoThreads(FactoryFor("cpp"), text, split, false, split / 2, -1, true), expected)
        << "from line " << split << ", taken over from " << split / 2;
  }
}

TEST(TwoThreadHtml, LargeTextsWhereTheThreadsChooseTheMeetingPoint) {
  struct Case {
    const char* lang;
    const char* unit;
  } cases[] = {
      {"pas",
       "procedure P{$IFDEF X}(a: Integer){$ENDIF};\nbegin\n  { a comment\n  over lines }\n  x := 'it''s';\nend;\n"},
      {"xml", "<root a=\"1\">\n  <!-- a comment\n  over lines -->\n  <item>text &amp; more</item>\n</root>\n"},
      {"ini", "[section]\nkey=value ; note\n\n"},
  };
  for (const Case& c : cases) {
    std::string source;
    while (source.size() < (size_t{3} << 20)) source += c.unit;
    TextView text(source);
    const std::string expected = OneThread(FactoryFor(c.lang), text);
    EXPECT_EQ(TwoThreads(FactoryFor(c.lang), text, -1), expected) << c.lang;
  }
}

}  // namespace
}  // namespace ostrel::cli
