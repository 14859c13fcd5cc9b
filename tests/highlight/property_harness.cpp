/*
 * Builds random texts from pieces of example files, drives a highlighter over them, and compares
 * what it holds after partial re-scans with a fresh full scan. CheckHighlighterProperties takes
 * one seeded generator per text, checks the first scan, then the line end forms, then rounds of
 * edits. Each edit goes through Apply, which hands back the edit that reverses it, so a round can
 * be rolled back and compared again. One highlighter serves all the texts, so the right text has
 * to be made current before each scan.
 */
#include "highlight/property_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "highlight/checks.h"
#include "highlight/golden_examples.h"
#include "highlight/text_lines.h"

namespace ostrel::test {

namespace {

namespace fs = std::filesystem;

// Every choice for one text comes from this generator, so adding or reordering a draw changes all
// that a seed produces after it. The fragments are held by reference and must outlive the object.
class Random {
public:
  explicit Random(std::uint32_t seed, const std::vector<std::string>& fragments) : rng_(seed), fragments_(fragments) {}
  // Gives 0 to n - 1. For n of 0 or less it gives 0 without a draw, since the distribution needs a
  // range that is not empty.
  int Below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool OneIn(int n) { return Below(n) == 0; }

  // Joins 0 to 6 parts, so empty lines occur too. Without fragments every part is a single
  // character.
  std::string Line() {
    std::string line;
    int parts = Below(7);
    for (int p = 0; p < parts; ++p) {
      if (!fragments_.empty() && !OneIn(8)) {
        line += fragments_[static_cast<size_t>(Below(static_cast<int>(fragments_.size())))];
      } else if (OneIn(40)) {
        line += '\0';
      } else {
        static const std::string kChars = " \t\"'`{}()[]<>/\\*#;=$@%&!?-+.,:|~^0123456789aeEx_ZqQ";
        // The cast covers bytes 1 to 255, so invalid UTF-8 occurs, while a NUL is left to the
        // branch above.
        line += OneIn(4) ? static_cast<char>(1 + Below(255)) : kChars[static_cast<size_t>(Below(int(kChars.size())))];
      }
    }
    return line;
  }

