/*
 * Drives a highlighter over a text and compares its different ways of answering: tokens stepped
 * singly against whole-line walks, token walks against stored states, fold nodes against fold
 * levels, and an edited text against a fresh scan. The helpers at the top collect tokens, states
 * and levels into plain vectors, and the checks compare these or query the highlighter directly. A
 * check stops at the first mismatch and returns its description. They share the highlighter's
 * current line and current text, so each walk must first be positioned again.
 */
#include "highlight/checks.h"

#include <algorithm>
#include <sstream>

#include "highlight/fold_highlighter.h"
#include "highlight/token_walk.h"

namespace ostrel::test {

// The outer vector has one entry for each line, left empty when a line yields no tokens, so index
// and line number always agree. Token text is copied into the record, which keeps it usable after
// the highlighter moves on to another line or text.
std::vector<std::vector<TokenRecord>> AllTokens(CustomHighlighter& hl, TextBuffer& text) {
  std::vector<std::vector<TokenRecord>> result(static_cast<size_t>(text.LineCount()));
  for (int i = 0; i < text.LineCount(); ++i) {
    ForEachToken(hl, i, [&](const TokenInfo& t) {
      result[static_cast<size_t>(i)].push_back({t.start, t.kind, std::string(t.text), t.attribute});
    });
  }
  return result;
}

// The list is looked up in the text under the highlighter's own key and used without a null test,
// so the highlighter must already be attached to this text.
std::vector<LineState> StoredStates(CustomHighlighter& hl, TextBuffer& text) {
  std::vector<LineState> states;
  auto* list = static_cast<HighlighterRangeList*>(text.Storage(hl.StateListKey()));
  for (int i = 0; i < list->Count(); ++i) states.push_back(list->Slot(i));
  return states;
}

CoverageOptions CoverageOptionsFor(std::string_view language) {
  CoverageOptions options;
  if (language == "php") {
    options.nulInsideLine = true;
    options.emptyTokens = true;
  }
  if (language == "xml" || language == "html") {
    options.emptyTokens = true;
    options.emptyTokenPairs = true;
  }
  return options;
}

namespace {

// Equality compares the data pointer, not the characters, so two tokens match only when they point
// to the same place in the line and carry the same attribute object.
struct SteppedToken {
  const char* data;
  size_t size;
  const HighlighterAttributes* attribute;
  friend bool operator==(const SteppedToken&, const SteppedToken&) = default;
};

}  // namespace

std::string CheckLineCoverage(CustomHighlighter& hl, int line, const CoverageOptions& options) {
  std::vector<SteppedToken> stepped;
  hl.StartAtLine(line);
  const std::string_view text = hl.LineText();
  // Unless the language reads past NUL, the first NUL ends the part that tokens must cover: "ab",
  // NUL, "c" has 2 visible bytes, or 4 with nulInsideLine.
  const size_t nul = options.nulInsideLine ? std::string_view::npos : text.find('\0');
  const int visible = static_cast<int>(nul == std::string_view::npos ? text.size() : nul);
  // Bounds the loop below: a line of 3 visible bytes may give 5 tokens, or 8 where empty ones are
  // allowed between the others.
  const int maxTokens = options.emptyTokens ? 2 * visible + 2 : visible + 2;
  int pos = 0;
  int guard = 0;
  int emptyRun = 0;
  std::ostringstream why;
  while (!hl.AtLineEnd()) {
    if (++guard > maxTokens) return "more tokens than bytes: the scanner does not advance";
    const std::string_view span = hl.TokenSpan();
    if (hl.TokenStart() != pos) {
      why << "token starts at " << hl.TokenStart() << ", previous ended at " << pos;
      return why.str();
    }
    const int allowedRun = !options.emptyTokens ? 0 : options.emptyTokenPairs ? 2 : 1;
    // A token with text sets the run back to 0, so the limit applies to neighbouring empty tokens
    // and not to their total in the line.
    emptyRun = span.empty() ? emptyRun + 1 : 0;
    if (emptyRun > allowedRun) return "empty token at column " + std::to_string(pos);
    // Compares addresses, so a span holding the right characters in a separate buffer still fails.
    // TokenText is compared by content further down.
    if (span.data() != text.data() + pos) return "token span does not point into the line";
    if (pos + static_cast<int>(span.size()) > visible) {
      why << "token at " << pos << " of length " << span.size() << " runs past the line end " << visible;
      return why.str();
    }
    if (hl.TokenText() != span) return "token text differs from its span at column " + std::to_string(pos);
    stepped.push_back({span.data(), span.size(), hl.TokenAttribute()});
    pos += static_cast<int>(span.size());
    hl.NextToken();
  }
  // Catches a scanner that reports the line end too early; inside the loop only gaps, overlaps and
  // overruns are noticed.
  if (pos != visible) {
    why << "tokens end at " << pos << " but the line is " << visible << " bytes long";
    return why.str();
  }
  // Walking the line in one call hands out the same tokens.
  struct Collector final : TokenReceiver {
    std::vector<SteppedToken> tokens;
    void Tokens(const WalkedToken* walked, size_t count) override {
      for (size_t i = 0; i < count; ++i) tokens.push_back({walked[i].text, walked[i].length, walked[i].attribute});
    }
  } walked;
  // Stepping has left the scanner at the line end, so it must be set to the line start again
  // before each walk. WalkLine has to return the same end column as the stepping, with or without
  // a receiver.
  hl.StartAtLine(line);
  if (hl.WalkLine(&walked) != pos || walked.tokens != stepped) return "walking the line gives other tokens than stepping";
  hl.StartAtLine(line);
  if (hl.WalkLine(nullptr) != pos || !hl.AtLineEnd()) return "walking the line without a receiver ends elsewhere";
  return {};
}

std::string CheckWalkEndsInStoredStates(CustomHighlighter& hl, TextBuffer& text) {
  const auto stored = StoredStates(hl, text);
  for (int i = 0; i < text.LineCount(); ++i) {
    hl.StartAtLine(i);
    while (!hl.AtLineEnd()) hl.NextToken();
    if (hl.SaveLineState() != stored[static_cast<size_t>(i)]) {
      return "line " + std::to_string(i) + " ends in another state when its tokens are walked than the scan stored: «" +
             std::string(text.Line(i)) + "»";
    }
  }
  return {};
}

// Fold highlighters: the levels of every line in every group, fold and nest levels, as the
// editor's gutter reads them (they may hang on more than the stored range).
std::vector<int> FoldLevels(CustomHighlighter& hl, TextBuffer& text) {
  std::vector<int> levels;
  auto* folding = dynamic_cast<CustomFoldHighlighter*>(&hl);
  if (folding == nullptr) return levels;
  for (int i = 0; i < text.LineCount(); ++i) {
    // Group 0 is queried as well as the numbered groups, so a line adds (groups + 1) * 4 values:
    // 12 for two groups. Callers rely on this fixed stride to turn an index back into a line.
    for (int group = 0; group <= folding->FoldGroupCount(); ++group) {
      for (int flags = 0; flags < 2; ++flags) {
        levels.push_back(folding->FoldEndLevel(i, {group, flags}));
        levels.push_back(folding->FoldMinLevel(i, {group, flags}));
      }
    }
  }
  return levels;
}

std::string CheckFoldLevelsNotNegative(CustomHighlighter& hl, TextBuffer& text) {
  const auto levels = FoldLevels(hl, text);
  const size_t perLine = text.LineCount() == 0 ? 1 : levels.size() / static_cast<size_t>(text.LineCount());
  for (size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] < 0) return "fold level below 0 on line " + std::to_string(i / perLine);
  }
  return {};
}

