// Python source: reserved words, built-in names, special __names__, decimal, hexadecimal, octal and
// float numbers (malformed ones flagged), comments, strings and triple-quoted strings. Triple-quoted
// strings and strings continued with a backslash carry over to the next line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/highlighter.h"

namespace ostrel {

enum class PythonTokenKind : std::uint8_t {
  Comment,
  Identifier,
  Key,
  Null,
  Number,
  Space,
  String,
  Symbol,
  NonKeyword,
  TripleQuotedString,
  SystemIdent,
  Hex,
  Octal,
  Float,
  Unknown
};

// The LineState values. A one-quote string continued with a backslash keeps its quote in the state
// (5 for ', 6 for "), so a line's tokens depend only on its text and the state it starts in.
enum class PythonRange : std::uint8_t {
  Normal = 2,
  TripleSingleString = 3,
  TripleDoubleString = 4,
  ContinuedString = 5,
  ContinuedDoubleString = 6
};

struct PythonWord {
  std::string_view word;
  PythonTokenKind kind;
};

class PythonHighlighter : public CustomHighlighter {
 public:
  PythonHighlighter();

  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NonKeyAttri() const { return nonKeyAttri_; }
  [[nodiscard]] HighlighterAttributes* SystemAttri() const { return systemAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* HexAttri() const { return hexAttri_; }
  [[nodiscard]] HighlighterAttributes* OctalAttri() const { return octalAttri_; }
  [[nodiscard]] HighlighterAttributes* FloatAttri() const { return floatAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  [[nodiscard]] HighlighterAttributes* DocStringAttri() const { return docStringAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
  [[nodiscard]] HighlighterAttributes* ErrorAttri() const { return errorAttri_; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "Python"; }

  // The vocabulary: the reserved words (Key), then the built-in names (NonKeyword). Override it to
  // change the words; the keyword table is built from it before the first line is scanned.
  [[nodiscard]] virtual const std::vector<PythonWord>& WordKindList() const;
  // Measures the word at `text` (the longest run of word characters; its length is then
  // WordLength()) and classifies it.
  [[nodiscard]] virtual PythonTokenKind WordKind(const char* text);
  [[nodiscard]] int WordLength() const { return wordLength_; }

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == PythonTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

  [[nodiscard]] LineState SaveLineState() override { return StateFromInt(static_cast<std::intptr_t>(range_)); }
  void RestoreLineState(LineState state) override;
  void ResetLineState() override { range_ = PythonRange::Normal; }

 private:
  struct KeywordSlot {
    std::uint32_t hash = 0;
    std::int32_t index = -1;  // into keywords_, -1 when empty
  };

  void BuildKeywordTable();
  [[nodiscard]] PythonTokenKind LookupKeyword(const char* word, int length) const;
  void SkipNormal();
  void ScanLineEndOrSpace(char c);
  void ScanWord();
  void ScanNumber();
  void StartString(char quote);
  void ContinueString();
  [[nodiscard]] bool IsEscapedQuote(int pos) const;

  PythonTokenKind kind_ = PythonTokenKind::Null;
  PythonRange range_ = PythonRange::Normal;
  int wordLength_ = 0;
  bool keywordsBuilt_ = false;
  std::vector<std::pair<std::string, PythonTokenKind>> keywords_;
  std::vector<KeywordSlot> slots_;
  int maxKeywordLength_ = 0;

  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* nonKeyAttri_;
  HighlighterAttributes* systemAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* hexAttri_;
  HighlighterAttributes* octalAttri_;
  HighlighterAttributes* floatAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* docStringAttri_;
  HighlighterAttributes* symbolAttri_;
  HighlighterAttributes* errorAttri_;
};

// The Python highlighter with the colours the main window gives it.
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowPython();

}  // namespace ostrel
