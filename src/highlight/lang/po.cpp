/*
 * Splits one line of a translation catalogue at a time into coloured tokens. StartLine loads the
 * line and scans its first token, and NextToken then picks a scan routine from a table indexed by
 * the byte at Run. The routine sets kind_ and moves Run past the token, so the token is the text
 * from TokenPos up to Run, and TokenAttribute turns kind_ into a display attribute. The scans rely
 * on a zero byte behind the text to stop them, and a Null token marks that end.
 */
#include "highlight/lang/po.h"

#include <array>
#include <string_view>

namespace ostrel {

namespace {

enum class Handler : std::uint8_t { LineEnd, LineFeed, CarriageReturn, Space, Word, String, Hash, Other };

// Later assignments override earlier ones, so the two line-break bytes must be set after the loop
// that marks 1 to 32 as Space. Digits, the remaining punctuation and the bytes from 127 up keep
// Other.
constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  for (auto& h : t) h = Handler::Other;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t[10] = Handler::LineFeed;
  t[13] = Handler::CarriageReturn;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = Handler::Word;
  t['_'] = Handler::Word;
  t['"'] = Handler::String;
  t['#'] = Handler::Hash;
  return t;
}();

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise give a negative
// index.
constexpr Handler HandlerOf(char c) { return kDispatch[static_cast<unsigned char>(c)]; }
constexpr bool IsLineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
// False for zero, line feed and carriage return, so a run of blanks ends before the line break.
constexpr bool IsBlank(char c) { return HandlerOf(c) == Handler::Space; }
// Everything but blanks and control characters belongs to a word.
constexpr bool IsWordChar(char c) { return static_cast<unsigned char>(c) >= 33; }

// The second argument must already be lowercase, as only word is folded, and only for A to Z.
// `MsgID` matches `msgid`.
constexpr bool EqualsLower(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] + 32) : word[i];
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