std::string CheckNodeListsMatchLevels(CustomHighlighter& hl, TextBuffer& text) {
  auto* folding = dynamic_cast<CustomFoldHighlighter*>(&hl);
  if (folding == nullptr) return {};
  const int groups = folding->FoldGroupCount();
  // Only highlighters with fold groups answer nest-level queries; the others report their fold
  // levels whatever the filter asks.
  const int filters = groups > 1 ? 2 : 1;
  for (int line = 0; line + 1 < text.LineCount(); ++line) {
    const auto list = folding->FoldNodeList(line);
    if (!list->Valid()) return "node list of line " + std::to_string(line) + " is not valid";
    // Group 0 accepts nodes of any group, so it is checked only when there is exactly one; with
    // several groups each is followed separately, and with none the loop does not run.
    for (int group = groups == 1 ? 0 : 1; group <= groups; ++group) {
      for (int nest = 0; nest < filters; ++nest) {
        const FoldFilter filter{group, nest};
        const char* what = nest != 0 ? "nest" : "fold";
        // There is no line before the first, so its nodes must start from level 0.
        int level = line == 0 ? 0 : folding->FoldEndLevel(line - 1, filter);
        int lowest = level;
        for (const FoldNodeInfo& node : list->Nodes()) {
          if (group != 0 && node.Group != group) continue;
          const int before = nest != 0 ? node.NestLevelBefore : node.FoldLevelBefore;
          const int after = nest != 0 ? node.NestLevelAfter : node.FoldLevelAfter;
          // A node that leaves the fold level alone takes no part in folding; Pascal stores its
          // nest depth there.
          if (nest == 0 && before == after) continue;
          if (before != level) {
            std::ostringstream why;
            why << "line " << line << " group " << group << ": node at column " << node.StartColumn << " starts at "
                << what << " level " << before << ", the level there is " << level;
            return why.str();
          }
          level = after;
          // The lowest level is tracked because the end level alone hides a dip: starting at 1,
          // nodes going 1 to 0 and 0 to 1 end at 1 again, but the line's minimum must be 0.
          lowest = std::min(lowest, level);
        }
        if (level != folding->FoldEndLevel(line, filter) || lowest != folding->FoldMinLevel(line, filter)) {
          std::ostringstream why;
          why << "line " << line << " group " << group << ": nodes end at " << what << " level " << level << " (lowest "
              << lowest << "), the line reports " << folding->FoldEndLevel(line, filter) << " (lowest "
              << folding->FoldMinLevel(line, filter) << ")";
          return why.str();
        }
      }
    }
  }
  return {};
}

