#include "highlight/lang/xml.h"

#include <array>
#include <cstring>
#include <string_view>

namespace ostrel {

namespace {

constexpr std::array<bool, 256> kNameChar = [] {
  std::array<bool, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = true;
  t['-'] = t['.'] = t[':'] = t['_'] = true;
  return t;
}();

constexpr bool IsNameChar(char c) { return kNameChar[static_cast<unsigned char>(c)]; }
constexpr unsigned char U(char c) { return static_cast<unsigned char>(c); }
// The characters a rule hands to the character dispatch when it meets them first.
constexpr bool IsLineBreakOrEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }

}  // namespace

XmlHighlighter::XmlHighlighter() {
  InitFoldHighlighter();
  auto make = [](const TranslatableString& name) { return std::make_unique<HighlighterAttributes>(&name, name.text); };
  auto element = make(str_attrelementname);
  element->SetForeground(clMaroon);
  element->SetStyle({fsBold});
  auto text = make(str_attrtext);
  text->SetForeground(clBlack);
  text->SetStyle({fsBold});
  auto space = make(str_attrwhitespace);
  auto entityRef = make(str_attrentityreference);
  entityRef->SetForeground(clBlue);
  entityRef->SetStyle({fsBold});
  auto pi = make(str_attrprocessinginstr);
  pi->SetForeground(clBlue);
  pi->SetStyle({});
  auto cdata = make(str_attrcdatasection);
  cdata->SetForeground(clOlive);
  cdata->SetStyle({fsItalic});
  auto comment = make(str_attrcomment);
  comment->SetBackground(clSilver);
  comment->SetForeground(clGray);
  comment->SetStyle({fsBold, fsItalic});
  auto docType = make(str_attrdoctypesection);
  docType->SetForeground(clBlue);
  docType->SetStyle({fsItalic});
  auto attribute = make(str_attrattributename);
  attribute->SetForeground(clMaroon);
  attribute->SetStyle({});
  auto nsAttribute = make(str_attrnamespaceattrname);
  nsAttribute->SetForeground(clRed);
  nsAttribute->SetStyle({});
  auto value = make(str_attrattributevalue);
  value->SetForeground(clNavy);
  value->SetStyle({fsBold});
  auto nsValue = make(str_attrnamespaceattrvalue);
  nsValue->SetForeground(clRed);
  nsValue->SetStyle({fsBold});
  auto symbol = make(str_attrsymbol);
  symbol->SetForeground(clBlue);
  symbol->SetStyle({});

  symbolAttri_ = RegisterAttribute(std::move(symbol), RoleSymbol);
  processingInstructionAttri_ = RegisterAttribute(std::move(pi));
  docTypeAttri_ = RegisterAttribute(std::move(docType));
  commentAttri_ = RegisterAttribute(std::move(comment), RoleComment);
  elementAttri_ = RegisterAttribute(std::move(element), RoleKeyword);
  attributeAttri_ = RegisterAttribute(std::move(attribute), RoleIdentifier);
  namespaceAttributeAttri_ = RegisterAttribute(std::move(nsAttribute));
  attributeValueAttri_ = RegisterAttribute(std::move(value));
  namespaceAttributeValueAttri_ = RegisterAttribute(std::move(nsValue));
  entityRefAttri_ = RegisterAttribute(std::move(entityRef));
  cdataAttri_ = RegisterAttribute(std::move(cdata));
  spaceAttri_ = RegisterAttribute(std::move(space), RoleWhitespace);
  textAttri_ = RegisterAttribute(std::move(text));
  ConnectAttributes();
  SetDefaultFilter(str_filterxml.text);
  state_ = XmlRangeState::Text;
}

CharSet XmlHighlighter::WordCharacters() const {
  CharSet set = MakeCharSet("-._");
  for (int c = '0'; c <= '9'; ++c) set.set(static_cast<size_t>(c));
  for (int c = 'A'; c <= 'Z'; ++c) set.set(static_cast<size_t>(c)).set(static_cast<size_t>(c + 32));
  for (int c = 128; c < 256; ++c) set.set(static_cast<size_t>(c));
  return set;
}

std::string XmlHighlighter::SampleText() const {
  return "<?xml version=\"1.0\"?>\r\n"
         "<!DOCTYPE root [\r\n"
         "  ]>\r\n"
         "<!-- Comment -->\r\n"
         "<root version=\"&test;\">\r\n"
         "  <![CDATA[ **CDATA section** ]]>\r\n"
         "</root>";
}

bool XmlHighlighter::IsDefaultFilterStored() const { return DefaultFilter() != str_filterxml.text; }

