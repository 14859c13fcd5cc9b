// Golden examples (see golden_examples.h for where they stand): an output that differs fails and
// writes <expected>.new beside the expected file; tools/promote-goldens copies the .new files over
// once a person has read the diff.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/html_format.h"
#include "highlight/golden_examples.h"
#include "highlight/lang/registry.h"
#include "highlight/text_formats.h"
#include "highlight/text_lines.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

using test::GoldenExample;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What each golden kind is made of; a kind is checked where its file exists (tokens always).
struct GoldenKind {
  const char* suffix;
  bool required;
  std::string (*produce)(CustomHighlighter&, TextLines&);
};

std::string Tokens(CustomHighlighter& hl, TextLines& text) { return FormatTokens(hl, text); }

// Only fold highlighters have fold levels; the kind is checked where a .folds file exists.
std::string Folds(CustomHighlighter& hl, TextLines& text) {
  auto* folding = dynamic_cast<CustomFoldHighlighter*>(&hl);
  return folding != nullptr ? FormatFolds(*folding, text) : std::string("(not a fold highlighter)\n");
}

// The bytes of `ostrel-highlight --format html`, that is, of the window's Export to HTML.
std::string Html(CustomHighlighter& hl, TextLines& text) { return FormatHtml(&hl, text, false).value_or(""); }

const GoldenKind kKinds[] = {
    {".tokens", true, Tokens},
    {".folds", false, Folds},
    {".html", false, Html},
};

class Golden : public testing::TestWithParam<GoldenExample> {};

TEST_P(Golden, MatchesExpectedOutput) {
  const GoldenExample& e = GetParam();
  const Language* language = FindLanguage(e.language);
  for (const GoldenKind& kind : kKinds) {
    const fs::path expected = e.expected.string() + kind.suffix;
    if (!kind.required && !fs::exists(expected)) continue;
    auto hl = language->create();
    if (!e.variant.empty()) {
      ASSERT_TRUE(language->setVariant(*hl, e.variant)) << e.variant;
    }
    TextLines text(TextLines::SplitLines(ReadFile(e.input)));
    const std::string actual = kind.produce(*hl, text);
    const fs::path fresh = expected.string() + ".new";
    if (!fs::exists(expected) || ReadFile(expected) != actual) {
      std::ofstream(fresh, std::ios::binary) << actual;
      ADD_FAILURE() << expected << " differs (or is missing); see " << fresh;
    } else {
      fs::remove(fresh);
    }
  }
}

std::string TestName(const testing::TestParamInfo<GoldenExample>& info) {
  std::string name = info.param.language + "_" + info.param.variant + "_" + info.param.input.filename().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, Golden, testing::ValuesIn(test::GoldenExamples()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
}  // namespace ostrel