  std::vector<std::string> Lines(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back(Line());
    return lines;
  }

private:
  std::mt19937 rng_;
  const std::vector<std::string>& fragments_;
};

// One edit and what undoes it.
struct Edit {
  char op;  // c, i, d
  int line;
  std::vector<std::string> lines;  // new text (c: one line), inserted lines, or deleted lines
};

// Makes the edit and returns its reverse, which is built first because the old lines are gone
// afterwards. For 'd' only the number of e.lines counts: deleting 2 lines at 3 returns an
// insertion at 3 of the two lines that stood there.
Edit Apply(TextLines& text, const Edit& e) {
  Edit undo{};
  switch (e.op) {
    case 'c':
      undo = {'c', e.line, {std::string(text.Line(e.line))}};
      text.ChangeLine(e.line, e.lines[0]);
      break;
    case 'i':
      undo = {'d', e.line, e.lines};
      text.InsertLines(e.line, e.lines);
      break;
    case 'd':
      undo = {'i', e.line, std::vector<std::string>(text.Lines().begin() + e.line,
                                                    text.Lines().begin() + e.line + static_cast<int>(e.lines.size()))};
      text.DeleteLines(e.line, static_cast<int>(e.lines.size()));
      break;
  }
  return undo;
}

Edit RandomEdit(Random& r, const TextLines& text) {
  const int n = text.LineCount();
  // An empty text has no line to change or delete, so it can only get an insertion.
  int kind = n == 0 ? 1 : r.Below(3);
  if (kind == 0) {
    int line = r.Below(n);
    std::string s(text.Line(line));
    if (s.size() > 1000) {
      // A long line is typed on at its start, its middle or its end, or loses a piece there.
      const size_t at = r.OneIn(3) ? 0 : (r.OneIn(2) ? s.size() / 2 : s.size());
      // Nothing can be erased at the end of the line, so that position always inserts. Near the
      // end, erase stops at the last byte.
      if (r.OneIn(2) && at < s.size()) {
        s.erase(at, static_cast<size_t>(1 + r.Below(4)));
      } else {
        s.insert(at, r.Line().substr(0, static_cast<size_t>(1 + r.Below(6))));
      }
    } else if (r.OneIn(3)) {
      s = r.Line();
    } else {
      // Type or delete a little, as a user would.
      size_t at = static_cast<size_t>(r.Below(static_cast<int>(s.size()) + 1));
      if (r.OneIn(2) && at < s.size()) {
        s.erase(at, static_cast<size_t>(1 + r.Below(4)));
      } else {
        s.insert(at, r.Line().substr(0, static_cast<size_t>(1 + r.Below(6))));
      }
    }
    return {'c', line, {s}};
  }
  // The position may equal n, which appends after the last line.
  if (kind == 1) return {'i', r.Below(n + 1), r.Lines(1 + r.Below(3))};
  int line = r.Below(n);
  // Keeps the deletion inside the text: with n = 10 and line = 9 the limit is 1, so count is 1.
  int count = 1 + r.Below(std::min(3, n - line));
  // The empty strings only carry the count; Apply reads the real lines from the text.
  return {'d', line, std::vector<std::string>(static_cast<size_t>(count))};
}

// Mixes stepwise and complete re-scans, as both must lead to the same result. The guard turns a
// step that never finishes into a failure instead of a hang.
void Rescan(CustomHighlighter& hl, TextLines& text, Random& r) {
  hl.SetCurrentText(&text);
  if (r.OneIn(3)) {
    int guard = 0;
    while (hl.ScanInvalidLinesStep()) ASSERT_LT(++guard, 100000);
  } else {
    hl.ScanInvalidLines();
  }
}

void ExpectSameAsFreshScan(CustomHighlighter& hl, TextLines& edited, const std::string& where) {
  const std::string why = CheckSameAsFreshScan(hl, edited);
  ASSERT_EQ(why, "") << where;
}

}  // namespace

// A missing directory gives an empty list, and the random lines are then built from single
// characters.
std::vector<std::string> ExampleFragments(const std::string& languageDir) {
  std::vector<std::string> fragments;
  std::error_code ec;
  if (!fs::is_directory(languageDir, ec)) return fragments;
  std::mt19937 rng(7);
  for (const auto& entry : fs::recursive_directory_iterator(languageDir)) {
    if (!entry.is_regular_file() || IsGoldenOutput(entry.path())) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    for (const std::string& line : TextLines::SplitLines(ss.str())) {
      fragments.push_back(line);  // whole lines keep multi-line constructs likely
      for (size_t pos = 0; pos < line.size();) {
        // Pieces are 1 to 10 bytes and may split a UTF-8 character. In a 12-byte line, lengths 8
        // and 7 give pieces of 8 and 4 bytes, and pos = 15 ends the loop.
        size_t len = 1 + rng() % 10;
        fragments.push_back(line.substr(pos, len));
        pos += len;
      }
    }
  }
  return fragments;
}

void CheckHighlighterProperties(const HighlighterFactory& factory, const std::vector<std::string>& fragments,
                                const PropertyOptions& options) {
  auto hl = factory();
  for (int t = 0; t < options.texts + options.longLineTexts; ++t) {
    // Leaves each run seed a block of 1000 text seeds: seed 1 and t = 4 give 1004, which is enough
    // to find a failing text again.
    const std::uint32_t seed = options.seed * 1000 + static_cast<std::uint32_t>(t);
    const bool longLines = t >= options.texts;
    SCOPED_TRACE("seed " + std::to_string(seed) + (longLines ? " (long lines)" : ""));
    Random r(seed, fragments);
    std::vector<std::string> lines = r.Lines(longLines ? options.linesPerText / 4 : options.linesPerText);
    if (longLines) {
      for (int k = 0; k < 3 && !lines.empty(); ++k) {
        // The same line may be picked twice; it is long enough by then and stays as it is.
        std::string& line = lines[static_cast<size_t>(r.Below(static_cast<int>(lines.size())))];
        while (static_cast<int>(line.size()) < options.longLineBytes) line += r.Line();
      }
    }
    TextLines text(lines);
    hl->AttachToText(text);
    hl->SetCurrentText(&text);
    hl->ScanInvalidLines();

    // (a) coverage, on the original text
    for (int i = 0; i < text.LineCount(); ++i) {
      std::string why = CheckLineCoverage(*hl, i, options.coverage);
      ASSERT_EQ(why, "") << "line " << i << ": «" << text.Line(i) << "»";
    }

    ASSERT_EQ(CheckWalkEndsInStoredStates(*hl, text), "");
    ASSERT_EQ(CheckFoldLevelsNotNegative(*hl, text), "");
    ASSERT_EQ(CheckNodeListsMatchLevels(*hl, text), "");

    // (c) line ends
    {
      std::string lf, crlf, cr;
      for (const auto& l : text.Lines()) {
        if (l.find_first_of("\r\n") != std::string::npos) continue;  // a CR inside a line would split it
        lf += l + "\n";
        crlf += l + "\r\n";
        cr += l + "\r";
      }
      // Leaves the highlighter with a current text that is about to be destroyed, so the caller
      // must set another before going on.
      auto tokensOf = [&](const std::string& s) {
        TextLines other(TextLines::SplitLines(s));
        hl->AttachToText(other);
        hl->SetCurrentText(&other);
        hl->ScanInvalidLines();
        auto tokens = AllTokens(*hl, other);
        hl->DetachFromText(other);
        return tokens;
      };
      auto want = tokensOf(lf);
      EXPECT_TRUE(tokensOf(crlf) == want) << "CRLF line ends change the tokens";
      EXPECT_TRUE(tokensOf(cr) == want) << "CR line ends change the tokens";
    }

    // (b) random edits, then their undoing
    for (int round = 0; round < options.rounds; ++round) {
      hl->SetCurrentText(&text);
      std::vector<Edit> undo;
      int edits = 1 + r.Below(4);
      for (int e = 0; e < edits; ++e) undo.push_back(Apply(text, RandomEdit(r, text)));
      Rescan(*hl, text, r);
      ExpectSameAsFreshScan(*hl, text, "after edits of round " + std::to_string(round));
      // A fatal assertion in a helper returns only from that helper, so the failure has to be
      // looked for here to stop the run.
      if (testing::Test::HasFatalFailure()) return;
      if (r.OneIn(2)) {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) Apply(text, *it);
        Rescan(*hl, text, r);
        ExpectSameAsFreshScan(*hl, text, "after undoing round " + std::to_string(round));
        if (testing::Test::HasFatalFailure()) return;
      }
    }
    hl->DetachFromText(text);
  }
}

}  // namespace ostrel::test
