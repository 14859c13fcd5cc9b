/*
 * Supplies the text that the language benchmarks run on and registers three benchmarks per
 * language: a state scan, an HTML export and a walk over all tokens. The benchmark bodies run
 * later and ask one shared cache for their input, so the three of a label work on the same split
 * text. That cache prefers an assembled corpus file on disk and calls the language's own corpus
 * function when there is none. The file collector and the repeater are the building blocks those
 * corpus functions use.
 */
#include "corpus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "export/html_exporter.h"
#include "highlight/lang/registry.h"
#include "highlight/text_lines.h"

namespace ostrel::bench {

namespace fs = std::filesystem;

std::string CorpusFromFiles(const std::vector<std::string>& roots, const std::vector<std::string>& suffixes,
                            size_t targetBytes) {
  std::vector<fs::path> files;
  for (const std::string& root : roots) {
    std::error_code ec;
    if (!fs::exists(root, ec)) continue;
    // The overloads taking `ec` report a failure through it instead of throwing, so an unreadable
    // tree ends the walk of this root and not the whole program.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (!it->is_regular_file(ec)) continue;
      const std::string name = it->path().filename().string();
      for (const std::string& s : suffixes) {
        // The strict `>` skips a file whose whole name is the suffix. For "a.bat" and ".bat", 5 >
        // 4 holds and the compare starts at index 1.
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
          files.push_back(it->path());
          // Without this, a name that ends in two of the suffixes would be listed twice.
          break;
        }
      }
    }
  }
  // Directory order is unspecified. Sorting makes the choice of files repeatable when the target
  // size cuts the list short.
  std::sort(files.begin(), files.end());
  std::string text;
  for (const fs::path& f : files) {
    // Tested before a file is read, so the last file goes in whole and the text may exceed the
    // target.
    if (text.size() >= targetBytes) break;
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    // Inserting an empty file sets the stream's failbit, which does no harm because `ss` is new
    // for each file.
    ss << in.rdbuf();
    text += ss.str();
    // Keeps the last line of one file from joining the first line of the next.
    if (!text.empty() && text.back() != '\n') text += '\n';
  }
  return text.empty() ? text : Repeat(text, targetBytes);
}

std::string Repeat(const std::string& text, size_t targetBytes) {
  // An empty text would never grow `out`, and the loop below would not end.
  if (text.empty()) return text;
  std::string out;
  // The result overshoots by less than one copy, so this covers it without reallocation: 3 bytes
  // repeated to a target of 8 give 9, within the 11 reserved.
  out.reserve(targetBytes + text.size());
  while (out.size() < targetBytes) out += text;
  return out;
}

namespace {

struct Input {
  std::unique_ptr<TextLines> text;
  size_t bytes = 0;
};

// The environment variable wins; otherwise the directory is found relative to the running
// executable, as `corpus` next to the directory that holds it.
fs::path CorpusDir() {
  std::error_code ec;
  return std::getenv("OSTREL_CORPUS_DIR") != nullptr
             ? fs::path(std::getenv("OSTREL_CORPUS_DIR"))
             : fs::read_symlink("/proc/self/exe", ec).parent_path() / ".." / "corpus";
}

// The real-source corpus tools/make-corpus assembled for a language (build/corpus/<name>.*), or "".
std::string AssembledCorpus(const std::string& name) {
  std::error_code ec;
  const fs::path dir = CorpusDir();
  if (!fs::is_directory(dir, ec)) return {};
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    // The extension is ignored, so "cpp.txt" and "cpp.h" both serve "cpp".
    if (entry.path().stem() == name && entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      return ss.str();
    }
  }
  return {};
}

