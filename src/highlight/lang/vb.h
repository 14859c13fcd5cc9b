// Visual Basic source: case-insensitive keywords, ' and Rem comments, strings, #date# literals,
// numbers and operators. Every token ends on its own line; there is no LineState.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/highlighter.h"

namespace ostrel {

enum class VbTokenKind : std::uint8_t { Comment, Identifier, Key, Null, Number, Space, String, Symbol, Unknown };

class VbHighlighter : public CustomHighlighter {
 public:
  VbHighlighter();

  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "Visual Basic"; }
  [[nodiscard]] bool IsDefaultFilterStored() const override;

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == VbTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

 private:
  void ScanWord();
  void ScanNumber();
  void ScanString();
  void ScanDate();
  void ScanToLineEnd();

  VbTokenKind kind_ = VbTokenKind::Null;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* symbolAttri_;
};

// The highlighter as the main window sets it up for BASIC files: its colours.
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowVb();

}  // namespace ostrel
