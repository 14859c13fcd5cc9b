// XML documents (and DTD, XSD, XSLT files): tags, attributes with namespace declarations set apart,
// attribute values, entity references, comments, CDATA sections, processing instructions and
// DOCTYPE declarations. Elements, comments, CDATA sections, DOCTYPE declarations and processing
// instructions fold; the scanner state carries every construct across line ends.
#pragma once

#include <cstdint>
#include <memory>

#include "highlight/xml_highlighter_base.h"

namespace ostrel {

enum class XmlTokenKind : std::uint8_t {
  AposValue,
  AposEntity,
  Attribute,
  CData,
  Comment,
  Element,
  Entity,
  Equal,
  Null,
  PI,
  QuoteValue,
  QuoteEntity,
  Space,
  Symbol,
  Text,
  NsAposValue,
  NsAposEntity,
  NsAttribute,
  NsEqual,
  NsQuoteValue,
  NsQuoteEntity,
  DocType
};

enum class XmlRangeState : std::uint8_t {
  AposValue,
  AposEntity,
  Attribute,
  CData,
  Comment,
  ElementName,
  CloseElement,
  OpenElement,
  Entity,
  Equal,
  PI,
  QuoteValue,
  QuoteEntity,
  Text,
  NsAposValue,
  NsAposEntity,
  NsEqual,
  NsQuoteValue,
  NsQuoteEntity,
  DocType,
  DocTypeSubset
};

class XmlHighlighter : public CustomXmlHighlighter {
 public:
  // Fold kinds.
  static constexpr FoldBlockType kCommentBlock = 1;
  static constexpr FoldBlockType kCDataBlock = 2;
  static constexpr FoldBlockType kDocTypeBlock = 3;
  static constexpr FoldBlockType kPIBlock = 4;

  XmlHighlighter();

  [[nodiscard]] HighlighterAttributes* ElementAttri() const { return elementAttri_; }
  [[nodiscard]] HighlighterAttributes* TextAttri() const { return textAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* EntityRefAttri() const { return entityRefAttri_; }
  [[nodiscard]] HighlighterAttributes* ProcessingInstructionAttri() const { return processingInstructionAttri_; }
  [[nodiscard]] HighlighterAttributes* CDATAAttri() const { return cdataAttri_; }
  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* DocTypeAttri() const { return docTypeAttri_; }
  [[nodiscard]] HighlighterAttributes* AttributeAttri() const { return attributeAttri_; }
  [[nodiscard]] HighlighterAttributes* NamespaceAttributeAttri() const { return namespaceAttributeAttri_; }
  [[nodiscard]] HighlighterAttributes* AttributeValueAttri() const { return attributeValueAttri_; }
  [[nodiscard]] HighlighterAttributes* NamespaceAttributeValueAttri() const { return namespaceAttributeValueAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

  // Kept for the settings; the scanner does not read it.
  [[nodiscard]] bool WantBracesParsed() const { return wantBracesParsed_; }
  void SetWantBracesParsed(bool value) { wantBracesParsed_ = value; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "XML document"; }
  [[nodiscard]] bool IsDefaultFilterStored() const override;

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == XmlTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

  [[nodiscard]] std::intptr_t LanguageStateNow() const override { return static_cast<std::intptr_t>(state_); }
  void RestoreLineState(LineState state) override;
  void ResetLineState() override;

  [[nodiscard]] XmlRangeState State() const { return state_; }

 private:
  void Dispatch();
  void TagOpener();
  void TagCloser();
  void ByState();
  void ElementRule();
  void AttributeRule();
  void EqualRule(bool ns);
  void ValueRule(char quote, XmlTokenKind kind, XmlRangeState entityState);
  void EntityRule(XmlTokenKind kind, XmlRangeState next);
  void TextRule();
  void CommentRule();
  void PIRule();
  void CDataRule();
  void DocTypeRule();
  void DocTypeSubsetRule();

  XmlTokenKind kind_ = XmlTokenKind::Null;
  XmlRangeState state_ = XmlRangeState::Text;
  bool wantBracesParsed_ = false;
  HighlighterAttributes* elementAttri_;
  HighlighterAttributes* textAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* entityRefAttri_;
  HighlighterAttributes* processingInstructionAttri_;
  HighlighterAttributes* cdataAttri_;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* docTypeAttri_;
  HighlighterAttributes* attributeAttri_;
  HighlighterAttributes* namespaceAttributeAttri_;
  HighlighterAttributes* attributeValueAttri_;
  HighlighterAttributes* namespaceAttributeValueAttri_;
  HighlighterAttributes* symbolAttri_;
};

// The highlighter as the main window sets it up for XML files: its colours and settings.
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowXml();

}  // namespace ostrel
