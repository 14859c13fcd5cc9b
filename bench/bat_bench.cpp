// Batch files: the .bat and .cmd files installed on this machine (build tools' and compilers'
// scripts, launcher shims, examples), repeated to about 8 MB; a generated script when none are
// found.
#include <random>

#include "corpus.h"

namespace {

std::string GeneratedBatch() {
  std::mt19937 rng(42);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text;
  while (text.size() < 8u << 20) {
    switch (rng() % 8) {
      case 0: text += "@echo off\n"; break;
      case 1: text += "rem " + pick({"build the project", "clean up temporary files", "see README"}) + "\n"; break;
      case 2:
        text += ":: " + pick({"configuration", "main loop"}) + "\n:" + pick({"start", "loop", "end"}) + "\n";
        break;
      case 3:
        text += "set " + pick({"PATH", "ROOT", "CFG"}) + "=%" + pick({"PATH", "~dp0", "1"}) + "%;C:\\Tools\\bin\n";
        break;
      case 4: text += "if errorlevel 1 goto " + pick({"error", "end"}) + "\n"; break;
      case 5: text += "for %%f in (*.obj *.tmp) do del \"%%f\"\n"; break;
      case 6: text += "echo Building version 1.2.3 for %TARGET% ...\n"; break;
      default: text += "copy /y %SRC%\\*.dll \"%DEST%\" > nul 2>&1\n"; break;
    }
  }
  return text;
}

std::string BatCorpus() {
  std::string text =
      ostrel::bench::CorpusFromFiles({"/usr/share", "/usr/lib/node_modules"}, {".bat", ".cmd"}, 8u << 20);
  return text.empty() ? GeneratedBatch() : text;
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("bat", "", BatCorpus);
  return true;
}();

}  // namespace
