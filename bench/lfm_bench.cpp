// Form files: few are installed anywhere, so the corpus is generated: about 8 MB of forms with
// nested components, collections of items, lists, strings with character codes, hexadecimal
// colours and comments, in the proportions of real form files.
#include <random>

#include "corpus.h"

namespace {

// Writes whole forms one after another, each a top-level object closed by its own `end`, until the
// limit is passed.
std::string LfmCorpus() {
  std::mt19937 rng(42);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text;
  int form = 0;
  while (text.size() < 8u << 20) {
    // Incremented before use, so the first form is `Form1: TForm1`.
    const std::string name = std::to_string(++form);
    text += "object Form" + name + ": TForm" + name +
            "\n  Left = 352\n  Height = 240\n  Caption = 'Address book'\n  Font.Height = -11\n";
    // Gives 3 to 12 components. Their index `c` is part of the name, so names do not repeat within
    // a form.
    const int components = 3 + static_cast<int>(rng() % 10);
    for (int c = 0; c < components; ++c) {
      const std::string indent = "  ";
      text += indent + pick({"object", "inherited", "inline"}) + " " + pick({"Button", "Label", "Grid", "Panel"}) +
              std::to_string(c) + ": T" + pick({"Button", "Label", "StringGrid", "Panel"}) + "\n";
      text += indent + "  Left = " + std::to_string(rng() % 800) + "\n" + indent +
              "  Top = " + std::to_string(rng() % 600) + "\n";
      switch (rng() % 5) {
        case 0:
          // The doubled quote is an escaped quote inside the string, and `#13#10` are character
          // codes standing between two quoted parts. One value thus mixes strings, an operator and
          // codes.
          text += indent + "  Hint = 'It''s the ' + 'second'#13#10'line'\n" + indent + "  Color = $00FFCC80\n";
          break;
        case 1:
          text += indent + "  Columns = <\n";
          for (int i = 0; i < 3; ++i) {
            text += indent + "    item\n" + indent + "      Title.Caption = 'Column " + std::to_string(i) + "'\n" +
                    indent + "      Width = 1.5E2\n" + indent + "    end";
            // The item's `end` is written without a line break so that the last one, at `i == 2`,
            // can be followed directly by the `>` that closes the collection; the others get only
            // the line break.
            text += i == 2 ? ">\n" : "\n";
          }
          break;
        case 2: text += indent + "  Anchors = [akTop, akLeft, akRight]\n" + indent + "  OnClick = ButtonClick\n"; break;
        case 3:
          text += indent + "  Lines.Strings = (\n" + indent + "    'first line'\n" + indent + "    'second line'\n" +
                  indent + "  )\n";
          break;
        default: text += indent + "  { a note kept with the form }\n" + indent + "  TabOrder = 0\n"; break;
      }
      text += indent + "end\n";
    }
    text += "end\n";
  }
  return text;
}

// Registers during static initialization; the corpus is built later, on first use.
const bool registered = [] {
  ostrel::bench::RegisterLanguage("lfm", "", LfmCorpus);
  return true;
}();

}  // namespace
