// A small stateful highlighter for the window tests: "/*" ... "*/" comments span lines, "{" and
// "}" open and close folds, so that one edit changes the states of the lines below it.
#pragma once

#include <algorithm>
#include <cctype>

#include "app/fold_levels.h"
#include "highlight/highlighter.h"

namespace ostrel::test {

// Splits a line into words, blanks, symbols and comments while carrying an open comment and the
// brace depth from one line to the next. StartLine and NextToken walk a line from the state that
// RestoreLineState or ResetLineState put in place, and SaveLineState packs the result into one
// number. The fold and divider queries read that number back from the current ranges.
// DividerSetting and FoldMinLevel also restart the tokenizer at their line, so a token walk in
// progress does not survive them.
class BlockHighlighter : public CustomHighlighter, public FoldLevels {
 public:
  enum Kind { kWord, kSpace, kComment, kSymbol, kEnd };

  BlockHighlighter() {
    commentAttri = AddAttribute(&str_attrcomment);
    commentAttri->SetForeground(clGray);
    commentAttri->SetStyle({fsItalic});
    keyAttri = AddAttribute(&str_attrreservedword);
    keyAttri->SetForeground(clNavy);
    keyAttri->SetStyle({fsBold});
    spaceAttri = AddAttribute(&str_attrspace);
    symbolAttri = AddAttribute(&str_attrsymbol);
    symbolAttri->SetForeground(clRed);
    ConnectAttributes();
  }

  HighlighterAttributes* commentAttri;
  HighlighterAttributes* keyAttri;
  HighlighterAttributes* spaceAttri;
  HighlighterAttributes* symbolAttri;
  int scans = 0;  // re-scans (not painting passes)

  HighlighterAttributes* StandardAttribute(AttributeRole role) const override {
    return role == RoleComment ? commentAttri : role == RoleKeyword ? keyAttri : nullptr;
  }
  void StartLine(std::string_view text, int line) override {
    CustomHighlighter::StartLine(text, line);
    // Must precede the first NextToken, which may already consume a brace and lower the minimum.
    minDepth_ = depth_;
    NextToken();
  }
  void NextToken() override {
    TokenPos = Run;
    const char c = Line[Run];
    if (c == 0) {
      // Run stays put here, so further calls keep reporting the end; a NUL byte inside the line
      // ends it too.
      kind_ = kEnd;
    } else if (inComment_ || (c == '/' && Line[Run + 1] == '*')) {
      if (!inComment_) Run += 2;
      inComment_ = true;
      while (Line[Run] != 0 && !(Line[Run] == '*' && Line[Run + 1] == '/')) ++Run;
      if (Line[Run] != 0) {
        Run += 2;
        inComment_ = false;
      }
      kind_ = kComment;
    } else if (c == ' ' || c == '\t') {
      while (Line[Run] == ' ' || Line[Run] == '\t') ++Run;
      kind_ = kSpace;
    } else if (c == '{' || c == '}') {
      ++Run;
      // A surplus "}" stays at depth 0, so "} {" from depth 0 ends at 1.
      depth_ = std::max(0, depth_ + (c == '{' ? 1 : -1));
      minDepth_ = std::min(minDepth_, depth_);
      kind_ = kSymbol;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 128) {
      while (std::isalnum(static_cast<unsigned char>(Line[Run])) || static_cast<unsigned char>(Line[Run]) >= 128) ++Run;
      kind_ = kWord;
    } else {
      ++Run;
      kind_ = kSymbol;
    }
  }
  bool AtLineEnd() const override { return kind_ == kEnd; }
  int TokenKind() const override { return kind_; }
  HighlighterAttributes* TokenAttribute() const override {
    switch (kind_) {
      case kWord: return keyAttri;
      case kSpace: return spaceAttri;
      case kComment: return commentAttri;
      case kSymbol: return symbolAttri;
      default: return nullptr;
    }
  }
  HighlighterAttributes* LineEndAttribute() const override { return inComment_ ? commentAttri : nullptr; }
  // Bit 0 is the open comment, the bits above it the depth: depth 2 inside a comment gives 5.
  LineState SaveLineState() override { return StateFromInt((depth_ << 1) | (inComment_ ? 1 : 0)); }
  void RestoreLineState(LineState s) override {
    inComment_ = (StateToInt(s) & 1) != 0;
    depth_ = static_cast<int>(StateToInt(s) >> 1);
    // The minimum is not part of the stored state, so it starts again from the restored depth.
    minDepth_ = depth_;
  }
  void ResetLineState() override {
    inComment_ = false;
    depth_ = minDepth_ = 0;
  }

  // A divider under each line that closes the outermost block.
  DividerDrawSetting DividerSetting(int line) override {
    if (CurrentRanges() == nullptr || line < 0 || line >= CurrentRanges()->Count()) return {};
    StartAtLine(line);
    const bool hasCloser = LineText().find('}') != std::string_view::npos;
    // The slot holds the state after the line, so a "}" that leaves depth 1 draws nothing.
    return hasCloser && (StateToInt(CurrentRanges()->Slot(line)) >> 1) == 0 ? DividerDrawSetting{clRed}
                                                                            : DividerDrawSetting{};
  }

  // Fold depths straight from the stored states (and a walk for the minimum).
  int FoldEndLevel(int line) override {
    if (CurrentRanges() == nullptr || line < 0 || line >= CurrentText()->LineCount() - 1) return 0;
    return static_cast<int>(StateToInt(CurrentRanges()->Slot(line)) >> 1);
  }
  int FoldMinLevel(int line) override {
    if (CurrentRanges() == nullptr || line < 0 || line >= CurrentText()->LineCount() - 1) return 0;
    // The stored state has only the depth at the line's end. "} else {" entered at depth 1 ends at
    // 1 but dips to 0, which only a walk over its tokens shows.
    StartAtLine(line);
    while (!AtLineEnd()) NextToken();
    return minDepth_;
  }

 protected:
  int ScanLines(int first, int last, bool stopAtLast) override {
    // Lets a test prove that a colour change restyles without scanning again.
    ++scans;
    return CustomHighlighter::ScanLines(first, last, stopAtLast);
  }

 private:
  Kind kind_ = kEnd;
  bool inComment_ = false;
  int depth_ = 0;
  int minDepth_ = 0;
};

}  // namespace ostrel::test
