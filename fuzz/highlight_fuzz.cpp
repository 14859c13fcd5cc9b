// Fuzzes one highlighter (or, without a fixed language, the one the first byte picks).
// Input: text, optionally followed by the byte pair 0x00 0xFF and a stream of edit operations.
// Any breach of the checks aborts, so libFuzzer records the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/checks.h"
#include "highlight/lang/registry.h"
#include "highlight/text_lines.h"

namespace {

using ostrel::CustomHighlighter;
using ostrel::TextLines;

// Turns each input into a text and a stream of edits, scans the text once in full, then alternates
// small batches of edits with rescans. After each batch the highlighter's state must equal that of
// a fresh scan, which tests that incremental work misses nothing. One highlighter and one text
// live through the whole input, so state left by earlier batches carries into later ones. The
// checks return an empty string on success, and other results go to Breach, which aborts.
[[noreturn]] void Breach(const std::string& what) {
  std::fprintf(stderr, "highlighter check failed: %s\n", what.c_str());
  std::abort();
}

// Keeps pointers to the registry's own elements, so the container behind Languages() must outlive
// the list.
std::vector<const ostrel::Language*> Available() {
  std::vector<const ostrel::Language*> all;
  for (const auto& l : ostrel::Languages()) {
    if (l.create != nullptr) all.push_back(&l);
  }
  return all;
}

// Reads edit operations until the stream runs out: kind, line, count and inline line text.
class Ops {
public:
  explicit Ops(std::string_view data) : data_(data) {}
  bool Empty() const { return pos_ >= data_.size(); }
  // Past the end this yields 0 instead of failing, so an operation cut short is completed with
  // zeros.
  std::uint8_t Byte() { return pos_ < data_.size() ? static_cast<std::uint8_t>(data_[pos_++]) : 0; }
  // The length is 0 to 23 and substr shortens it to what is left: a length byte of 30 asks for 6
  // bytes, but gets 4 if only 4 remain. Advancing by the size obtained keeps pos_ within the data,
  // as substr requires.
  std::string Text() {
    size_t len = Byte() % 24;
    std::string s(data_.substr(pos_, len));
    pos_ += s.size();
    // The result is used as a single line, so it must hold no line breaks.
    for (char& c : s) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    return s;
  }

private:
  std::string_view data_;
  size_t pos_ = 0;
};

void Check(CustomHighlighter& hl, TextLines& text, const ostrel::Language& language) {
  const auto options = ostrel::test::CoverageOptionsFor(language.name);
  for (int i = 0; i < text.LineCount(); ++i) {
    std::string why = ostrel::test::CheckLineCoverage(hl, i, options);
    if (!why.empty()) Breach("line " + std::to_string(i) + ": " + why);
  }
}

}  // namespace

#ifdef OSTREL_FUZZ_LANGUAGE
// A language without a highlighter yet has nothing to fuzz: leave at once instead of idling.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const ostrel::Language* language = ostrel::FindLanguage(OSTREL_FUZZ_LANGUAGE);
  if (language == nullptr || language->create == nullptr) {
    std::fprintf(stderr, "no highlighter for %s yet\n", OSTREL_FUZZ_LANGUAGE);
    std::exit(0);
  }
  return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  static const std::vector<const ostrel::Language*> available = Available();
  const ostrel::Language* language = nullptr;
#ifdef OSTREL_FUZZ_LANGUAGE
  language = ostrel::FindLanguage(OSTREL_FUZZ_LANGUAGE);
  if (language == nullptr || language->create == nullptr) return 0;
#else
  // Without a first byte there is no choice to read, and an empty list would make the remainder
  // below divide by zero.
  if (input.empty() || available.empty()) return 0;
  language = available[static_cast<std::uint8_t>(input[0]) % available.size()];
  input.remove_prefix(1);
#endif
  if (input.size() > 64 * 1024) return 0;

  std::string_view body = input, edits;
  // The explicit length is needed because the literal starts with a zero byte and would otherwise
  // read as empty. Only the first pair separates; without one, edits stays empty and no batch
  // runs.
  if (size_t sep = input.find(std::string_view("\0\xFF", 2)); sep != std::string_view::npos) {
    body = input.substr(0, sep);
    edits = input.substr(sep + 2);
  }

  auto hl = language->create();
  if (!language->variants.empty() && !body.empty()) {
    // The variant comes from the body's last byte, which also remains part of the text.
    language->setVariant(*hl, language->variants[static_cast<std::uint8_t>(body.back()) % language->variants.size()]);
  }
  TextLines text(TextLines::SplitLines(body));
  hl->AttachToText(text);
  hl->SetCurrentText(&text);
  hl->ScanInvalidLines();
  Check(*hl, text, *language);
  if (std::string why = ostrel::test::CheckWalkEndsInStoredStates(*hl, text); !why.empty()) Breach(why);
  if (std::string why = ostrel::test::CheckFoldLevelsNotNegative(*hl, text); !why.empty()) Breach(why);
  if (std::string why = ostrel::test::CheckNodeListsMatchLevels(*hl, text); !why.empty()) Breach(why);

  Ops ops(edits);
  int rounds = 0;
  while (!ops.Empty() && rounds++ < 64) {
    int edits = 1 + ops.Byte() % 4;
    for (int e = 0; e < edits && !ops.Empty(); ++e) {
      // Read again for each edit, since the previous one may have changed the count.
      const int n = text.LineCount();
      const std::uint8_t kind = ops.Byte() % 3;
      const int line = n == 0 ? 0 : ops.Byte() % n;
      if (kind == 0 && n > 0) {
        text.ChangeLine(line, ops.Text());
      } else if (kind == 1 || n == 0) {
        std::vector<std::string> lines(1 + ops.Byte() % 3);
        for (auto& l : lines) l = ops.Text();
        text.InsertLines(n == 0 ? 0 : ops.Byte() % (n + 1), lines);
      } else {
        text.DeleteLines(line, 1 + ops.Byte() % std::min(3, n - line));
      }
    }
    hl->SetCurrentText(&text);
    // Scanning in one call or step by step must both lead to the state of a fresh scan.
    if (ops.Byte() % 2 == 0) {
      hl->ScanInvalidLines();
    } else {
      while (hl->ScanInvalidLinesStep()) {
      }
    }
    std::string why = ostrel::test::CheckSameAsFreshScan(*hl, text);
    if (!why.empty()) Breach(why);
  }
  Check(*hl, text, *language);
  if (std::string why = ostrel::test::CheckFoldLevelsNotNegative(*hl, text); !why.empty()) Breach(why);
  if (std::string why = ostrel::test::CheckNodeListsMatchLevels(*hl, text); !why.empty()) Breach(why);
  // The text is declared after the highlighter and so is destroyed first; detaching here ends the
  // link while both exist.
  hl->DetachFromText(text);
  return 0;
}
