// JavaScript source: reserved words, a large vocabulary of browser-scripting names and event
// handlers, strings, numbers, operators and comments. Every pair of braces is a fold block; the
// LineState carries the open braces and whether the line ends inside a /* */ comment.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/fold_highlighter.h"

namespace ostrel {

enum class JsTokenKind : std::uint8_t {
  Comment,
  Identifier,
  Key,
  Null,
  Number,
  Space,
  String,
  Symbol,
  Bracket,
  Unknown,
  NonReservedKey,
  Event
};

class JScriptHighlighter : public CustomFoldHighlighter {
 public:
  // The block type of a brace pair; no fold configuration exists for it.
  static constexpr FoldBlockType kBraceBlock = 3;

  JScriptHighlighter();

  [[nodiscard]] HighlighterAttributes* BracketAttri() const { return bracketAttri_; }
  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NonReservedKeyAttri() const { return nonReservedKeyAttri_; }
  [[nodiscard]] HighlighterAttributes* EventAttri() const { return eventAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "Javascript"; }
  [[nodiscard]] bool IsDefaultFilterStored() const override;

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == JsTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

  [[nodiscard]] LineState SaveLineState() override;
  void RestoreLineState(LineState state) override;
  void ResetLineState() override;

  // Whether the scan position is inside a /* */ comment.
  [[nodiscard]] bool InComment() const { return inComment_; }

 private:
  bool SkipInertRun();
  void ScanComment();
  void ScanWord();
  void ScanNumber();
  void ScanString();
  void ScanSlash();

  JsTokenKind kind_ = JsTokenKind::Null;
  bool inComment_ = false;
  HighlighterAttributes* bracketAttri_;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* nonReservedKeyAttri_;
  HighlighterAttributes* eventAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* symbolAttri_;
};

// The highlighter as the main window creates it at start-up, with the window's colours and styles.
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowJs();

}  // namespace ostrel
