// HTML: the HTML documentation installed on this machine (package documentation, Python's own
// pages), repeated to about 8 MB, else a generated page of nested elements, entities and comments.
#include <random>

#include "corpus.h"

namespace {

std::string GeneratedHtml() {
  std::mt19937 rng(42);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text = "<!DOCTYPE html>\n<html>\n<body>\n";
  while (text.size() < 8u << 20) {
    text += "<div class=\"" + pick({"section", "note", "example"}) + "\">\n";
    for (int p = static_cast<int>(rng() % 6) + 1; p > 0; --p) {
      switch (rng() % 4) {
        case 0: text += "  <!-- " + pick({"note", "to do", "generated"}) + " -->\n"; break;
        case 1: text += "  <p>Text &amp; more &copy; text<br>with a break</p>\n"; break;
        case 2: text += "  <a href=\"page.html#top\" title=top>link</a>\n"; break;
        default: text += "  <ul><li>one</li><li>two</li></ul>\n"; break;
      }
    }
    text += "</div>\n";
  }
  return text + "</body>\n</html>\n";
}

std::string HtmlCorpus() {
  std::string text =
      ostrel::bench::CorpusFromFiles({"/usr/share/doc", "/root/.pyenv/versions"}, {".html", ".htm"}, 8u << 20);
  return text.empty() ? GeneratedHtml() : text;
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("html", "", HtmlCorpus);
  return true;
}();

}  // namespace
