// PHP: the PHP sources installed on this machine (SDKs and libraries under /usr), else a generated
// text of classes, functions, comments and strings with embedded variables.
#include <random>

#include "corpus.h"

namespace {

// Registers a supplier of PHP text under the name "php". PhpCorpus asks for installed .php files
// first and falls back to GeneratedPhp only when CorpusFromFiles returns an empty string. The
// generator draws from an engine with a fixed seed, so a given build produces the same text on
// every run and timings stay comparable.
std::string GeneratedPhp() {
  std::mt19937 rng(42);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text = "<?php\nnamespace App\\Generated;\n\n";
  int n = 0;
  // The shift binds tighter than the comparison, so the limit is 8 * 1048576 = 8388608 bytes. It
  // is tested only between classes, so the text ends with a whole class, slightly over the limit.
  while (text.size() < 8u << 20) {
    text += "/**\n * " + pick({"Handles one request.", "A small repository.", "See the manual."}) +
            "\n * @param array $options\n */\nclass C" + std::to_string(n++) + " extends " +
            pick({"Base", "Controller", "Model"}) + "\n{\n";
    for (int m = 0; m < 8; ++m) {
      text += "    private $field" + std::to_string(m) + " = " + std::to_string(rng() % 100000) + ";\n";
      text += "    public function m" + std::to_string(m) + "($request, array $items = array())\n    {\n";
      text += "        # " + pick({"cached", "lazy", "guarded"}) + "\n";
      text += "        foreach ($items as $key => $value) { $this->total += $value * 1.5; } // sum\n";
      text += "        if (isset($items['name']) && $request->get(\"id\") !== null) {\n";
      text += "            echo \"Hello {$items['name']}, you have $count new {$this->kind} messages\\n\";\n";
      text += "        }\n        return '" + pick({"done", "it\\'s fine", "ok"}) + "';\n    }\n";
    }
    text += "}\n\n";
  }
  return text;
}

std::string PhpCorpus() {
  std::string text = ostrel::bench::CorpusFromFiles({"/usr/share", "/usr/lib"}, {".php"}, 8u << 20);
  return text.empty() ? GeneratedPhp() : text;
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("php", "", PhpCorpus);
  return true;
}();

}  // namespace