PoHighlighter::PoHighlighter() {
  commentAttri_ = AddAttribute(&str_attrcomment, RoleComment);
  commentAttri_->SetStyle({fsItalic});
  commentAttri_->SetForeground(clGreen);
  textAttri_ = AddAttribute(&str_attrtext);
  keyAttri_ = AddAttribute(&str_attrkey, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  keyAttri_->SetForeground(clBlue);
  identifierAttri_ = AddAttribute(&str_attridentifier, "Identifier");
  identifierAttri_->SetStyle({fsBold});
  identifierAttri_->SetForeground(clGreen);
  prevValueAttri_ = AddAttribute(&str_attrprevvalue, "Previous value");
  prevValueAttri_->SetStyle({fsItalic});
  prevValueAttri_->SetForeground(clOlive);
  flagsAttri_ = AddAttribute(&str_attrflags, "Flags");
  flagsAttri_->SetForeground(clTeal);
  spaceAttri_ = AddAttribute(&str_attrspace, "Space", RoleWhitespace);
  stringAttri_ = AddAttribute(&str_attrstring, "String", RoleString);
  stringAttri_->SetForeground(clFuchsia);
  ConnectAttributes();
  SetDefaultFilter(str_filterpo.text);
}

CharSet PoHighlighter::WordCharacters() const {
  CharSet set;
  for (int c = 33; c < 256; ++c) set.set(static_cast<size_t>(c));
  return set;
}

std::string PoHighlighter::SampleText() const {
  return "msgid \"\"\r\n"
         "msgstr \"\"\r\n"
         "\"Project-Id-Version: Ostrel 1.0\\n\"\r\n"
         "\"POT-Creation-Date: 2026-01-15 10:30+0100\\n\"\r\n"
         "\"MIME-Version: 1.0\\n\"\r\n"
         "\"Content-Type: text/plain; charset=UTF-8\\n\"\r\n"
         "\"Content-Transfer-Encoding: 8bit\\n\"\r\n"
         "\r\n"
         "#: main.cpp:120\r\n"
         "#, fuzzy\r\n"
         "#| msgid \"Open file\"\r\n"
         "msgid \"Open a file\"\r\n"
         "msgstr \"Datei öffnen\"\r\n"
         "\r\n"
         "msgid \"\"\r\n"
         "\"A long text that goes on \"\r\n"
         "\"over several lines\"\r\n"
         "msgstr \"\"\r\n"
         "\"Ein langer Text, der sich \"\r\n"
         "\"über mehrere Zeilen erstreckt\"";
}

bool PoHighlighter::WordIsKeyword(std::string_view word) const {
  return EqualsLower(word, "msgid") || EqualsLower(word, "msgstr") || EqualsLower(word, "msgctxt");
}

std::string_view PoHighlighter::TokenKindName(int kind) const {
  // Indexed by the numeric value of PoTokenKind, so the names must keep that enum's order. A kind
  // outside the table gives an empty view.
  static constexpr std::string_view kNames[] = {"Comment", "Text",      "Key",       "Null",  "Space",
                                                "String",  "Reference", "PrevValue", "Flags", "Word"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

// Null has no attribute, so callers must expect nullptr at the end of a line.
HighlighterAttributes* PoHighlighter::TokenAttribute() const {
  switch (kind_) {
    case PoTokenKind::Comment: return commentAttri_;
    case PoTokenKind::Text: return textAttri_;
    case PoTokenKind::Key: return keyAttri_;
    case PoTokenKind::Space: return spaceAttri_;
    case PoTokenKind::String: return stringAttri_;
    case PoTokenKind::Reference: return identifierAttri_;
    case PoTokenKind::PrevValue: return prevValueAttri_;
    case PoTokenKind::Flags: return flagsAttri_;
    case PoTokenKind::Word: return textAttri_;
    case PoTokenKind::Null: return nullptr;
  }
  return nullptr;
}

void PoHighlighter::StartLine(std::string_view text, int line) {
  // The base call comes first because NextToken reads Line and Run.
  CustomHighlighter::StartLine(text, line);
  NextToken();
}

void PoHighlighter::NextToken() {
  TokenPos = Run;
  if (SkippingToLineEnd()) {
    // Nothing is carried to the next line, so a state scan needs none of the line's tokens.
    kind_ = PoTokenKind::Null;
    return;
  }
  switch (HandlerOf(Line[Run])) {
    // Run stays on the zero byte, so further calls keep giving Null.
    case Handler::LineEnd: kind_ = PoTokenKind::Null; break;
    case Handler::LineFeed:
      kind_ = PoTokenKind::Space;
      ++Run;
      break;
    case Handler::CarriageReturn:
      kind_ = PoTokenKind::Space;
      // CR LF makes one token of two bytes, a lone CR one of a single byte.
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      break;
    case Handler::Space:
      kind_ = PoTokenKind::Space;
      ++Run;
      while (IsBlank(Line[Run])) ++Run;
      break;
    case Handler::Word: ScanWord(); break;
    case Handler::String: ScanString(); break;
    case Handler::Hash:
      // A # opens a comment only in column 0; further in, it is a Text token of one character.
      if (Run == 0) {
        ScanCommentLine();
      } else {
        kind_ = PoTokenKind::Text;
        ++Run;
      }
      break;
    case Handler::Other:
      // In column 0 such a byte starts a word, which runs to the next blank or control character.
      // Elsewhere only bytes of this class are joined: `12ab` after a blank gives Text `12`, then
      // Word `ab`.
      if (Run == 0) {
        ScanWord();
      } else {
        kind_ = PoTokenKind::Text;
        ++Run;
        while (HandlerOf(Line[Run]) == Handler::Other) ++Run;
      }
      break;
  }
}

void PoHighlighter::ScanWord() {
  const int start = Run;
  while (IsWordChar(Line[Run])) ++Run;
  // The word runs on through quotes and punctuation, so `msgid"a"` written without a blank is one
  // Word and not a Key.
  kind_ = WordIsKeyword(std::string_view(Line + start, static_cast<size_t>(Run - start))) ? PoTokenKind::Key
                                                                                          : PoTokenKind::Word;
}

void PoHighlighter::ScanString() {
  kind_ = PoTokenKind::String;
  ++Run;
  while (!IsLineEnd(Line[Run]) && Line[Run] != '"') {
    // An escaped quote belongs to the text and does not close the string.
    Run += Line[Run] == '\\' && Line[Run + 1] == '"' ? 2 : 1;
  }
  // At a line end there is no closing quote to take; the token stops there and is still a String.
  if (Line[Run] == '"') ++Run;
}

void PoHighlighter::ScanCommentLine() {
  // Run is 0 here, so index 1 is the byte after the #. A lone `#` finds the zero byte there and is
  // a plain Comment.
  switch (Line[1]) {
    case ':': kind_ = PoTokenKind::Reference; break;
    case ',': kind_ = PoTokenKind::Flags; break;
    case '|': kind_ = PoTokenKind::PrevValue; break;
    default: kind_ = PoTokenKind::Comment; break;
  }
  while (!IsLineEnd(Line[Run])) ++Run;
}

std::unique_ptr<CustomHighlighter> CreateWindowPo() {
  auto hl = std::make_unique<PoHighlighter>();
  return hl;
}

int PoHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
