// Form description files in their text form: object, inherited and inline blocks with property
// assignments, lists in angle brackets, item blocks, strings, character codes, numbers and brace
// comments. Object, list and item blocks fold; the LineState also says whether a brace comment
// is open.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/fold_highlighter.h"

namespace ostrel {

enum class LfmTokenKind : std::uint8_t { Comment, Identifier, Key, Null, Number, Space, String, Symbol, Unknown };

class LfmHighlighter : public CustomFoldHighlighter {
 public:
  // Fold kinds; a block of a disabled kind is pushed with the type kind + kDisabledOffset.
  static constexpr FoldBlockType kObjectBlock = 0;
  static constexpr FoldBlockType kListBlock = 1;
  static constexpr FoldBlockType kItemBlock = 2;
  static constexpr FoldBlockType kRootBlock = 3;
  static constexpr FoldBlockType kDisabledOffset = 4;

  // Scanner states kept in LanguageState.
  static constexpr std::intptr_t kInComment = 1;
  static constexpr std::intptr_t kNormal = 2;

  LfmHighlighter();

  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  // Not a published setting; reached through the attribute list and StandardAttribute.
  [[nodiscard]] HighlighterAttributes* SymbolAttribute() const { return symbolAttri_; }

  [[nodiscard]] int FoldConfigCount() const override { return 3; }
  [[nodiscard]] int FoldConfigInternalCount() const override { return 4; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "Form definition"; }
  [[nodiscard]] bool IsDefaultFilterStored() const override;

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == LfmTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

  [[nodiscard]] LineState SaveLineState() override;
  void RestoreLineState(LineState state) override;
  void ResetLineState() override;

 protected:
  [[nodiscard]] std::unique_ptr<CustomFoldConfig> SetUpFoldConfig(int i) override;
  [[nodiscard]] std::unique_ptr<CustomCodeFoldBlock> CreateRootFoldBlock() override;

 private:
  void OpenBlock(FoldBlockType kind);
  void CloseBlock();
  [[nodiscard]] FoldBlockType InnermostKind() const;
  bool SkipInertTokens();
  void ScanComment();
  void ScanWord();
  void ScanNumber();
  void ScanString();

  LfmTokenKind kind_ = LfmTokenKind::Null;
  std::intptr_t state_ = kNormal;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* symbolAttri_;
};

// The highlighter as the main window sets it up for form files: its colours.
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowLfm();

}  // namespace ostrel
