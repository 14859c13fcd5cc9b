// C and C++ source, with the keywords of a compiler's C++ extensions (__fastcall, __property,
// __closure ...): comments, preprocessor directives (continued with a backslash), strings and
// character literals, numbers, symbols and inline assembler.
// The LineState carries open comments, continued directives, open strings and assembler blocks.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/highlighter.h"

namespace ostrel {

enum class CppTokenKind : std::uint8_t {
  Asm,
  Comment,
  Directive,
  Identifier,
  Key,
  Null,
  Number,
  Space,
  String,
  Symbol,
  Unknown
};

// Saved as the position in this list; Normal is also what a never-scanned line holds.
enum class CppRange : std::uint8_t {
  Normal,
  Comment,
  AsmComment,
  AsmBlockComment,
  Asm,
  AsmBlock,
  Directive,
  DirectiveComment,
  AsmBlockString,
  AsmString,
  String
};

class CppHighlighter : public CustomHighlighter {
 public:
  CppHighlighter();

  [[nodiscard]] HighlighterAttributes* AsmAttri() const { return asmAttri_; }
  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* InvalidAttri() const { return invalidAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
  [[nodiscard]] HighlighterAttributes* DirecAttri() const { return direcAttri_; }

  [[nodiscard]] std::string LanguageTitle() const override { return "C++"; }
  [[nodiscard]] HighlighterCapabilities Capabilities() const override;

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == CppTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(EffectiveKind()); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

  [[nodiscard]] LineState SaveLineState() override { return StateFromInt(static_cast<std::intptr_t>(range_)); }
  void RestoreLineState(LineState state) override;
  void ResetLineState() override { range_ = CppRange::Normal; }

  // The state reached so far on the current line (for tests and tools).
  [[nodiscard]] CppRange Range() const { return range_; }
  [[nodiscard]] static bool IsKeyword(std::string_view word);

 private:
  void ScanToken();
  void SkipPlainCode();
  void ApplyRule();
  void ScanSpace();
  void ScanIdentifier();
  void ScanNumber();
  void ScanString();
  void ScanCharLiteral();
  void ScanDirective();
  void ScanSlash();
  void ScanCommentBody();
  void ContinueComment();
  void ContinueString();
  void ScanSymbol();
  void ScanUnknown();
  [[nodiscard]] CppTokenKind EffectiveKind() const;

  CppRange range_ = CppRange::Normal;
  CppTokenKind kind_ = CppTokenKind::Null;
  bool asmStart_ = false;
  HighlighterAttributes* asmAttri_;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* invalidAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* symbolAttri_;
  HighlighterAttributes* direcAttri_;
};

// The C/C++ highlighter with the colours the main window gives it.
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowCpp();

}  // namespace ostrel