// Both sides use the same highlighter, so attribute pointers in the token records can be compared
// directly. The results for the fresh copy are gathered completely before switching back.
std::string CheckSameAsFreshScan(CustomHighlighter& hl, TextLines& edited) {
  TextLines fresh(edited.Lines());
  hl.AttachToText(fresh);
  hl.SetCurrentText(&fresh);
  hl.ScanInvalidLines();
  const auto freshStates = StoredStates(hl, fresh);
  const auto freshTokens = AllTokens(hl, fresh);
  const auto freshLevels = FoldLevels(hl, fresh);
  // The copy is local to this function, so the highlighter is detached before it is destroyed, and
  // ahead of the early returns below.
  hl.DetachFromText(fresh);

  hl.SetCurrentText(&edited);
  const auto states = StoredStates(hl, edited);
  // Equal lengths are established first, because the loop indexes freshStates by positions of the
  // edited list.
  if (states.size() != freshStates.size()) return "state list and text differ in length";
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i] != freshStates[i]) return "stored state of line " + std::to_string(i) + " differs from a full scan";
  }
  const auto tokens = AllTokens(hl, edited);
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] != freshTokens[i]) return "tokens of line " + std::to_string(i) + " differ from a full scan";
  }
  const auto levels = FoldLevels(hl, edited);
  const size_t perLine = tokens.empty() ? 1 : levels.size() / tokens.size();
  for (size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] != freshLevels[i]) {
      return "fold levels of line " + std::to_string(i / perLine) + " differ from a full scan";
    }
  }
  return {};
}

}  // namespace ostrel::test
