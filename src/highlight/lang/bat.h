// Batch files (.bat, .cmd): a few keywords, %variables%, REM and :: comments, and numbers. Every line
// is scanned on its own; two flags live only for the current line.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/highlighter.h"

namespace ostrel {

enum class BatTokenKind : std::uint8_t { Comment, Identifier, Key, Null, Number, Space, Unknown, Variable };

class BatHighlighter : public CustomHighlighter {
 public:
  BatHighlighter();

  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* VariableAttri() const { return variableAttri_; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "MS-DOS batch language"; }

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == BatTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

 private:
  void ScanToken();
  void ScanWord();
  void ScanToLineEnd();

  BatTokenKind kind_ = BatTokenKind::Null;
  bool afterEcho_ = false;       // echo was a keyword on this line: no later word is one
  bool pastFirstToken_ = false;  // a token other than Space came before on this line
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* variableAttri_;
};

// The highlighter as the main window sets it up for batch files: as it comes (the window adds
// only the file filter, which the language registry holds).
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowBat();

}  // namespace ostrel
