/*
 * Splits a line of an INI file into tokens, one per NextToken call. The first character of a token
 * picks its handler from a table of 256 entries, and whether it stands in column 0 decides between
 * a key, section or comment and plain value text. StartLine already scans the first token, and the
 * end of the line gives Null without moving on.
 */
#include "highlight/lang/ini.h"

#include <array>

namespace ostrel {

namespace {

enum class Handler : std::uint8_t {
  LineEnd,
  Space,
  LineFeed,
  CarriageReturn,
  DoubleQuote,
  SingleQuote,
  Number,
  Comment,
  Equals,
  Section,
  Text
};

constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  // Text is the base, and the later assignments override it, so their order matters: line feed and
  // carriage return lie inside 1 to 32 and must be set after the Space loop. Bytes from 128 up
  // remain Text.
  for (auto& h : t) h = Handler::Text;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t[10] = Handler::LineFeed;
  t[13] = Handler::CarriageReturn;
  t['"'] = Handler::DoubleQuote;
  t['\''] = Handler::SingleQuote;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::Number;
  t[';'] = Handler::Comment;
  t['='] = Handler::Equals;
  t['['] = Handler::Section;
  return t;
}();

constexpr Handler HandlerOf(char c) { return kDispatch[static_cast<unsigned char>(c)]; }
constexpr bool IsLineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
// Line feed and carriage return have handlers of their own, so a run of blanks stops before them.
constexpr bool IsBlank(char c) { return c != 0 && HandlerOf(c) == Handler::Space; }
// The range 128 to 191 is that of the UTF-8 continuation bytes, so a character of several bytes
// stays in one token.
constexpr bool IsContinuation(char c) {
  return static_cast<unsigned char>(c) >= 128 && static_cast<unsigned char>(c) <= 191;
}

}  // namespace

IniHighlighter::IniHighlighter() {
  commentAttri_ = AddAttribute(&str_attrcomment, RoleComment);
  commentAttri_->SetStyle({fsItalic});
  commentAttri_->SetForeground(clGreen);
  textAttri_ = AddAttribute(&str_attrtext);
  sectionAttri_ = AddAttribute(&str_attrsection);
  sectionAttri_->SetStyle({fsBold});
  keyAttri_ = AddAttribute(&str_attrkey, RoleKeyword);
  keyAttri_->SetForeground(clBlue);
  numberAttri_ = AddAttribute(&str_attrnumber, RoleNumber);
  spaceAttri_ = AddAttribute(&str_attrspace, RoleWhitespace);
  stringAttri_ = AddAttribute(&str_attrstring, RoleString);
  symbolAttri_ = AddAttribute(&str_attrsymbol, RoleSymbol);
  symbolAttri_->SetForeground(clRed);
  ConnectAttributes();
  SetDefaultFilter(str_filterini.text);
}

CharSet IniHighlighter::WordCharacters() const { return AlnumUnderscoreHighChars(); }

// Shows a comment, a section, keys, the equals sign, plain text, a string and a number.
std::string IniHighlighter::SampleText() const {
  return "; Syntax highlighting\r\n[Section]\r\nKey=value\r\nString=\"Arial\"\r\nNumber=123456";
}

