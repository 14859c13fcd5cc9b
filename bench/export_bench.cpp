// HTML export throughput: the window's Export to HTML (and `ostrel-highlight --format html`) over
// a generated INI file of about 8 MB; bytes per second of input text, scanning included.
#include <benchmark/benchmark.h>

#include <random>

#include "export/html_exporter.h"
#include "highlight/lang/ini.h"
#include "highlight/text_lines.h"

namespace {

// Builds sections of 4 to 23 entries until the limit is reached. The fixed seed gives both
// benchmarks below the same text, although each keeps its own copy.
std::string IniText() {
  std::mt19937 rng(4);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text;
  while (text.size() < 8u << 20) {
    text += "[" + pick({"Desktop Entry", "General", "Network", "database", "Service"}) + "]\n";
    for (int k = 4 + static_cast<int>(rng() % 20); k > 0; --k) {
      switch (rng() % 5) {
        // The `<`, `>` and `&` here, and the quotes and `&` in the next case, are characters with
        // a meaning in HTML, so the exporter meets them in ordinary input.
        case 0: text += "; " + pick({"applies to <all> users", "see the manual & notes", "TODO: tune"}) + "\n"; break;
        case 1:
          text += pick({"Name", "host", "ExecStart"}) + "=\"" + pick({"Text Editor", "/usr/bin/x %F", "a&b"}) + "\"\n";
          break;
        case 2: text += pick({"port", "Timeout", "ratio"}) + " = " + std::to_string(rng() % 100000) + "\n"; break;
        case 3: text += "\n"; break;
        default:
          text +=
              pick({"Enabled", "Terminal", "MimeType"}) + "=" + pick({"true", "text/plain;text/x-c;", "1.5e3"}) + "\n";
          break;
      }
    }
  }
  return text;
}

void BM_ExportHtml_Ini(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count; the text is then generated once. The split below is repeated for each call
  // but stays outside the timed loop.
  static const std::string raw = IniText();
  ostrel::TextLines text(ostrel::TextLines::SplitLines(raw));
  ostrel::IniHighlighter hl;
  // One exporter serves all iterations, in contrast to the benchmark below, which builds one per
  // iteration.
  ostrel::HtmlExporter exporter;
  ostrel::ApplyWindowExportSettings(exporter);
  exporter.SetForFileOutput(true);
  exporter.SetHighlighter(&hl);
  size_t out = 0;
  for (auto _ : state) {
    exporter.ExportWholeText(&text);
    // Keeps the size from the last iteration for the output counter.
    out = exporter.Buffer().size();
    benchmark::DoNotOptimize(exporter.Buffer().data());
  }
  // Counts input bytes, not the HTML written, so the rate stays comparable when the markup changes
  // size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
  // Divides by a decimal million, so an input of 8388608 bytes shows as about 8.39.
  state.counters["input_MB"] = static_cast<double>(raw.size()) / 1e6;
  state.counters["output_MB"] = static_cast<double>(out) / 1e6;
}
BENCHMARK(BM_ExportHtml_Ini)->Unit(benchmark::kMillisecond);

// As ostrel-highlight runs it: a new exporter per text, so the output buffer is fresh memory.
void BM_ExportHtml_Ini_FreshExporter(benchmark::State& state) {
  static const std::string raw = IniText();
  ostrel::TextLines text(ostrel::TextLines::SplitLines(raw));
  ostrel::IniHighlighter hl;
  for (auto _ : state) {
    // Construction, settings and destruction all fall inside the timed loop, so their cost is
    // measured along with the export.
    ostrel::HtmlExporter exporter;
    ostrel::ApplyWindowExportSettings(exporter);
    exporter.SetForFileOutput(true);
    exporter.SetHighlighter(&hl);
    exporter.ExportWholeText(&text);
    // Takes the buffer out of the exporter, so the string is released at the end of each
    // iteration.
    std::string out = exporter.TakeBuffer();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
}
BENCHMARK(BM_ExportHtml_Ini_FreshExporter)->Unit(benchmark::kMillisecond);

}  // namespace
