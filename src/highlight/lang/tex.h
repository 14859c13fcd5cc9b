// TeX and LaTeX sources: control sequences, % comments, the $ math switch, braces and square
// brackets; all other text is reported one character at a time. There is no LineState.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/highlighter.h"

namespace ostrel {

enum class TexTokenKind : std::uint8_t { Brace, Bracket, Null, Space, Text, Comment, ControlSequence, MathMode };

class TexHighlighter : public CustomHighlighter {
 public:
  TexHighlighter();

  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* TextAttri() const { return textAttri_; }
  [[nodiscard]] HighlighterAttributes* MathmodeAttri() const { return mathmodeAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* ControlSequenceAttri() const { return controlSequenceAttri_; }
  [[nodiscard]] HighlighterAttributes* BracketAttri() const { return bracketAttri_; }
  [[nodiscard]] HighlighterAttributes* BraceAttri() const { return braceAttri_; }

  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "TeX"; }

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == TexTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

 private:
  void ScanControlSequence();
  void ScanCharacter();

  TexTokenKind kind_ = TexTokenKind::Null;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* textAttri_;
  HighlighterAttributes* mathmodeAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* controlSequenceAttri_;
  HighlighterAttributes* bracketAttri_;
  HighlighterAttributes* braceAttri_;
};

// The highlighter as the main window sets it up for TeX files: as it comes (the window adds
// only the file filter, which the language registry holds).
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowTex();

}  // namespace ostrel
