// UNIX shell scripts: shell keywords and common command names, a second, user-replaceable list of
// words (the usual environment variables), `$` variables, comments, quoted strings and numbers.
// Every construct ends on its own line, so the LineState is always Normal (0).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/highlighter.h"

namespace ostrel {

enum class ShellTokenKind : std::uint8_t {
  Comment,
  Identifier,
  Key,
  Null,
  Number,
  SecondKey,
  Space,
  String,
  Symbol,
  Variable,
  Unknown
};

// A sorted list of upper-case words, looked up without regard to ASCII letter case.
class ShellWordList {
 public:
  ShellWordList() = default;
  explicit ShellWordList(std::vector<std::string> words) { Assign(std::move(words)); }

  void Assign(std::vector<std::string> words);
  [[nodiscard]] const std::vector<std::string>& Words() const { return words_; }
  [[nodiscard]] bool Contains(const char* word, int length) const;

 private:
  std::vector<std::string> words_;   // upper case, sorted
  std::vector<std::int32_t> slots_;  // open addressing into words_, -1 when empty
  int maxLength_ = 0;
};

class UnixShellScriptHighlighter : public CustomHighlighter {
 public:
  UnixShellScriptHighlighter();

  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* SecondKeyAttri() const { return secondKeyAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
  [[nodiscard]] HighlighterAttributes* VarAttri() const { return varAttri_; }

  // The second word list, upper case and sorted.
  [[nodiscard]] const std::vector<std::string>& SecondKeyWords() const { return secondKeyWords_.Words(); }
  // Upper-cases the lines of `words` in that list itself, then takes a sorted copy of them.
  void SetSecondKeyWords(std::vector<std::string>& words);
  void SetSecondKeyWords(std::vector<std::string>&& words) { SetSecondKeyWords(words); }

  [[nodiscard]] bool WordIsKeyword(std::string_view word) const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "UNIX Shell Script"; }

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == ShellTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

 private:
  void ScanWord();
  void ScanString(char quote);
  void ScanVariable();

  ShellTokenKind kind_ = ShellTokenKind::Null;
  ShellWordList secondKeyWords_;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* secondKeyAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* symbolAttri_;
  HighlighterAttributes* varAttri_;
};

// The shell-script highlighter with the colours the main window gives it.
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowUnixShell();

}  // namespace ostrel
