// Golden examples: tests/highlight/examples/<language>[/<variant>]/<name>.<ext> next to the
// expected outputs <name>.<ext>.tokens (and .folds, .html where present). A difference fails and
// writes <name>.<ext>.tokens.new beside it; tools/promote-goldens copies the .new files over
// once a person has read the diff.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/formats.h"
#include "highlight/lang/registry.h"
#include "highlight/text_lines.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

struct Example {
  std::string language;
  std::string variant;
  fs::path path;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.path.string(); }

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool IsOutput(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (ext == ".html") {
    // An HTML page is an example of the HTML language unless it is the output of the file it names.
    fs::path source = p;
    source.replace_extension();
    return fs::is_regular_file(source);
  }
  return ext == ".tokens" || ext == ".folds" || ext == ".new";
}

std::vector<Example> Examples() {
  std::vector<Example> examples;
  const fs::path root(OSTREL_EXAMPLES_DIR);
  for (const Language& l : Languages()) {
    const fs::path dir = root / std::string(l.name);
    if (l.create == nullptr || !fs::is_directory(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file() || IsOutput(entry.path())) continue;
      const fs::path rel = fs::relative(entry.path().parent_path(), dir);
      examples.push_back({std::string(l.name), rel == "." ? "" : rel.string(), entry.path()});
    }
  }
  std::sort(examples.begin(), examples.end(), [](const Example& a, const Example& b) { return a.path < b.path; });
  return examples;
}

// What each golden kind is made of; a kind is checked where its file exists (tokens always).
struct GoldenKind {
  const char* suffix;
  bool required;
  std::string (*produce)(CustomHighlighter&, TextLines&);
};

std::string Tokens(CustomHighlighter& hl, TextLines& text) { return cli::FormatTokens(hl, text); }

// Only fold highlighters have fold levels; the kind is checked where a .folds file exists.
std::string Folds(CustomHighlighter& hl, TextLines& text) {
  auto* folding = dynamic_cast<CustomFoldHighlighter*>(&hl);
  return folding != nullptr ? cli::FormatFolds(*folding, text) : std::string("(not a fold highlighter)\n");
}

// The bytes of `ostrel-highlight --format html`, that is, of the window's Export to HTML.
std::string Html(CustomHighlighter& hl, TextLines& text) { return cli::FormatHtml(&hl, text, false).value_or(""); }

const GoldenKind kKinds[] = {
    {".tokens", true, Tokens},
    {".folds", false, Folds},
    {".html", false, Html},
};

class Golden : public testing::TestWithParam<Example> {};

TEST_P(Golden, MatchesExpectedOutput) {
  const Example& e = GetParam();
  const Language* language = FindLanguage(e.language);
  for (const GoldenKind& kind : kKinds) {
    const fs::path expected = e.path.string() + kind.suffix;
    if (!kind.required && !fs::exists(expected)) continue;
    auto hl = language->create();
    if (!e.variant.empty()) {
      ASSERT_TRUE(language->setVariant(*hl, e.variant)) << e.variant;
    }
    TextLines text(TextLines::SplitLines(ReadFile(e.path)));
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

INSTANTIATE_TEST_SUITE_P(Examples, Golden, testing::ValuesIn(Examples()), [](const testing::TestParamInfo<Example>& info) {
  std::string name = info.param.language + "_" + info.param.variant + "_" + info.param.path.filename().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
}  // namespace ostrel