// Returns a reference into the static map. Map nodes stay put on later insertions, so a benchmark
// may hold it while other inputs are added. `key` includes the variant but `name` does not, so
// variants of a language have separate entries yet look for the same assembled file.
const Input& InputFor(const std::string& key, const std::string& name, std::string (*corpus)()) {
  static std::map<std::string, Input> inputs;
  auto it = inputs.find(key);
  if (it != inputs.end()) return it->second;
  std::string raw = AssembledCorpus(name);
  if (raw.empty()) {
    raw = corpus();
    // Kept beside the real corpora, so tools/bench-table can time the command line on it too.
    std::error_code ec;
    const fs::path generated = CorpusDir() / "generated";
    if (fs::is_directory(CorpusDir(), ec)) {
      fs::create_directories(generated, ec);
      const fs::path file = generated / (name + ".txt");
      // A file that is already there is kept, so it may hold the text of an earlier run.
      if (!ec && !fs::exists(file, ec)) std::ofstream(file, std::ios::binary) << raw;
    }
  }
  Input in;
  in.bytes = raw.size();
  in.text = std::make_unique<TextLines>(TextLines::SplitLines(raw));
  return inputs.emplace(key, std::move(in)).first->second;
}

// Dereferences the lookup result unchecked; RegisterLanguage has already turned away names without
// a language or a `create`.
std::unique_ptr<CustomHighlighter> Make(const std::string& name, const std::string& variant) {
  const Language* l = FindLanguage(name);
  auto hl = l->create();
  if (!variant.empty()) l->setVariant(*hl, variant);
  return hl;
}

}  // namespace

void RegisterLanguage(const std::string& name, const std::string& variant, std::string (*corpus)()) {
  const Language* l = FindLanguage(name);
  if (l == nullptr || l->create == nullptr) return;
  const std::string label = name + (variant.empty() ? "" : "/" + variant);

  // Captures by copy, because the body runs after RegisterLanguage has returned and its parameters
  // are gone.
  benchmark::RegisterBenchmark(("StateScan/" + label).c_str(), [=](benchmark::State& state) {
    const Input& in = InputFor(label, name, corpus);
    if (in.bytes == 0) {
      state.SkipWithError("no corpus");
      return;
    }
    auto hl = Make(name, variant);
    for (auto _ : state) {
      // Attaching and detaching are inside the timed loop, so their cost is part of the result.
      hl->AttachToText(*in.text);
      hl->SetCurrentText(in.text.get());
      hl->ScanInvalidLines();
      hl->DetachFromText(*in.text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
    state.counters["lines"] = in.text->LineCount();
  })->Unit(benchmark::kMillisecond);

  // The window's Export to HTML, which is also what `ostrel-highlight --format html` writes.
  benchmark::RegisterBenchmark(("HtmlExport/" + label).c_str(), [=](benchmark::State& state) {
    const Input& in = InputFor(label, name, corpus);
    if (in.bytes == 0) {
      state.SkipWithError("no corpus");
      return;
    }
    auto hl = Make(name, variant);
    HtmlExporter exporter;
    ApplyWindowExportSettings(exporter);
    exporter.SetForFileOutput(true);
    exporter.SetHighlighter(hl.get());
    for (auto _ : state) {
      exporter.ExportWholeText(in.text.get());
      benchmark::DoNotOptimize(exporter.Buffer().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
  })->Unit(benchmark::kMillisecond);

  benchmark::RegisterBenchmark(("TokenWalk/" + label).c_str(), [=](benchmark::State& state) {
    const Input& in = InputFor(label, name, corpus);
    if (in.bytes == 0) {
      state.SkipWithError("no corpus");
      return;
    }
    auto hl = Make(name, variant);
    // Scanned once before the loop, so only the walk over the tokens is timed.
    hl->AttachToText(*in.text);
    hl->SetCurrentText(in.text.get());
    hl->ScanInvalidLines();
    const int n = in.text->LineCount();
    for (auto _ : state) {
      size_t sum = 0;
      for (int i = 0; i < n; ++i) {
        hl->StartAtLine(i);
        while (!hl->AtLineEnd()) {
          // Adds the attribute pointer as a number so that both results are used; together with
          // DoNotOptimize this keeps the compiler from dropping the calls.
          sum += static_cast<size_t>(hl->TokenSpan().size()) + reinterpret_cast<uintptr_t>(hl->TokenAttribute());
          hl->NextToken();
        }
      }
      benchmark::DoNotOptimize(sum);
    }
    hl->DetachFromText(*in.text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.bytes));
  })->Unit(benchmark::kMillisecond);
}

}  // namespace ostrel::bench
