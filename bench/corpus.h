// Benchmark inputs: multi-megabyte texts, read from files installed on this machine (real
// sources from Debian packages) or generated.
#pragma once

#include <string>
#include <vector>

namespace ostrel::bench {

// Concatenates files under `roots` whose names end in one of `suffixes` until `targetBytes` are
// collected (repeating what was found when there is less). Empty when nothing matched.
[[nodiscard]] std::string CorpusFromFiles(const std::vector<std::string>& roots, const std::vector<std::string>& suffixes,
                                          size_t targetBytes);

// Repeats `text` until it holds at least `targetBytes`.
[[nodiscard]] std::string Repeat(const std::string& text, size_t targetBytes);

// Registers the state-scan and token-walk benchmarks of one language. The input is the real-source
// corpus that tools/make-corpus assembled (build/corpus/<name>.*, or $OSTREL_CORPUS_DIR) when it
// exists, else what `corpus` builds; either is built once, on first use. `name` is the registry
// name; `variant` may be empty.
void RegisterLanguage(const std::string& name, const std::string& variant, std::string (*corpus)());

}  // namespace ostrel::bench
