/*
 * Splits one line of a batch file into coloured tokens. StartLine clears the per-line flags and
 * scans the first token; each NextToken then looks up the character at Run in a dispatch table and
 * lets the matching branch move Run past the token, so the token is the span from TokenPos to Run.
 * kind_ holds the result, which TokenAttribute turns into a display attribute. The scan relies on
 * a 0 byte after the text: it ends there with a Null token, and no lookahead goes beyond it.
 */
#include "highlight/lang/bat.h"

#include <array>
#include <optional>
#include <string_view>

#include "highlight/keyword_table.h"

namespace ostrel {

namespace {

enum class Handler : std::uint8_t {
  LineEnd,
  LineFeed,
  CarriageReturn,
  Space,
  R,
  Word,
  Number,
  Percent,
  Colon,
  Unknown
};

constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  // Zero-filled entries would read as LineEnd, the first enumerator, so the table starts out as
  // Unknown. Later assignments overwrite earlier ones, which is why the line feed, the carriage
  // return and R come after the ranges that contain them.
  for (auto& h : t) h = Handler::Unknown;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t[10] = Handler::LineFeed;
  t[13] = Handler::CarriageReturn;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = Handler::Word;
  t['_'] = Handler::Word;
  t['R'] = t['r'] = Handler::R;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::Number;
  t['%'] = Handler::Percent;
  t[':'] = Handler::Colon;
  return t;
}();

constexpr Handler HandlerOf(char c) { return kDispatch[static_cast<unsigned char>(c)]; }
constexpr bool IsLineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
constexpr bool IsBlank(char c) { return HandlerOf(c) == Handler::Space; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsContinuation(char c) {
  return static_cast<unsigned char>(c) >= 128 && static_cast<unsigned char>(c) <= 191;
}

// Identifier characters: letters, digits and the underscore.
constexpr std::array<bool, 256> kIdentChar = [] {
  std::array<bool, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = t[c - 32] = true;
  t['_'] = true;
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  return t;
}();

constexpr bool IsIdentChar(char c) { return kIdentChar[static_cast<unsigned char>(c)]; }

constexpr std::string_view kKeywords[] = {"call",       "cd",    "cls",   "copy", "del",   "do",    "echo",
                                          "errorlevel", "exist", "for",   "goto", "if",    "in",    "not",
                                          "off",        "on",    "pause", "set",  "shift", "start", "title"};
// The table's value for a word is its position in kKeywords, so this number must follow when a
// word is inserted before echo; the assertion below stops the build otherwise.
constexpr int kEcho = 6;
static_assert(kKeywords[kEcho] == "echo");

// Keywords are letters only, so a word with a digit or an underscore is never one.
constexpr auto kKeywordTable = MakeKeywordSet<AsciiCaseFold>(kKeywords);

}  // namespace

BatHighlighter::BatHighlighter() {
  commentAttri_ = AddAttribute(&str_attrcomment, RoleComment);
  commentAttri_->SetStyle({fsItalic});
  commentAttri_->SetForeground(clNavy);
  identifierAttri_ = AddAttribute(&str_attridentifier, RoleIdentifier);
  keyAttri_ = AddAttribute(&str_attrkey, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber, RoleNumber);
  numberAttri_->SetForeground(clBlue);
  spaceAttri_ = AddAttribute(&str_attrspace, RoleWhitespace);
  variableAttri_ = AddAttribute(&str_attrvariable, RoleVariable);
  variableAttri_->SetForeground(clGreen);
  ConnectAttributes();
  SetDefaultFilter(str_filterbatch.text);
}

CharSet BatHighlighter::WordCharacters() const { return AlnumUnderscoreHighChars(); }

std::string BatHighlighter::SampleText() const {
  return "rem MS-DOS batch file\r\n"
         "rem\r\n"
         "@echo off\r\n"
         "cls\r\n"
         "echo The command line is: %1 %2 %3 %4 %5\r\n"
         "rem\r\n"
         "rem now wait for the user ...\r\n"
         "pause\r\n"
         "copy c:\\*.pas d:\\\r\n"
         "if errorlevel 1 echo Error in copy action!";
}

std::string_view BatHighlighter::TokenKindName(int kind) const {
  // Indexed by the number of the BatTokenKind, so the names must stay in the order of that enum.
  static constexpr std::string_view kNames[] = {"Comment", "Identifier", "Key",     "Null",
                                                "Number",  "Space",      "Unknown", "Variable"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

HighlighterAttributes* BatHighlighter::TokenAttribute() const {
  switch (kind_) {
    case BatTokenKind::Comment: return commentAttri_;
    case BatTokenKind::Identifier: return identifierAttri_;
    case BatTokenKind::Key: return keyAttri_;
    case BatTokenKind::Number: return numberAttri_;
    case BatTokenKind::Space: return spaceAttri_;
    case BatTokenKind::Unknown: return identifierAttri_;
    case BatTokenKind::Variable: return variableAttri_;
    case BatTokenKind::Null: return nullptr;
  }
  return nullptr;
}

void BatHighlighter::StartLine(std::string_view text, int line) {
  CustomHighlighter::StartLine(text, line);
  // Both flags have to be cleared before NextToken, which already scans the line's first token and
  // reads them.
  afterEcho_ = false;
  pastFirstToken_ = false;
  NextToken();
}

void BatHighlighter::NextToken() {
  TokenPos = Run;
  if (SkippingToLineEnd()) {
    // Nothing is carried to the next line, so a state scan needs none of the line's tokens.
    kind_ = BatTokenKind::Null;
    return;
  }
  ScanToken();
  // Leading blanks leave the flag alone, so an indented rem still starts a comment, while in
  // "@rem" the @ is a token of its own and rem then scans as an identifier.
  if (kind_ != BatTokenKind::Space) pastFirstToken_ = true;
}

void BatHighlighter::ScanToken() {
  switch (HandlerOf(Line[Run])) {
    case Handler::LineEnd: kind_ = BatTokenKind::Null; break;
    case Handler::LineFeed:
      kind_ = BatTokenKind::Space;
      ++Run;
      break;
    case Handler::CarriageReturn:
      kind_ = BatTokenKind::Space;
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      break;
    case Handler::Space:
      kind_ = BatTokenKind::Space;
      ++Run;
      while (IsBlank(Line[Run])) ++Run;
      break;
    // The OR with 0x20 folds the two letters to lower case, and the byte after them must be a
    // blank, a control character or the final 0. So "REM" alone on a line matches and "remark"
    // does not.
    case Handler::R:
      // REM is a comment only as the first word of a line and only as a word of its own.
      if (!pastFirstToken_ && (Line[Run + 1] | 0x20) == 'e' && (Line[Run + 2] | 0x20) == 'm' &&
          static_cast<unsigned char>(Line[Run + 3]) < 33) {
        ScanToLineEnd();
      } else {
        ScanWord();
      }
      break;
    case Handler::Word: ScanWord(); break;
    case Handler::Number:
      kind_ = BatTokenKind::Number;
      ++Run;
      while (IsDigit(Line[Run]) || Line[Run] == '.') ++Run;
      break;
    // A closing percent sign is optional: "%PATH%" and "%1" are one token each. In "%%i" no name
    // follows the first sign, so the token is "%%" and i is scanned as a word.
    case Handler::Percent:
      kind_ = BatTokenKind::Variable;
      ++Run;
      while (IsIdentChar(Line[Run])) ++Run;
      if (Line[Run] == '%') ++Run;
      break;
    // Two colons start a comment anywhere on the line, unlike rem; a single one is a token by
    // itself, and the label name after it is scanned separately.
    case Handler::Colon:
      if (Line[Run + 1] == ':') {
        ScanToLineEnd();
      } else {
        kind_ = BatTokenKind::Identifier;
        ++Run;
      }
      break;
    case Handler::Unknown:
      kind_ = BatTokenKind::Unknown;
      ++Run;
      while (HandlerOf(Line[Run]) == Handler::Unknown || IsContinuation(Line[Run])) ++Run;
      break;
  }
}

void BatHighlighter::ScanWord() {
  const int start = Run;
  while (IsIdentChar(Line[Run])) ++Run;
  const std::optional<std::uint16_t> keyword =
      afterEcho_ ? std::nullopt : kKeywordTable.Find(std::string_view(Line + start, static_cast<size_t>(Run - start)));
  kind_ = keyword ? BatTokenKind::Key : BatTokenKind::Identifier;
  // Set after the lookup, so echo itself is still a key; in "echo off" the second word is then an
  // identifier. An empty result never equals kEcho.
  if (keyword == kEcho) afterEcho_ = true;
}

void BatHighlighter::ScanToLineEnd() {
  kind_ = BatTokenKind::Comment;
  while (!IsLineEnd(Line[Run])) ++Run;
}

std::unique_ptr<CustomHighlighter> CreateWindowBat() {
  auto hl = std::make_unique<BatHighlighter>();
  return hl;
}

int BatHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
