// The golden examples: tests/highlight/examples/<language>/<name>.<ext>, or
// <language>/<variant>/<name>.<ext> for an example of one variant, each next to its expected
// outputs <name>.<ext>.tokens (and .folds, .html where present). An input that is read in several
// variants stands once at the language's root, and each variant keeps its expected outputs in its
// own folder: pas/modes.pas with pas/fpc/modes.pas.tokens, pas/tp/modes.pas.tokens and so on. To
// run such an input in one more variant, put an empty <variant>/<name>.<ext>.tokens beside the
// others; the failing run writes what to promote.
#pragma once

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "highlight/lang/registry.h"

namespace ostrel::test {

struct GoldenExample {
  std::string language;  // the registry's name
  std::string variant;   // "" for the language's default
  std::filesystem::path input;
  std::filesystem::path expected;  // the expected outputs are this path plus .tokens, .folds, .html
};

inline void PrintTo(const GoldenExample& e, std::ostream* os) { *os << e.expected.string(); }

inline bool IsGoldenOutput(const std::filesystem::path& p) {
  namespace fs = std::filesystem;
  const std::string ext = p.extension().string();
  if (ext == ".html") {
    // An HTML page is an example of the HTML language unless it is the output of the input it
    // names: beside it, or in the folder above for the output of one variant.
    fs::path source = p;
    source.replace_extension();
    return fs::is_regular_file(source) || fs::is_regular_file(p.parent_path().parent_path() / source.filename());
  }
  return ext == ".tokens" || ext == ".folds" || ext == ".new";
}

// Every input once per expected output it has, in the order of the expected files' paths.
inline std::vector<GoldenExample> GoldenExamples() {
  namespace fs = std::filesystem;
  std::vector<GoldenExample> examples;
  const fs::path root(OSTREL_EXAMPLES_DIR);
  for (const Language& l : Languages()) {
    const fs::path dir = root / std::string(l.name);
    if (l.create == nullptr || !fs::is_directory(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const fs::path& input = entry.path();
      if (!entry.is_regular_file() || IsGoldenOutput(input)) continue;
      const fs::path rel = fs::relative(input.parent_path(), dir);
      if (rel != ".") {
        examples.push_back({std::string(l.name), rel.string(), input, input});
        continue;
      }
      bool inVariants = false;
      for (const auto& variant : fs::directory_iterator(dir)) {
        const fs::path expected = variant.path() / input.filename();
        if (variant.is_directory() && !fs::exists(expected) && fs::exists(expected.string() + ".tokens")) {
          examples.push_back({std::string(l.name), variant.path().filename().string(), input, expected});
          inVariants = true;
        }
      }
      if (!inVariants || fs::exists(input.string() + ".tokens")) {
        examples.push_back({std::string(l.name), "", input, input});
      }
    }
  }
  std::sort(examples.begin(), examples.end(),
            [](const GoldenExample& a, const GoldenExample& b) { return a.expected < b.expected; });
  return examples;
}

}  // namespace ostrel::test
