// Perl source: built-in functions and statement words, word operators, pragmas, special variables,
// comments, quoted strings, numbers and operators. Every construct ends on its own line (POD,
// here-documents and quote-like operators get no treatment of their own), so there is no LineState.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/highlighter.h"

namespace ostrel {

enum class PerlTokenKind : std::uint8_t {
  Comment,
  Identifier,
  Key,
  Null,
  Number,
  Operator,
  Pragma,
  Space,
  String,
  Symbol,
  Unknown,
  Variable
};

class PerlHighlighter : public CustomHighlighter {
 public:
  PerlHighlighter();

  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* InvalidAttri() const { return invalidAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* OperatorAttri() const { return operatorAttri_; }
  [[nodiscard]] HighlighterAttributes* PragmaAttri() const { return pragmaAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
  [[nodiscard]] HighlighterAttributes* VariableAttri() const { return variableAttri_; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "Perl"; }

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == PerlTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

 private:
  void ScanWord();
  void ScanNumberOrDot();
  void ScanDoubleQuoted();
  void ScanSingleQuoted();
  void ScanSymbol(char c);

  PerlTokenKind kind_ = PerlTokenKind::Null;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* invalidAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* operatorAttri_;
  HighlighterAttributes* pragmaAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* symbolAttri_;
  HighlighterAttributes* variableAttri_;
};

// The Perl highlighter with the colours the main window gives it.
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowPerl();

}  // namespace ostrel
