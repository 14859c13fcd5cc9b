// Java source: reserved words, annotations, ordinary and documentation comments (both may span
// lines), strings, character literals and numbers. The LineState says whether a comment is open.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/highlighter.h"

namespace ostrel {

// The numbers leave the class through TokenKind() and index the name list in TokenKindName(), so
// order matters. A new kind goes at the end, with a name there and a case in TokenAttribute().
enum class JavaTokenKind : std::uint8_t {
  Comment,
  Documentation,
  Identifier,
  InvalidSymbol,
  Key,
  Null,
  Number,
  Space,
  String,
  Symbol,
  Unknown,
  Annotation
};

class JavaHighlighter : public CustomHighlighter {
 public:
  // These values travel as ints inside a LineState. Zero names no state, and NextToken treats such
  // a value as Normal.
  enum class RangeState : std::uint8_t { Comment = 1, DocComment = 2, Normal = 3 };

  JavaHighlighter();

  [[nodiscard]] HighlighterAttributes* AnnotationAttri() const { return annotationAttri_; }
  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* DocumentAttri() const { return documentAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* InvalidAttri() const { return invalidAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "Java"; }

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == JavaTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

  // An open comment is the only thing one line passes on to the next, so range_ alone makes up the
  // state. Strings are closed off within their line and need no entry.
  [[nodiscard]] LineState SaveLineState() override { return StateFromInt(static_cast<int>(range_)); }
  // The cast accepts any number without a check; NextToken sorts out values that are not comment
  // states.
  void RestoreLineState(LineState state) override { range_ = static_cast<RangeState>(StateToInt(state)); }
  void ResetLineState() override { range_ = RangeState::Normal; }

  // True when `word` is one of the reserved words (letter case respected).
  [[nodiscard]] static bool IsKeyword(std::string_view word);

 private:
  // The scanners expect Run on the first character of their token, set kind_ and leave Run behind
  // the token. ScanCommentBody is the exception: its caller must set kind_ and range_ beforehand.
  void ScanFirstCharacter();
  void ScanCommentBody();
  void ScanWord();
  void ScanNumber();
  void ScanString(char quote);
  void ScanSlash();
  void ScanUnknown();

  // Describes the current token only, whereas range_ outlives the token and the line.
  JavaTokenKind kind_ = JavaTokenKind::Null;
  RangeState range_ = RangeState::Normal;
  // Assigned in the constructor and without initializers here, so a new pointer must be given its
  // attribute there before an accessor hands it out.
  HighlighterAttributes* annotationAttri_;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* documentAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* invalidAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* symbolAttri_;
};

// The Java highlighter as the main window sets it up (its colours).
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowJava();

}  // namespace ostrel
