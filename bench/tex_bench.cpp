// TeX: the LaTeX sources installed on this machine (.tex, .sty, .cls, .dtx; few here), repeated
// to about 8 MB; a generated LaTeX document when none are found.
#include <random>

#include "corpus.h"

namespace {

// Supplies the text for the language "tex", from files on disk when CorpusFromFiles finds some and
// otherwise from GeneratedLatex. The generator opens a document, appends randomly chosen fragments
// up to 8 MiB and closes the document last. A fixed seed keeps the text the same between runs of
// one build.
std::string GeneratedLatex() {
  std::mt19937 rng(42);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text = "\\documentclass[a4paper,11pt]{article}\n\\usepackage[utf8]{inputenc}\n\\begin{document}\n";
  while (text.size() < 8u << 20) {
    switch (rng() % 6) {
      case 0: text += "\\section{" + pick({"Introduction", "Related work", "Results"}) + "}\\label{sec:x}\n"; break;
      case 1: text += "% " + pick({"TODO: rewrite this paragraph", "see the appendix"}) + "\n"; break;
      case 2: text += "The value $x_{i} = \\frac{a}{b}$ grows with \\emph{every} step, see~\\cite{knuth84}.\n"; break;
      // The escaped percent sign is ordinary text here, whereas the bare one in case 1 starts a
      // comment that runs to the line's end.
      case 3: text += "\\begin{itemize}\n  \\item[a)] first \\% of cases\n  \\item second\n\\end{itemize}\n"; break;
      case 4: text += "Grüße aus Zürich --- “quoted” text with 50\\,\\% and \\{braces\\}.\n"; break;
      default: text += "\n"; break;
    }
  }
  // Added after the size loop, so the document is closed whatever fragment came last.
  return text + "\\end{document}\n";
}

std::string TexCorpus() {
  std::string text =
      ostrel::bench::CorpusFromFiles({"/usr/share/texmf", "/usr/share/texlive", "/usr/share/texmf-dist", "/usr/lib"},
                                     {".tex", ".sty", ".cls", ".dtx"}, 8u << 20);
  return text.empty() ? GeneratedLatex() : text;
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("tex", "", TexCorpus);
  return true;
}();

}  // namespace
