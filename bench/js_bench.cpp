// JavaScript: the npm sources and the Debian JavaScript libraries installed on this machine,
// repeated to about 8 MB; their minified files as a separate input. A generated script stands in
// where none are installed. One more input is a single 10 MB line of minified code, which must
// scan in linear time.
#include <benchmark/benchmark.h>

#include <random>

#include "corpus.h"
#include "highlight/lang/registry.h"
#include "highlight/text_lines.h"

namespace {

const std::vector<std::string> kRoots = {"/usr/lib/node_modules", "/usr/share/javascript", "/usr/share/nodejs"};

std::string GeneratedScript() {
  std::mt19937 rng(42);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text = "'use strict';\n";
  while (text.size() < 8u << 20) {
    text += "function " + pick({"load", "render", "update", "parseRow"}) + "(items, options) {\n";
    const int statements = 3 + static_cast<int>(rng() % 12);
    for (int s = 0; s < statements; ++s) {
      switch (rng() % 7) {
        case 0: text += "  // " + pick({"TODO: cache this", "see issue 12", "keep the order"}) + "\n"; break;
        case 1: text += "  var total = items.length * 1.5e+3 + 0x1F;\n"; break;
        case 2: text += "  if (options && options.verbose) { console.log(\"done: \" + total); }\n"; break;
        case 3:
          text += "  for (var i = 0; i < items.length; i++) {\n    items[i] = Math.round(items[i]);\n  }\n";
          break;
        case 4: text += "  /* a longer note\n     spread over lines */\n"; break;
        case 5: text += "  document.getElementById('out').innerHTML = 'It\\'s ' + String(total);\n"; break;
        default: text += "\n"; break;
      }
    }
    text += "  return total;\n}\n\n";
  }
  return text;
}

std::string JsCorpus() {
  std::string text = ostrel::bench::CorpusFromFiles(kRoots, {".js", ".mjs", ".cjs"}, 8u << 20);
  return text.empty() ? GeneratedScript() : text;
}

std::string MinifiedCorpus() {
  std::string text = ostrel::bench::CorpusFromFiles(kRoots, {".min.js"}, 8u << 20);
  return text.empty() ? GeneratedScript() : text;
}

// Minified files joined into one line: line breaks become blanks, and the // comments that
// minifiers leave on lines of their own (source maps, licences) are dropped, as they would hide
// the rest of the line.
std::string OneLongLine() {
  const std::string source = MinifiedCorpus();
  std::string line;
  line.reserve(10u << 20);
  while (line.size() < 10u << 20) {
    size_t pos = 0;
    while (pos < source.size() && line.size() < 10u << 20) {
      size_t end = source.find('\n', pos);
      if (end == std::string::npos) end = source.size();
      std::string_view l(source.data() + pos, end - pos);
      if (l.find("//") == std::string_view::npos) {
        line += l;
        line += ' ';
      }
      pos = end + 1;
    }
  }
  return line + "\n";
}

// A state scan of the whole input, as attaching a file does.
void ScanWhole(benchmark::State& state, const std::string& raw, ostrel::TextLines& text) {
  const ostrel::Language* l = ostrel::FindLanguage("js");
  if (l == nullptr || l->create == nullptr) {
    state.SkipWithError("no highlighter");
    return;
  }
  auto hl = l->create();
  for (auto _ : state) {
    hl->AttachToText(text);
    hl->SetCurrentText(&text);
    hl->ScanInvalidLines();
    hl->DetachFromText(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
}

void StateScanOfMinifiedFiles(benchmark::State& state) {
  static const std::string raw = MinifiedCorpus();
  static ostrel::TextLines text(ostrel::TextLines::SplitLines(raw));
  ScanWhole(state, raw, text);
}

void StateScanOfOneLongLine(benchmark::State& state) {
  static const std::string raw = OneLongLine();
  static ostrel::TextLines text(ostrel::TextLines::SplitLines(raw));
  ScanWhole(state, raw, text);
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("js", "", JsCorpus);
  benchmark::RegisterBenchmark("StateScan/js-minified", StateScanOfMinifiedFiles)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("StateScan/js-one-10MB-line", StateScanOfOneLongLine)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