// `kind` is used as an index, so the names must keep the order of IniTokenKind.
std::string_view IniHighlighter::TokenKindName(int kind) const {
  static constexpr std::string_view kNames[] = {"Comment", "Text",  "Section", "Key",   "Null",
                                                "Number",  "Space", "String",  "Symbol"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

HighlighterAttributes* IniHighlighter::TokenAttribute() const {
  switch (kind_) {
    case IniTokenKind::Comment: return commentAttri_;
    case IniTokenKind::Text: return textAttri_;
    case IniTokenKind::Section: return sectionAttri_;
    case IniTokenKind::Key: return keyAttri_;
    case IniTokenKind::Number: return numberAttri_;
    case IniTokenKind::Space: return spaceAttri_;
    case IniTokenKind::String: return stringAttri_;
    case IniTokenKind::Symbol: return symbolAttri_;
    case IniTokenKind::Null: return nullptr;
  }
  return nullptr;
}

void IniHighlighter::StartLine(std::string_view text, int line) {
  CustomHighlighter::StartLine(text, line);
  NextToken();
}

void IniHighlighter::NextToken() {
  TokenPos = Run;
  const char c = Line[Run];
  switch (HandlerOf(c)) {
    case Handler::LineEnd: kind_ = IniTokenKind::Null; break;
    case Handler::Space:
      ++Run;
      kind_ = IniTokenKind::Space;
      while (IsBlank(Line[Run])) ++Run;
      break;
    case Handler::LineFeed:
      kind_ = IniTokenKind::Space;
      ++Run;
      break;
    case Handler::CarriageReturn:
      kind_ = IniTokenKind::Space;
      // A carriage return and the line feed after it form one token.
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      break;
    case Handler::Equals:
      ++Run;
      kind_ = IniTokenKind::Symbol;
      break;
    case Handler::Section:
      // A section starts only in column 0 and runs through the first `]`, or to the end of the
      // line without one. Elsewhere `[` is a text token of one character, and so is `;` further
      // down: `a=x;y` holds no comment.
      if (Run == 0) {
        kind_ = IniTokenKind::Section;
        ++Run;
        while (!IsLineEnd(Line[Run])) {
          if (Line[Run++] == ']') break;
        }
      } else {
        kind_ = IniTokenKind::Text;
        ++Run;
      }
      break;
    case Handler::Comment:
      if (Run == 0) {
        kind_ = IniTokenKind::Comment;
        ++Run;
        while (!IsLineEnd(Line[Run])) ++Run;
      } else {
        kind_ = IniTokenKind::Text;
        ++Run;
      }
      break;
    case Handler::Text:
      // Only column 0 starts a key. After leading blanks the same word goes to ScanText.
      if (Run == 0) {
        ScanKey();
      } else {
        ScanText();
      }
      break;
    case Handler::Number:
      // A key may begin with a digit, as in `1=abc`.
      if (Run == 0) {
        ScanKey();
      } else {
        ScanNumber();
      }
      break;
    case Handler::DoubleQuote: ScanString('"'); break;
    case Handler::SingleQuote: ScanString('\''); break;
  }
}

// Takes everything before the `=`, blanks and digits included, or the whole line when there is
// none.
void IniHighlighter::ScanKey() {
  kind_ = IniTokenKind::Key;
  ++Run;
  while (!IsLineEnd(Line[Run]) && Line[Run] != '=') ++Run;
}

void IniHighlighter::ScanText() {
  // The first character is taken without a test, which ScanNumber relies on when it hands over a
  // digit.
  ++Run;
  // Digits, blanks, quotes, `=`, `;` and `[` end the run, so `abc 12` gives text, space and
  // number.
  for (char c = Line[Run]; IsContinuation(c) || (c != 0 && HandlerOf(c) == Handler::Text); c = Line[Run]) ++Run;
  kind_ = IniTokenKind::Text;
}

void IniHighlighter::ScanNumber() {
  ++Run;
  kind_ = IniTokenKind::Number;
  for (char c = Line[Run]; (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E'; c = Line[Run]) ++Run;
  const char c = Line[Run];
  // For `12ab` Run stands at 2, steps back to 1, and ScanText moves it to 2 again and on to 4.
  // TokenPos has not changed, so the whole of `12ab` is one text token.
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    // The letter and the text after it join the number into one text token.
    --Run;
    ScanText();
  }
}

void IniHighlighter::ScanString(char quote) {
  kind_ = IniTokenKind::String;
  // With three quotes in a row the scan starts from the third; otherwise the second would end the
  // string at once. `""` alone is not affected and ends at its second quote.
  if (Line[Run + 1] == quote && Line[Run + 2] == quote) Run += 2;
  do {
    if (IsLineEnd(Line[Run])) break;
    ++Run;
  } while (Line[Run] != quote);
  // Steps over the closing quote. At the zero that ends the line Run must stay, so that the next
  // call finds it and gives Null.
  if (Line[Run] != 0) ++Run;
}

// Changes no colours: the main window uses those of the constructor.
std::unique_ptr<CustomHighlighter> CreateWindowIni() {
  auto hl = std::make_unique<IniHighlighter>();
  return hl;
}

int IniHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
