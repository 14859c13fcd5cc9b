// HTML documents: known tag names apart from other tag names, attributes and their values,
// character entity references, comments, CDATA sections, server-side blocks between <% and %>, and
// DOCTYPE declarations. Elements, comments, server-side blocks and CDATA sections fold; void
// elements such as BR and IMG open no block unless the document is XHTML.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/xml_highlighter_base.h"

namespace ostrel {

enum class HtmlHighlighterMode : std::uint8_t { shmHtml = 0, shmXHtml = 1 };
using enum HtmlHighlighterMode;

enum class HtmlTokenKind : std::uint8_t {
  Entity,
  Asp,
  CData,
  Comment,
  Identifier,
  Key,
  Null,
  Space,
  String,
  Symbol,
  Text,
  UndefKey,
  Value,
  DocType
};

enum class HtmlRangeState : std::uint8_t {
  Entity = 0,
  Asp = 1,
  CData = 2,
  Comment = 3,
  TagName = 4,
  TagAttributes = 5,
  Text = 6,
  AttributeValue = 8,
  DocType = 9
};

class HtmlHighlighter : public CustomXmlHighlighter {
 public:
  // Fold kinds.
  static constexpr FoldBlockType kCommentBlock = 1;
  static constexpr FoldBlockType kAspBlock = 2;
  static constexpr FoldBlockType kCDataBlock = 3;
  // Kept in LanguageState beside the scanner state: a tag left open at a line end still knows
  // whether it names a void element.
  static constexpr std::intptr_t kVoidFlag = 0x100;

  HtmlHighlighter();

  [[nodiscard]] HighlighterAttributes* ASPAttri() const { return aspAttri_; }
  [[nodiscard]] HighlighterAttributes* CDATAAttri() const { return cdataAttri_; }
  [[nodiscard]] HighlighterAttributes* DOCTYPEAttri() const { return docTypeAttri_; }
  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
  [[nodiscard]] HighlighterAttributes* TextAttri() const { return textAttri_; }
  [[nodiscard]] HighlighterAttributes* UndefKeyAttri() const { return undefKeyAttri_; }
  [[nodiscard]] HighlighterAttributes* ValueAttri() const { return valueAttri_; }
  [[nodiscard]] HighlighterAttributes* AndAttri() const { return andAttri_; }

  [[nodiscard]] HtmlHighlighterMode Mode() const { return mode_; }
  // A new mode changes which tags fold, so every line is scanned again.
  void SetMode(HtmlHighlighterMode value);

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "HTML document"; }
  [[nodiscard]] bool IsDefaultFilterStored() const override;

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == HtmlTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

  [[nodiscard]] std::intptr_t LanguageStateNow() const override {
    return static_cast<std::intptr_t>(state_) | (void_ ? kVoidFlag : 0);
  }
  void RestoreLineState(LineState state) override;
  void ResetLineState() override;

  [[nodiscard]] HtmlRangeState State() const { return state_; }
  [[nodiscard]] bool VoidFlag() const { return void_; }

 private:
  void Dispatch();
  void TagOpener();
  void TagCloser();
  void EntityRule();
  void StringRule();
  void WordRule();
  void TagNameRule();
  void TextRule();
  void BlockEndRule(HtmlTokenKind kind, char before, int count, FoldBlockType block);
  void DocTypeRule();

  HtmlTokenKind kind_ = HtmlTokenKind::Null;
  HtmlRangeState state_ = HtmlRangeState::Text;
  HtmlHighlighterMode mode_ = shmHtml;
  int pendingEntity_ = -1;
  bool void_ = false;
  HighlighterAttributes* aspAttri_;
  HighlighterAttributes* cdataAttri_;
  HighlighterAttributes* docTypeAttri_;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* symbolAttri_;
  HighlighterAttributes* textAttri_;
  HighlighterAttributes* undefKeyAttri_;
  HighlighterAttributes* valueAttri_;
  HighlighterAttributes* andAttri_;
};

// The highlighter as the main window sets it up for HTML files: its colours.
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowHtml();

}  // namespace ostrel
