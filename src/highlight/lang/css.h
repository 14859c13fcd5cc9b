// Cascading style sheets: property names and at-rules from a fixed list, length units, numbers,
// single-quoted strings, comments, and the selector punctuation outside rule blocks. The LineState
// holds two independent flags: a comment is open, and the scanner is inside a { } block.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/highlighter.h"

namespace ostrel {

enum class CssTokenKind : std::uint8_t {
  Comment,
  Identifier,
  Key,
  Null,
  Number,
  Space,
  String,
  Symbol,
  MeasurementUnit,
  Selector,
  Unknown
};

class CssHighlighter : public CustomHighlighter {
 public:
  // The LineState flags.
  static constexpr int InComment = 1;
  static constexpr int InBlock = 2;

  CssHighlighter();

  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
  [[nodiscard]] HighlighterAttributes* MeasurementUnitAttri() const { return measurementUnitAttri_; }
  [[nodiscard]] HighlighterAttributes* SelectorAttri() const { return selectorAttri_; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "Cascading style sheets"; }

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == CssTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

  [[nodiscard]] LineState SaveLineState() override { return StateFromInt(range_); }
  void RestoreLineState(LineState state) override { range_ = static_cast<int>(StateToInt(state)); }
  void ResetLineState() override { range_ = 0; }

  // The kind a word of the fixed lists has (Key or MeasurementUnit), Identifier for any other.
  [[nodiscard]] static CssTokenKind WordKind(std::string_view word);

 private:
  void ScanFirstCharacter();
  void ScanCommentBody();
  void ScanWord();
  void ScanMinus();
  void ScanHexValue();
  void ScanUnknown();
  [[nodiscard]] bool InsideBlock() const { return (range_ & InBlock) != 0; }

  CssTokenKind kind_ = CssTokenKind::Null;
  int range_ = 0;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* symbolAttri_;
  HighlighterAttributes* measurementUnitAttri_;
  HighlighterAttributes* selectorAttri_;
};

// The CSS highlighter as the main window sets it up (its colours).
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowCss();

}  // namespace ostrel
