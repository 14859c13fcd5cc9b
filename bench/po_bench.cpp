// PO catalogues: installed catalogues are compiled (.mo), so the corpus is a generated catalogue
// of about 8 MB: a header entry, then entries with reference, flag, previous-value and
// translator comments, contexts, plural forms and strings continued over several lines.
#include <random>

#include "corpus.h"

namespace {

// Supplies the text for the language "po": PoCorpus prefers .po files found on disk and calls
// GeneratedCatalogue only when that search yields an empty string. The generator writes one
// header, then appends whole entries until the text reaches 8 MiB. Its seed is fixed, so repeated
// runs of one build measure the same bytes.
std::string GeneratedCatalogue() {
  std::mt19937 rng(42);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text =
      "# German translation.\nmsgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: editor 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";
  while (text.size() < 8u << 20) {
    text += "#: src/" + pick({"main.c", "dialogs/open.c", "lib/util.c"}) + ":" + std::to_string(rng() % 2000) +
            " src/" + pick({"menu.c", "status.c"}) + ":" + std::to_string(rng() % 900) + "\n";
    // The optional lines are drawn independently, so an entry may have none or all of them. They
    // must stay ahead of msgid, with msgctxt last, to form a valid entry.
    if (rng() % 4 == 0) text += "#. " + pick({"TRANSLATORS: keep it short", "Shown in the title bar"}) + "\n";
    if (rng() % 5 == 0) text += "#, fuzzy, c-format\n#| msgid \"Cannot open %s\"\n";
    if (rng() % 6 == 0) text += "msgctxt \"" + pick({"menu", "status", "verb"}) + "\"\n";
    switch (rng() % 3) {
      case 0:
        text += "msgid \"" + pick({"Cannot open file \\\"%s\\\"", "Save changes?", "_File"}) + "\"\nmsgstr \"" +
                pick({"Datei \\\"%s\\\" kann nicht geöffnet werden", "Änderungen speichern?", "_Datei"}) + "\"\n\n";
        break;
      case 1:
        // Two msgstr forms match the nplurals=2 declared in the header; change both together.
        text += "msgid \"%d line\"\nmsgid_plural \"%d lines\"\nmsgstr[0] \"%d Zeile\"\nmsgstr[1] \"%d Zeilen\"\n\n";
        break;
      // An empty first string followed by continuation lines: the msgid opens like the header's
      // but is not empty.
      default:
        text +=
            "msgid \"\"\n\"The document has been changed since it was opened. \"\n\"Save it now?\"\n"
            "msgstr \"\"\n\"Das Dokument wurde seit dem Öffnen geändert. \"\n\"Jetzt speichern?\"\n\n";
        break;
    }
  }
  return text;
}

std::string PoCorpus() {
  std::string text = ostrel::bench::CorpusFromFiles({"/usr/share/locale", "/usr/share/doc"}, {".po"}, 8u << 20);
  return text.empty() ? GeneratedCatalogue() : text;
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("po", "", PoCorpus);
  return true;
}();

}  // namespace
