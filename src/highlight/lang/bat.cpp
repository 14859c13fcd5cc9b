#include "highlight/lang/bat.h"

#include <array>
#include <string_view>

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

// Identifier characters and their values in the keyword hash: letters 1 to 26 in either case,
// the underscore 31, digits 0.
constexpr std::array<std::uint8_t, 256> kIdentValue = [] {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = 0xFF;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = t[c - 32] = static_cast<std::uint8_t>(c - 'a' + 1);
  t['_'] = 31;
  for (int c = '0'; c <= '9'; ++c) t[c] = 0;
  return t;
}();

constexpr bool IsIdentChar(char c) { return kIdentValue[static_cast<unsigned char>(c)] != 0xFF; }

constexpr std::string_view kKeywords[] = {"call",       "cd",    "cls",   "copy", "del",   "do",    "echo",
                                          "errorlevel", "exist", "for",   "goto", "if",    "in",    "not",
                                          "off",        "on",    "pause", "set",  "shift", "start", "title"};
constexpr int kKeywordCount = static_cast<int>(std::size(kKeywords));
constexpr int kEcho = 6;
constexpr int kMaxHash = 130;
constexpr size_t kMaxKeywordLength = 10;

constexpr int HashOf(std::string_view word) {
  int h = 0;
  for (char c : word) h += kIdentValue[static_cast<unsigned char>(c)];
  return h;
}

// The keywords grouped by hash: bucket h holds order[start[h]] .. order[start[h + 1] - 1].
struct KeywordBuckets {
  std::array<std::uint8_t, kMaxHash + 2> start{};
  std::array<std::uint8_t, kKeywordCount> order{};
};

constexpr KeywordBuckets kBuckets = [] {
  KeywordBuckets b;
  for (std::string_view k : kKeywords) ++b.start[static_cast<size_t>(HashOf(k)) + 1];
  for (size_t h = 1; h < b.start.size(); ++h) b.start[h] = static_cast<std::uint8_t>(b.start[h] + b.start[h - 1]);
  std::array<std::uint8_t, kMaxHash + 2> fill = b.start;
  for (int i = 0; i < kKeywordCount; ++i) {
    b.order[fill[static_cast<size_t>(HashOf(kKeywords[i]))]++] = static_cast<std::uint8_t>(i);
  }
  return b;
}();

static_assert(kKeywords[kEcho] == "echo");
static_assert([] {
  for (std::string_view k : kKeywords) {
    if (HashOf(k) > kMaxHash || k.size() > kMaxKeywordLength) return false;
  }
  return true;
}());

// The index of the keyword that a word of letters only spells (any letter case), or -1.
int FindKeyword(const char* word, size_t length, int hash) {
  if (hash > kMaxHash || length > kMaxKeywordLength) return -1;
  const auto h = static_cast<size_t>(hash);
  for (int i = kBuckets.start[h]; i < kBuckets.start[h + 1]; ++i) {
    const int index = kBuckets.order[static_cast<size_t>(i)];
    const std::string_view k = kKeywords[index];
    if (k.size() != length) continue;
    size_t j = 0;
    while (j < length && (word[j] | 0x20) == k[j]) ++j;
    if (j == length) return index;
  }
  return -1;
}

}  // namespace

BatHighlighter::BatHighlighter() {
  commentAttri_ = AddAttribute(&str_attrcomment);
  commentAttri_->SetStyle({fsItalic});
  commentAttri_->SetForeground(clNavy);
  identifierAttri_ = AddAttribute(&str_attridentifier);
  keyAttri_ = AddAttribute(&str_attrkey);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber);
  numberAttri_->SetForeground(clBlue);
  spaceAttri_ = AddAttribute(&str_attrspace);
  variableAttri_ = AddAttribute(&str_attrvariable);
  variableAttri_->SetForeground(clGreen);
  ConnectAttributes();
  SetDefaultFilter(str_filterbatch.text);
}

HighlighterAttributes* BatHighlighter::StandardAttribute(AttributeRole role) const {
  switch (role) {
    case RoleComment: return commentAttri_;
    case RoleIdentifier: return identifierAttri_;
    case RoleKeyword: return keyAttri_;
    case RoleWhitespace: return spaceAttri_;
    case RoleNumber: return numberAttri_;
    case RoleVariable: return variableAttri_;
    default: return nullptr;
  }
}

CharSet BatHighlighter::WordCharacters() const {
  CharSet set = AlnumUnderscoreChars();
  for (int c = 128; c < 256; ++c) set.set(static_cast<size_t>(c));
  return set;
}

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
    case Handler::Percent:
      kind_ = BatTokenKind::Variable;
      ++Run;
      while (IsIdentChar(Line[Run])) ++Run;
      if (Line[Run] == '%') ++Run;
      break;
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
  int hash = 0;
  bool lettersOnly = true;
  for (auto c = static_cast<unsigned char>(Line[Run]); kIdentValue[c] != 0xFF;
       c = static_cast<unsigned char>(Line[++Run])) {
    hash += kIdentValue[c];
    lettersOnly = lettersOnly && kIdentValue[c] != 0 && kIdentValue[c] <= 26;
  }
  const int keyword =
      lettersOnly && !afterEcho_ ? FindKeyword(Line + start, static_cast<size_t>(Run - start), hash) : -1;
  kind_ = keyword >= 0 ? BatTokenKind::Key : BatTokenKind::Identifier;
  if (keyword == kEcho) afterEcho_ = true;
}

void BatHighlighter::ScanToLineEnd() {
  kind_ = BatTokenKind::Comment;
  while (!IsLineEnd(Line[Run])) ++Run;
}

std::unique_ptr<CustomHighlighter> CreateWindowBat() {
  auto hl = std::make_unique<BatHighlighter>();
  hl->SetDefaultFilter("MS-DOS Batch files (*.bat;*.cmd)|*.bat;*.cmd");
  return hl;
}

int BatHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
