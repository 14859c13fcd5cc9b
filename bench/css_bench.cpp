// CSS: the style sheets installed on this machine (documentation, toolkits, SDKs under /usr), else
// a generated sheet of rules, selectors, comments and values with units.
#include <random>

#include "corpus.h"

namespace {

std::string GeneratedCss() {
  std::mt19937 rng(42);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text;
  while (text.size() < 8u << 20) {
    text += "/* " + pick({"layout", "typography", "print styles"}) + " */\n";
    text += pick({"body", "div.content > p", "#main .sidebar a:hover", "ul li + li, h1, h2"}) + " {\n";
    for (int p = static_cast<int>(rng() % 8) + 2; p > 0; --p) {
      text += "  " + pick({"margin", "padding-top", "font-size", "border-left-width", "line-height"}) + ": " +
              std::to_string(rng() % 100) + pick({"px", "em", "%", "pt", ".5rem"}) + ";\n";
      text +=
          "  " + pick({"color", "background-color", "border-color"}) + ": #" + std::to_string(rng() % 999999) + ";\n";
    }
    text += "  font-family: 'DejaVu Sans', sans-serif;\n}\n\n";
  }
  return text;
}

std::string CssCorpus() {
  std::string text = ostrel::bench::CorpusFromFiles({"/usr/share", "/usr/lib"}, {".css"}, 8u << 20);
  return text.empty() ? GeneratedCss() : text;
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("css", "", CssCorpus);
  return true;
}();

}  // namespace
