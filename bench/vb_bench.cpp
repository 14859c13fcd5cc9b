// Visual Basic: no VBScript or BASIC sources are installed here, so the corpus is a generated
// module of about 8 MB with procedures, declarations, comments, strings, dates and arithmetic in
// the proportions of real VB6 and VBScript code.
#include <random>

#include "corpus.h"

namespace {

// Supplies the text for the language "vb" purely by generation, with no search for files. Each
// pass of the outer loop writes one complete function, whose body is a random run of statements,
// until the text reaches 8 MiB. The seed is fixed, so one build gets the same module on every run.
std::string VbCorpus() {
  std::mt19937 rng(42);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text = "Attribute VB_Name = \"Module1\"\nOption Explicit\n\n";
  while (text.size() < 8u << 20) {
    const std::string name = pick({"LoadSettings", "SaveRecord", "ParseLine", "UpdateTotals", "ShowReport"});
    text += pick({"Public ", "Private ", ""}) + std::string("Function ") + name + "(ByVal " +
            pick({"index", "fileName", "count"}) + " As " + pick({"Long", "String", "Integer", "Variant"}) + ") As " +
            pick({"Boolean", "Double", "String"}) + "\n";
    // Gives 4 to 19 body lines: a remainder of 0 makes 4, a remainder of 15 makes 19.
    const int statements = 4 + static_cast<int>(rng() % 16);
    for (int s = 0; s < statements; ++s) {
      switch (rng() % 9) {
        case 0: text += "    ' " + pick({"check the input first", "TODO: handle errors", "see the manual"}) + "\n"; break;
        case 1:
          text += "    Dim " + pick({"total", "i", "result", "buffer"}) + " As " + pick({"Long", "String", "Double"}) +
                  "\n";
          break;
        case 2:
          text += "    " + pick({"total", "result"}) + " = " + pick({"total", "Val(s)", "Len(name)"}) + " + " +
                  std::to_string(rng() % 1000) + " * 1.5E+2\n";
          break;
        case 3:
          // Quotes inside a VB string are doubled, so the third choice ends in three: two for the
          // quote after file and one that closes the string.
          text += "    MsgBox \"" + pick({"Record saved", "The number is ", "Could not open \"\"file\"\""}) +
                  "\" & CStr(i), vbOKOnly\n";
          break;
        case 4:
          text += "    If " + pick({"i", "total"}) + " <> 0 And " + pick({"ok", "Not done"}) + " Then Exit Function\n";
          break;
        case 5: text += "    For i = 1 To UBound(items): total = total + items(i): Next i\n"; break;
        case 6: text += "    start = #" + pick({"1/1/2000", "12/31/1999 23:59"}) + "#  ' a date literal\n"; break;
        case 7: text += "    Rem " + pick({"legacy comment", "old style remark"}) + "\n"; break;
        default: text += "\n"; break;
      }
    }
    text += "End Function\n\n";
  }
  return text;
}

// The initializer runs for its side effect, the registration. It passes VbCorpus without calling
// it, so no text is built at this point.
const bool registered = [] {
  ostrel::bench::RegisterLanguage("vb", "", VbCorpus);
  return true;
}();

}  // namespace
