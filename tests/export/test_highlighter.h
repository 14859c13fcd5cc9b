// A small highlighter for the exporter tests, so they do not depend on any language's rules:
// runs of letters (and bytes from 128) are words, runs of digits numbers, runs of blanks spaces,
// "{" to "}" a comment that may span lines, and every other byte a symbol of its own.
#pragma once

#include "highlight/highlighter.h"

namespace ostrel::test {

class WordHighlighter : public CustomHighlighter {
 public:
  enum Kind { Word, Number, Space, Symbol, Comment, End };

  WordHighlighter() {
    word = AddAttribute(nullptr, "Word");
    number = AddAttribute(nullptr, "Number");
    space = AddAttribute(nullptr, "Space");
    symbol = AddAttribute(nullptr, "Symbol");
    comment = AddAttribute(nullptr, "Comment");
    ConnectAttributes();
  }

  HighlighterAttributes* word;
  HighlighterAttributes* number;
  HighlighterAttributes* space;
  HighlighterAttributes* symbol;
  HighlighterAttributes* comment;
  // When set, words report no attribute at all (a highlighter may leave tokens unstyled).
  bool wordsWithoutAttribute = false;

  [[nodiscard]] HighlighterAttributes* StandardAttribute(AttributeRole) const override { return nullptr; }

  void StartLine(std::string_view text, int line) override {
    CustomHighlighter::StartLine(text, line);
    NextToken();
  }

  void NextToken() override {
    TokenPos = Run;
    const auto c = static_cast<unsigned char>(Line[Run]);
    if (c == 0) {
      kind_ = End;
    } else if (inComment_ || c == '{') {
      kind_ = Comment;
      inComment_ = true;
      while (Line[Run] != 0 && Line[Run] != '}') ++Run;
      if (Line[Run] == '}') {
        ++Run;
        inComment_ = false;
      }
    } else if (IsWord(c)) {
      Take(Word, IsWord);
    } else if (c >= '0' && c <= '9') {
      Take(Number, [](unsigned char b) { return b >= '0' && b <= '9'; });
    } else if (c == ' ') {
      Take(Space, [](unsigned char b) { return b == ' '; });
    } else {
      kind_ = Symbol;
      ++Run;
    }
  }

  [[nodiscard]] bool AtLineEnd() const override { return kind_ == End; }
  [[nodiscard]] int TokenKind() const override { return kind_; }
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override {
    switch (kind_) {
      case Word: return wordsWithoutAttribute ? nullptr : word;
      case Number: return number;
      case Space: return space;
      case Symbol: return symbol;
      case Comment: return comment;
      case End: break;
    }
    return nullptr;
  }

  [[nodiscard]] LineState SaveLineState() override { return StateFromInt(inComment_ ? 2 : 1); }
  void RestoreLineState(LineState state) override { inComment_ = StateToInt(state) == 2; }
  void ResetLineState() override { inComment_ = false; }

 private:
  static bool IsWord(unsigned char b) { return (b | 32) >= 'a' && (b | 32) <= 'z' ? true : b >= 128; }
  template <typename P>
  void Take(Kind kind, P pred) {
    kind_ = kind;
    while (Line[Run] != 0 && pred(static_cast<unsigned char>(Line[Run]))) ++Run;
  }

  Kind kind_ = End;
  bool inComment_ = false;
};

}  // namespace ostrel::test
