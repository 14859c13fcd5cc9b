// Translation catalogues (PO files): the msgid, msgstr and msgctxt keywords, strings with
// backslash escapes, and comment lines told apart by the character after the #. Every line is
// scanned on its own; there is no LineState.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/highlighter.h"

namespace ostrel {

enum class PoTokenKind : std::uint8_t { Comment, Text, Key, Null, Space, String, Reference, PrevValue, Flags, Word };

class PoHighlighter : public CustomHighlighter {
 public:
  PoHighlighter();

  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* TextAttri() const { return textAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "po language files"; }
  [[nodiscard]] bool WordIsKeyword(std::string_view word) const override;

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == PoTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

 private:
  void ScanWord();
  void ScanString();
  void ScanCommentLine();

  PoTokenKind kind_ = PoTokenKind::Null;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* textAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* identifierAttri_;  // reference comments
  HighlighterAttributes* prevValueAttri_;
  HighlighterAttributes* flagsAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
};

// The highlighter as the main window sets it up for PO files: as it comes (the window adds
// only the file filter, which the language registry holds).
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowPo();

}  // namespace ostrel