std::string_view XmlHighlighter::TokenKindName(int kind) const {
  static constexpr std::string_view kNames[] = {
      "AposValue",    "AposEntity",  "Attribute",  "CData",        "Comment",       "Element", "Entity", "Equal",
      "Null",         "PI",          "QuoteValue", "QuoteEntity",  "Space",         "Symbol",  "Text",   "NsAposValue",
      "NsAposEntity", "NsAttribute", "NsEqual",    "NsQuoteValue", "NsQuoteEntity", "DocType"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

HighlighterAttributes* XmlHighlighter::TokenAttribute() const {
  switch (kind_) {
    case XmlTokenKind::AposValue:
    case XmlTokenKind::QuoteValue: return attributeValueAttri_;
    case XmlTokenKind::AposEntity:
    case XmlTokenKind::Entity:
    case XmlTokenKind::QuoteEntity:
    case XmlTokenKind::NsAposEntity:
    case XmlTokenKind::NsQuoteEntity: return entityRefAttri_;
    case XmlTokenKind::Attribute: return attributeAttri_;
    case XmlTokenKind::CData: return cdataAttri_;
    case XmlTokenKind::Comment: return commentAttri_;
    case XmlTokenKind::Element: return elementAttri_;
    case XmlTokenKind::Equal:
    case XmlTokenKind::NsEqual:
    case XmlTokenKind::Symbol: return symbolAttri_;
    case XmlTokenKind::Null: return nullptr;
    case XmlTokenKind::PI: return processingInstructionAttri_;
    case XmlTokenKind::Space: return spaceAttri_;
    case XmlTokenKind::Text: return textAttri_;
    case XmlTokenKind::NsAposValue:
    case XmlTokenKind::NsQuoteValue: return namespaceAttributeValueAttri_;
    case XmlTokenKind::NsAttribute: return namespaceAttributeAttri_;
    case XmlTokenKind::DocType: return docTypeAttri_;
  }
  return nullptr;
}

void XmlHighlighter::RestoreLineState(LineState state) {
  CustomXmlHighlighter::RestoreLineState(state);
  const std::intptr_t s = CurrentRange()->LanguageState;
  state_ = s >= 0 && s <= static_cast<std::intptr_t>(XmlRangeState::DocTypeSubset) ? static_cast<XmlRangeState>(s)
                                                                                   : XmlRangeState::Text;
}

void XmlHighlighter::ResetLineState() {
  CustomXmlHighlighter::ResetLineState();
  state_ = XmlRangeState::Text;
}

void XmlHighlighter::StartLine(std::string_view text, int line) {
  CustomXmlHighlighter::StartLine(text, line);
  NextToken();
}

void XmlHighlighter::NextToken() {
  TokenPos = Run;
  switch (state_) {
    case XmlRangeState::CData: CDataRule(); break;
    case XmlRangeState::Comment: CommentRule(); break;
    case XmlRangeState::PI: PIRule(); break;
    case XmlRangeState::Text: TextRule(); break;
    case XmlRangeState::DocType: DocTypeRule(); break;
    case XmlRangeState::DocTypeSubset: DocTypeSubsetRule(); break;
    default: Dispatch(); break;
  }
}

void XmlHighlighter::Dispatch() {
  const unsigned char c = U(Line[Run]);
  switch (c) {
    case 0: kind_ = XmlTokenKind::Null; return;
    case '\n':
      kind_ = XmlTokenKind::Space;
      ++Run;
      return;
    case '\r':
      kind_ = XmlTokenKind::Space;
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      return;
    case '<': TagOpener(); return;
    case '>': TagCloser(); return;
    default: break;
  }
  if (c <= 32) {
    kind_ = XmlTokenKind::Space;
    ++Run;
    for (unsigned char d = U(Line[Run]); d >= 1 && d <= 32 && d != 9 && d != 10 && d != 13; d = U(Line[Run])) ++Run;
    return;
  }
  ByState();
}

void XmlHighlighter::TagOpener() {
  const char* p = Line + Run;
  if (p[1] == '/') {
    kind_ = XmlTokenKind::Symbol;
    Run += 2;
    state_ = XmlRangeState::CloseElement;
  } else if (p[1] == '!') {
    if (p[2] == '-' && p[3] == '-') {
      kind_ = XmlTokenKind::Symbol;
      Run += 4;
      state_ = XmlRangeState::Comment;
      OpenXmlBlock(kCommentBlock);
    } else if (std::strncmp(p + 2, "DOCTYPE", 7) == 0) {
      kind_ = XmlTokenKind::DocType;
      Run += 9;
      state_ = XmlRangeState::DocType;
      OpenXmlBlock(kDocTypeBlock);
    } else if (std::strncmp(p + 2, "[CDATA[", 7) == 0) {
      kind_ = XmlTokenKind::CData;
      Run += 9;
      state_ = XmlRangeState::CData;
      OpenXmlBlock(kCDataBlock);
    } else {
      kind_ = XmlTokenKind::Symbol;
      Run += 2;
      state_ = XmlRangeState::ElementName;
    }
  } else if (p[1] == '?') {
    kind_ = XmlTokenKind::PI;
    Run += 2;
    state_ = XmlRangeState::PI;
    OpenXmlBlock(kPIBlock);
  } else {
    kind_ = XmlTokenKind::Symbol;
    ++Run;
    state_ = XmlRangeState::OpenElement;
  }
}

void XmlHighlighter::TagCloser() {
  kind_ = XmlTokenKind::Symbol;
  ++Run;  // first, so that a fold node of the tag closer spans it
  state_ = XmlRangeState::Text;
  if (Run > 1 && Line[Run - 2] == '/' && TopFoldBlockType(0) == kElementBlock && ElementsFold()) {
    CloseXmlElementBlock({});
  }
}

void XmlHighlighter::ByState() {
  switch (state_) {
    case XmlRangeState::OpenElement:
    case XmlRangeState::CloseElement:
    case XmlRangeState::ElementName: ElementRule(); break;
    case XmlRangeState::Attribute: AttributeRule(); break;
    case XmlRangeState::Equal: EqualRule(false); break;
    case XmlRangeState::NsEqual: EqualRule(true); break;
    case XmlRangeState::QuoteValue: ValueRule('"', XmlTokenKind::QuoteValue, XmlRangeState::QuoteEntity); break;
    case XmlRangeState::NsQuoteValue: ValueRule('"', XmlTokenKind::NsQuoteValue, XmlRangeState::NsQuoteEntity); break;
    case XmlRangeState::AposValue: ValueRule('\'', XmlTokenKind::AposValue, XmlRangeState::AposEntity); break;
    case XmlRangeState::NsAposValue: ValueRule('\'', XmlTokenKind::NsAposValue, XmlRangeState::NsAposEntity); break;
    case XmlRangeState::QuoteEntity: EntityRule(XmlTokenKind::QuoteEntity, XmlRangeState::QuoteValue); break;
    case XmlRangeState::NsQuoteEntity: EntityRule(XmlTokenKind::NsQuoteEntity, XmlRangeState::NsQuoteValue); break;
    case XmlRangeState::AposEntity: EntityRule(XmlTokenKind::AposEntity, XmlRangeState::AposValue); break;
    case XmlRangeState::NsAposEntity: EntityRule(XmlTokenKind::NsAposEntity, XmlRangeState::NsAposValue); break;
    case XmlRangeState::Entity: EntityRule(XmlTokenKind::Entity, XmlRangeState::Text); break;
    default:
      // The states with rules of their own hand only line breaks and `<` to the dispatch, which
      // takes them before this point; one character keeps the scan moving should that change.
      kind_ = XmlTokenKind::Text;
      ++Run;
      break;
  }
}

void XmlHighlighter::ElementRule() {
  if (Line[Run] == '/') ++Run;
  const int start = Run;
  while (IsNameChar(Line[Run])) ++Run;
  if (ElementsFold()) {
    const std::string_view name(Line + start, static_cast<size_t>(Run - start));
    if (state_ == XmlRangeState::OpenElement) {
      OpenXmlElementBlock(kElementBlock, name);
    } else if (state_ == XmlRangeState::CloseElement) {
      CloseXmlElementBlock(name);
    }
  }
  kind_ = XmlTokenKind::Element;
  state_ = XmlRangeState::Attribute;
}

void XmlHighlighter::AttributeRule() {
  const char c = Line[Run];
  if (c == '"' || c == '\'') {
    kind_ = XmlTokenKind::Symbol;
    ++Run;
    return;
  }
  while (IsNameChar(Line[Run])) ++Run;
  const std::string_view name(Line + TokenPos, static_cast<size_t>(Run - TokenPos));
  if (name.find("xmlns") != std::string_view::npos) {
    kind_ = XmlTokenKind::NsAttribute;
    state_ = XmlRangeState::NsEqual;
  } else {
    kind_ = XmlTokenKind::Attribute;
    state_ = XmlRangeState::Equal;
  }
}

void XmlHighlighter::EqualRule(bool ns) {
  kind_ = ns ? XmlTokenKind::NsEqual : XmlTokenKind::Equal;
  for (;;) {
    const char c = Line[Run];
    if (c == 0) return;
    ++Run;
    if (c == '"') {
      state_ = ns ? XmlRangeState::NsQuoteValue : XmlRangeState::QuoteValue;
      return;
    }
    if (c == '\'') {
      state_ = ns ? XmlRangeState::NsAposValue : XmlRangeState::AposValue;
      return;
    }
    if (c == '/') {
      kind_ = XmlTokenKind::Symbol;
      state_ = XmlRangeState::ElementName;
      return;
    }
  }
}

void XmlHighlighter::ValueRule(char quote, XmlTokenKind kind, XmlRangeState entityState) {
  kind_ = kind;
  for (char c = Line[Run]; c != 0 && c != quote && c != '&'; c = Line[Run]) ++Run;
  if (Line[Run] == '&') {
    state_ = entityState;
  } else if (Line[Run] == quote) {
    state_ = XmlRangeState::Attribute;
  }
}

void XmlHighlighter::EntityRule(XmlTokenKind kind, XmlRangeState next) {
  kind_ = kind;
  for (unsigned char c = U(Line[Run]); c >= 33 && c != ';'; c = U(Line[Run])) ++Run;
  if (Line[Run] == ';') ++Run;
  state_ = next;
}

void XmlHighlighter::TextRule() {
  unsigned char c = U(Line[Run]);
  if (c < 32 || c == '<') {
    Dispatch();
    return;
  }
  kind_ = XmlTokenKind::Text;
  while (c >= 32 && c != '&' && c != '<') c = U(Line[++Run]);
  if (c == '&') state_ = XmlRangeState::Entity;
}

void XmlHighlighter::CommentRule() {
  if (IsLineBreakOrEnd(Line[Run])) {
    Dispatch();
    return;
  }
  if (std::strncmp(Line + Run, "-->", 3) == 0) {
    kind_ = XmlTokenKind::Symbol;
    Run += 3;
    state_ = XmlRangeState::Text;
    if (TopFoldBlockType(0) == kCommentBlock) CloseXmlBlock();
    return;
  }
  kind_ = XmlTokenKind::Comment;
  while (Line[Run] != 0 && !(Line[Run] == '-' && Line[Run + 1] == '-' && Line[Run + 2] == '>')) ++Run;
}

void XmlHighlighter::PIRule() {
  if (IsLineBreakOrEnd(Line[Run])) {
    Dispatch();
    return;
  }
  kind_ = XmlTokenKind::PI;
  for (char c = Line[Run]; c != 0; c = Line[Run]) {
    ++Run;
    if (c == '>' && Run >= 2 && Line[Run - 2] == '?') {
      state_ = XmlRangeState::Text;
      if (TopFoldBlockType(0) == kPIBlock) CloseXmlBlock();
      return;
    }
  }
}

void XmlHighlighter::CDataRule() {
  if (IsLineBreakOrEnd(Line[Run])) {
    Dispatch();
    return;
  }
  kind_ = XmlTokenKind::CData;
  for (char c = Line[Run]; c != 0; c = Line[Run]) {
    ++Run;
    if (c == '>' && Run >= 3 && Line[Run - 2] == ']' && Line[Run - 3] == ']') {
      state_ = XmlRangeState::Text;
      if (TopFoldBlockType(0) == kCDataBlock) CloseXmlBlock();
      return;
    }
  }
}

void XmlHighlighter::DocTypeRule() {
  if (IsLineBreakOrEnd(Line[Run])) {
    Dispatch();
    return;
  }
  kind_ = XmlTokenKind::DocType;
  for (char c = Line[Run]; c != 0; c = Line[Run]) {
    ++Run;
    if (c == '>') {
      state_ = XmlRangeState::Text;
      if (TopFoldBlockType(0) == kDocTypeBlock) CloseXmlBlock();
      return;
    }
    if (c == '[') {
      DocTypeSubsetRule();
      return;
    }
  }
}

void XmlHighlighter::DocTypeSubsetRule() {
  if (Run == TokenPos && IsLineBreakOrEnd(Line[Run])) {
    Dispatch();
    return;
  }
  kind_ = XmlTokenKind::DocType;
  for (char c = Line[Run]; c != 0; c = Line[Run]) {
    ++Run;
    if (c == ']') {
      state_ = XmlRangeState::DocType;
      return;
    }
  }
  state_ = XmlRangeState::DocTypeSubset;
}

std::unique_ptr<CustomHighlighter> CreateWindowXml() {
  auto hl = std::make_unique<XmlHighlighter>();
  hl->CDATAAttri()->SetForeground(clPurple);
  hl->CommentAttri()->SetBackground(clNone);
  hl->CommentAttri()->SetStyle({fsItalic});
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->SetWantBracesParsed(false);
  return hl;
}

int XmlHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
