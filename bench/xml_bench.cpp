// XML: the schemas, catalogues, MIME database and fontconfig files installed on this machine,
// repeated to about 8 MB, else a generated document of nested elements, attributes, comments and
// CDATA sections.
#include <random>

#include "corpus.h"

namespace {

std::string GeneratedXml() {
  std::mt19937 rng(42);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root xmlns:x=\"urn:x\">\n";
  while (text.size() < 8u << 20) {
    const std::string name = pick({"section", "para", "x:item", "entry"});
    text += "  <" + name + " id=\"n" + std::to_string(rng() % 1000) + "\" lang='en'>\n";
    for (int p = static_cast<int>(rng() % 6) + 1; p > 0; --p) {
      switch (rng() % 4) {
        case 0: text += "    <!-- " + pick({"note", "to do", "generated"}) + " -->\n"; break;
        case 1: text += "    <code><![CDATA[ if (a < b) return; ]]></code>\n"; break;
        case 2: text += "    <emphasis role=\"strong\">Text &amp; more text</emphasis>\n"; break;
        default: text += "    <empty/>\n"; break;
      }
    }
    text += "  </" + name + ">\n";
  }
  return text + "</root>\n";
}

std::string XmlCorpus() {
  std::string text = ostrel::bench::CorpusFromFiles({"/usr/share/xml", "/usr/share/mime", "/etc/fonts"},
                                                    {".xml", ".xsd", ".dtd", ".rng", ".conf"}, 8u << 20);
  return text.empty() ? GeneratedXml() : text;
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("xml", "", XmlCorpus);
  return true;
}();

}  // namespace
