// INI-style configuration files: section headers, keys, comments, values, strings and numbers.
// Every line is scanned on its own; there is no LineState.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/highlighter.h"

namespace ostrel {

// TokenKind() gives these values out as plain ints and TokenKindName() takes an int back, so the
// order of the list is part of the interface: moving an entry changes the number of each kind
// after it.
enum class IniTokenKind : std::uint8_t { Comment, Text, Section, Key, Null, Number, Space, String, Symbol };

class IniHighlighter : public CustomHighlighter {
 public:
  IniHighlighter();

  // Like the accessors below it, this is const yet returns a non-const pointer, so a caller can
  // restyle the attribute even through a const highlighter.
  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* TextAttri() const { return textAttri_; }
  [[nodiscard]] HighlighterAttributes* SectionAttri() const { return sectionAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "INI file"; }

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  // The end of the line is a token kind of its own. The answer therefore depends on the last scan
  // having set kind_ to Null, not on a comparison of positions.
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == IniTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

 private:
  void ScanKey();
  void ScanText();
  void ScanNumber();
  void ScanString(char quote);

  IniTokenKind kind_ = IniTokenKind::Null;
  // None of these pointers has an initializer, so the constructor must assign them all before an
  // accessor or TokenAttribute() may be used. A new attribute needs its assignment there too.
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* textAttri_;
  HighlighterAttributes* sectionAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* symbolAttri_;
};

// The INI highlighter as the editor's window sets it up: its own styles.
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowIni();

}  // namespace ostrel
