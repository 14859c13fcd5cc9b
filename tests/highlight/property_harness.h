// Properties every highlighter must keep, checked on text built from the language's golden
// examples and random bytes:
//  (a) the tokens of a line cover it exactly and in order, each inside the line;
//  (b) after random edits (and their undoing) the incremental re-scan stores the same states and
//      gives the same tokens as a fresh full scan;
//  (c) the same text with CRLF or CR line ends gives the same tokens.
// Besides texts of short lines, some texts hold long lines, edited at their start, middle and end.
// Every language in the registry is checked (see property_test.cpp); a language with examples in
// tests/highlight/examples/<name>/ gets text that looks like its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "highlight/checks.h"
#include "highlight/highlighter.h"

namespace ostrel::test {

struct PropertyOptions {
  std::uint32_t seed = 1;
  int rounds = 60;      // edit rounds per text
  int texts = 4;        // random texts per run
  int linesPerText = 60;
  // Texts, after the others, in which a few lines are long (minified code, a one-line document);
  // edits fall anywhere in them, so also at their starts, middles and ends.
  int longLineTexts = 1;
  int longLineBytes = 40000;
  CoverageOptions coverage;  // the token stream's shape in this language
};

using HighlighterFactory = std::function<std::unique_ptr<CustomHighlighter>()>;

// Pieces of the language's example files, to build random lines from.
[[nodiscard]] std::vector<std::string> ExampleFragments(const std::string& languageDir);

// Runs the three properties; failures are reported through GoogleTest.
void CheckHighlighterProperties(const HighlighterFactory& factory, const std::vector<std::string>& fragments,
                                const PropertyOptions& options);

}  // namespace ostrel::test
