// C/C++: about 8 MB of the C and C++ headers installed on this machine (libc, kernel, Qt, ...),
// falling back to a generated source with comments, directives, strings and code when none are found.
#include <random>

#include "corpus.h"

namespace {

// The fixed seed makes the random sequence the same on every run, so timings of the generated
// input can be compared between runs.
std::string GeneratedCpp() {
  std::mt19937 rng(7);
  auto pick = [&](std::initializer_list<const char*> items) {
    // The remainder keeps the index inside the list: with 3 items it is 0, 1 or 2. An empty list
    // would divide by zero.
    return std::string(*(items.begin() + rng() % items.size()));
  };
  std::string text;
  // The shift binds tighter than the comparison, so the limit is 8 * 1048576 = 8388608 bytes. It
  // is tested between constructs, so the last one is always complete.
  while (text.size() < 8u << 20) {
    switch (rng() % 8) {
      case 0:
        text += "/*\n * " + pick({"Returns the number of bytes written.", "Caller owns the buffer."}) + "\n */\n";
        break;
      case 1:
        // The third body begins with a backslash and a line break, which carries the directive
        // over to a second line.
        text += "#define " + pick({"MAX_LEN", "FLAG_X", "ALIGN(x)"}) + " " +
                pick({"4096", "(1u << 3)", "\\\n  ((x) + 7 & ~7)"}) + "\n";
        break;
      case 2: text += "#include <" + pick({"stdio.h", "stdlib.h", "vector", "string.h"}) + ">\n"; break;
      case 3:
        text += "static int " + pick({"parse", "emit", "lookup"}) + "(const char *s, size_t n);  // " +
                pick({"see above", "TODO"}) + "\n";
        break;
      case 4:
        text += "  if (" + pick({"n > 0 && s[0] == '#'", "p->next != NULL", "x >= 0x7FUL"}) + ") {\n    return " +
                pick({"-1", "n * 2.5e-3", "count++"}) + ";\n  }\n";
        break;
      case 5: text += "  printf(\"" + pick({"%d items\\n", "error: %s\\n", "done"}) + "\", value);\n"; break;
      case 6:
        text += "typedef struct " + pick({"node", "entry"}) + " { unsigned long key; struct node *next; } node_t;\n";
        break;
      default: text += "\n"; break;
    }
  }
  return text;
}

std::string CppCorpus() {
  std::string text = ostrel::bench::CorpusFromFiles({"/usr/include"}, {".h", ".hpp", ".c", ".cc", ".cpp"}, 8u << 20);
  return text.empty() ? GeneratedCpp() : text;
}

// The initializer exists for its side effect: it registers the benchmarks during static
// initialization. CppCorpus is only passed as a pointer here, so no header is read until a
// benchmark asks for its input.
const bool registered = [] {
  ostrel::bench::RegisterLanguage("cpp", "", CppCorpus);
  return true;
}();

}  // namespace
