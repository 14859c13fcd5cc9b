// Python: the installed standard library (about 8 MB of real .py sources), or a generated module
// when none is installed.
#include "corpus.h"

namespace {

std::string PythonCorpus() {
  std::string text = ostrel::bench::CorpusFromFiles(
      {"/usr/lib/python3", "/usr/lib/python3.11", "/usr/lib/python3.10", "/usr/lib/python3.12"}, {".py"}, 8u << 20);
  if (!text.empty()) return text;
  return ostrel::bench::Repeat(
      "class Converter(object):\n    '''Holds a scale.\n\n    Usage: convert(x)\n    '''\n\n"
      "    def __init__(self, offset=32.0, factor=1.8e0):\n        self.offset = offset  # degrees\n"
      "        self.mask = 0x1F\n\n    def convert(self, value):\n"
      "        return \"%s -> %.1f\" % (value, value * self.factor + self.offset)\n\n",
      8u << 20);
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("python", "", PythonCorpus);
  return true;
}();

}  // namespace
