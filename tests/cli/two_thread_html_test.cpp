// The two-thread HTML export writes exactly the bytes of the one-thread export wherever the second
// thread starts: every line of the golden examples, random texts whose lines carry comments and
// strings across line ends, threads that do not meet near the split, and large texts where the
// split is chosen by size.
#include "cli/two_thread_html.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "cli/text_view.h"
#include "export/html_format.h"
#include "highlight/golden_examples.h"
#include "highlight/lang/registry.h"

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

std::string TwoThreads(const HighlighterFactory& create, const TextView& text, int splitLine, bool document = false) {
  std::string out;
  if (!StreamHtmlInTwo(
          create, text, document, [&](std::string_view piece) { out += piece; }, splitLine)) {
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

TEST(TwoThreadHtml, EverySplitOfTheExamplesGivesTheSameBytes) {
  int files = 0;
  for (const test::GoldenExample& example : test::GoldenExamples()) {
    if (example.input.extension() == ".html") continue;
    const HighlighterFactory create = FactoryFor(example.language, example.variant);
    const fs::path& path = example.expected;
    TextView text(Slurp(example.input));
    const std::string expected = OneThread(create, text);
    for (int split = 0; split < text.LineCount(); ++split) {
      ASSERT_EQ(TwoThreads(create, text, split), expected) << path << " from line " << split;
    }
    ++files;
  }
  EXPECT_GT(files, 30);
}

TEST(TwoThreadHtml, RandomTextsAtRandomSplits) {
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
      ASSERT_EQ(TwoThreads(FactoryFor(lang), text, split, document), expected)
          << lang << " from line " << split << ":\n"
          << source;
    }
  }
}

// Below the split the second thread writes no token for thousands of lines (they are empty), so its
// formatting stays the one it started with while the first thread's does not: they meet below
// them, or, past the lines whose ends the second thread keeps, the first thread writes the rest.
TEST(TwoThreadHtml, ThreadsThatDoNotMeetNearTheSplit) {
  for (int empty : {3000, 6000}) {
    std::string source;
    for (int i = 0; i < 300; ++i) source += "int f" + std::to_string(i) + "(int x) { return x * 2; } // c\n";
    source += std::string(static_cast<size_t>(empty), '\n');
    for (int i = 0; i < 300; ++i) source += "char* s" + std::to_string(i) + " = \"a /* b\"; // c\n";
    TextView text(source);
    const std::string expected = OneThread(FactoryFor("cpp"), text);
    for (int split : {299, 300, 301, 300 + empty - 1, 300 + empty}) {
      EXPECT_EQ(TwoThreads(FactoryFor("cpp"), text, split), expected) << empty << " empty lines, from line " << split;
    }
  }
}

TEST(TwoThreadHtml, LargeTextsSplitBySize) {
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
