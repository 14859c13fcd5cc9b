// PHP source, the whole file taken as code: keywords in any letter case, $ variables, three kinds
// of comment, numbers, and single- and double-quoted strings that may span lines, with the
// variables embedded in double-quoted strings shown as variables. A NUL byte inside a line is part
// of the line.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/highlighter.h"

namespace ostrel {

enum class PhpTokenKind : std::uint8_t {
  Comment,
  Identifier,
  InvalidSymbol,
  Key,
  Null,
  Number,
  Space,
  String,
  Symbol,
  Unknown,
  Variable
};

class PhpHighlighter : public CustomHighlighter {
 public:
  enum class RangeState : std::uint8_t {
    Normal = 0,
    SingleQuoteString = 1,
    DoubleQuoteString = 2,
    Comment = 3,
    StringVariable = 4
  };

  PhpHighlighter();

  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* InvalidSymbolAttri() const { return invalidSymbolAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
  [[nodiscard]] HighlighterAttributes* VariableAttri() const { return variableAttri_; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "PHP"; }

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  // Only the empty Null token at the line's length ends it; a NUL byte taken as a token does not,
  // not even as the last byte of the line.
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == PhpTokenKind::Null && TokenPos >= length_; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

  [[nodiscard]] LineState SaveLineState() override { return StateFromInt(static_cast<int>(range_)); }
  void RestoreLineState(LineState state) override { range_ = static_cast<RangeState>(StateToInt(state)); }
  void ResetLineState() override { range_ = RangeState::Normal; }

  // True when `word` is one of the keywords, in any letter case.
  [[nodiscard]] static bool IsKeyword(std::string_view word);

 private:
  void ScanFirstCharacter();
  void ScanCommentBody();
  void ScanStringBody();
  void ScanEmbeddedVariable();
  void ScanWord();
  void ScanUnknown();
  [[nodiscard]] bool IsEscaped(int pos) const;

  PhpTokenKind kind_ = PhpTokenKind::Null;
  RangeState range_ = RangeState::Normal;
  int length_ = 0;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* invalidSymbolAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* symbolAttri_;
  HighlighterAttributes* variableAttri_;
};

// The PHP highlighter as the main window sets it up (its colours).
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowPhp();

}  // namespace ostrel
