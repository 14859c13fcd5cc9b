#include "highlight/lang/vb.h"

#include <array>
#include <string_view>

namespace ostrel {

namespace {

enum class Handler : std::uint8_t {
  LineEnd,
  LineFeed,
  CarriageReturn,
  Space,
  Word,
  Number,
  Apostrophe,
  String,
  Date,
  Lower,
  Greater,
  Symbol,
  Unknown
};

constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  for (auto& h : t) h = Handler::Unknown;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t[10] = Handler::LineFeed;
  t[13] = Handler::CarriageReturn;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = Handler::Word;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = Handler::Word;
  t['_'] = Handler::Word;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::Number;
  t['\''] = Handler::Apostrophe;
  t['"'] = Handler::String;
  t['#'] = Handler::Date;
  t['<'] = Handler::Lower;
  t['>'] = Handler::Greater;
  for (char c : std::string_view("&()*+,-./:;=\\^{}")) t[static_cast<unsigned char>(c)] = Handler::Symbol;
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

// "end with" holds a blank, which no scanned word contains, so it never matches (a digit in the
// blank's place does not count as one); "rem" is looked up like a keyword but turns the rest of
// the line into a comment.
constexpr std::string_view kKeywords[] = {
    "abs",      "and",          "appactivate", "array",     "as",         "asc",       "atn",          "attribute",
    "base",     "beep",         "begin",       "boolean",   "byte",       "call",      "case",         "cbool",
    "cbyte",    "ccur",         "cdate",       "cdbl",      "chdir",      "chdrive",   "chr",          "cint",
    "circle",   "class",        "clear",       "clng",      "close",      "command",   "compare",      "const",
    "cos",      "createobject", "csng",        "cstr",      "curdir",     "currency",  "cvar",         "cverr",
    "date",     "dateadd",      "datediff",    "datepart",  "dateserial", "datevalue", "ddb",          "deftype",
    "dim",      "dir",          "do",          "doevents",  "double",     "each",      "else",         "elseif",
    "empty",    "end",          "end with",    "environ",   "eof",        "eqv",       "erase",        "err",
    "error",    "exit",         "exp",         "explicit",  "fileattr",   "filecopy",  "filedatetime", "filelen",
    "fix",      "for",          "form",        "format",    "freefile",   "function",  "fv",           "get",
    "getattr",  "getobject",    "gosub",       "goto",      "hex",        "hour",      "if",           "iif",
    "imp",      "input",        "instr",       "int",       "integer",    "ipmt",      "irr",          "is",
    "isarray",  "isdate",       "isempty",     "iserror",   "ismissing",  "isnull",    "isnumeric",    "isobject",
    "kill",     "lbound",       "lcase",       "left",      "len",        "let",       "line",         "loc",
    "lock",     "lof",          "log",         "long",      "loop",       "lset",      "ltrim",        "me",
    "mid",      "minute",       "mirr",        "mkdir",     "mod",        "module",    "month",        "msgbox",
    "name",     "new",          "next",        "not",       "nothing",    "now",       "nper",         "npv",
    "object",   "oct",          "on",          "open",      "option",     "or",        "pmt",          "ppmt",
    "print",    "private",      "property",    "pset",      "public",     "put",       "pv",           "qbcolor",
    "raise",    "randomize",    "rate",        "redim",     "reset",      "resume",    "return",       "rgb",
    "right",    "rmdir",        "rnd",         "rset",      "rtrim",      "second",    "seek",         "select",
    "sendkeys", "set",          "setattr",     "sgn",       "shell",      "sin",       "single",       "sln",
    "space",    "spc",          "sqr",         "static",    "stop",       "str",       "strcomp",      "strconv",
    "string",   "sub",          "switch",      "syd",       "system",     "tab",       "tan",          "then",
    "time",     "timer",        "timeserial",  "timevalue", "to",         "trim",      "typename",     "ubound",
    "ucase",    "unlock",       "until",       "val",       "variant",    "vartype",   "version",      "weekday",
    "wend",     "while",        "width",       "with",      "write",      "xor",       "rem"};
constexpr int kKeywordCount = static_cast<int>(std::size(kKeywords));
constexpr int kRem = kKeywordCount - 1;
constexpr int kMaxHash = 133;
constexpr size_t kMaxKeywordLength = 12;

constexpr int HashOf(std::string_view word) {
  int h = 0;
  for (char c : word) h += IsIdentChar(c) ? kIdentValue[static_cast<unsigned char>(c)] : 0;
  return h;
}

// The keywords grouped by hash: bucket h holds order[start[h]] .. order[start[h + 1] - 1].
struct KeywordBuckets {
  std::array<std::uint16_t, kMaxHash + 2> start{};
  std::array<std::uint8_t, kKeywordCount> order{};
};

constexpr KeywordBuckets kBuckets = [] {
  KeywordBuckets b;
  for (std::string_view k : kKeywords) ++b.start[static_cast<size_t>(HashOf(k)) + 1];
  for (size_t h = 1; h < b.start.size(); ++h) b.start[h] = static_cast<std::uint16_t>(b.start[h] + b.start[h - 1]);
  std::array<std::uint16_t, kMaxHash + 2> fill = b.start;
  for (int i = 0; i < kKeywordCount; ++i)
    b.order[fill[static_cast<size_t>(HashOf(kKeywords[i]))]++] = static_cast<std::uint8_t>(i);
  return b;
}();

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
    const std::string_view k = kKeywords[kBuckets.order[static_cast<size_t>(i)]];
    if (k.size() != length) continue;
    size_t j = 0;
    while (j < length && (word[j] | 0x20) == k[j]) ++j;
    if (j == length) return kBuckets.order[static_cast<size_t>(i)];
  }
  return -1;
}

}  // namespace

VbHighlighter::VbHighlighter() {
  commentAttri_ = AddAttribute(&str_attrcomment, str_attrcomment.text);
  commentAttri_->SetStyle({fsItalic});
  identifierAttri_ = AddAttribute(&str_attridentifier, str_attridentifier.text);
  keyAttri_ = AddAttribute(&str_attrreservedword, str_attrreservedword.text);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber, str_attrnumber.text);
  spaceAttri_ = AddAttribute(&str_attrspace, str_attrspace.text);
  stringAttri_ = AddAttribute(&str_attrstring, str_attrstring.text);
  symbolAttri_ = AddAttribute(&str_attrsymbol, str_attrsymbol.text);
  ConnectAttributes();
  SetDefaultFilter(str_filtervisualbasic.text);
}

HighlighterAttributes* VbHighlighter::StandardAttribute(AttributeRole role) const {
  switch (role) {
    case RoleComment: return commentAttri_;
    case RoleIdentifier: return identifierAttri_;
    case RoleKeyword: return keyAttri_;
    case RoleString: return stringAttri_;
    case RoleWhitespace: return spaceAttri_;
    case RoleSymbol: return symbolAttri_;
    case RoleNumber: return numberAttri_;
    default: return nullptr;
  }
}

CharSet VbHighlighter::WordCharacters() const {
  CharSet set = AlnumUnderscoreChars();
  for (int c = 128; c < 256; ++c) set.set(static_cast<size_t>(c));
  return set;
}

std::string VbHighlighter::SampleText() const {
  return "' Syntax highlighting\r\n"
         "Function PrintNumber\r\n"
         "  Dim Number\r\n"
         "  Dim X\r\n"
         "\r\n"
         "  Number = 123456\r\n"
         "  Response.Write \"The number is \" & number\r\n"
         "\r\n"
         "  For I = 0 To Number\r\n"
         "    X = X + &h4c\r\n"
         "    X = X - &o8\r\n"
         "    X = X + 1.0\r\n"
         "  Next\r\n"
         "\r\n"
         "  I = I + @;  ' illegal character\r\n"
         "End Function";
}

bool VbHighlighter::IsDefaultFilterStored() const { return DefaultFilter() != str_filtervisualbasic.text; }

std::string_view VbHighlighter::TokenKindName(int kind) const {
  static constexpr std::string_view kNames[] = {"Comment", "Identifier", "Key",    "Null",   "Number",
                                                "Space",   "String",     "Symbol", "Unknown"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

HighlighterAttributes* VbHighlighter::TokenAttribute() const {
  switch (kind_) {
    case VbTokenKind::Comment: return commentAttri_;
    case VbTokenKind::Identifier: return identifierAttri_;
    case VbTokenKind::Key: return keyAttri_;
    case VbTokenKind::Number: return numberAttri_;
    case VbTokenKind::Space: return spaceAttri_;
    case VbTokenKind::String: return stringAttri_;
    case VbTokenKind::Symbol: return symbolAttri_;
    case VbTokenKind::Unknown: return identifierAttri_;
    case VbTokenKind::Null: return nullptr;
  }
  return nullptr;
}

void VbHighlighter::StartLine(std::string_view text, int line) {
  CustomHighlighter::StartLine(text, line);
  NextToken();
}

void VbHighlighter::NextToken() {
  TokenPos = Run;
  if (SkippingToLineEnd()) {
    // Nothing is carried to the next line, so a state scan needs none of the line's tokens.
    kind_ = VbTokenKind::Null;
    return;
  }
  switch (HandlerOf(Line[Run])) {
    case Handler::LineEnd: kind_ = VbTokenKind::Null; break;
    case Handler::LineFeed:
      kind_ = VbTokenKind::Space;
      ++Run;
      break;
    case Handler::CarriageReturn:
      kind_ = VbTokenKind::Space;
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      break;
    case Handler::Space:
      kind_ = VbTokenKind::Space;
      ++Run;
      while (IsBlank(Line[Run])) ++Run;
      break;
    case Handler::Word: ScanWord(); break;
    case Handler::Number: ScanNumber(); break;
    case Handler::Apostrophe: ScanToLineEnd(); break;
    case Handler::String: ScanString(); break;
    case Handler::Date: ScanDate(); break;
    case Handler::Lower:
      kind_ = VbTokenKind::Symbol;
      ++Run;
      if (Line[Run] == '=' || Line[Run] == '>') ++Run;
      break;
    case Handler::Greater:
      kind_ = VbTokenKind::Symbol;
      ++Run;
      if (Line[Run] == '=') ++Run;
      break;
    case Handler::Symbol:
      kind_ = VbTokenKind::Symbol;
      ++Run;
      break;
    case Handler::Unknown:
      kind_ = VbTokenKind::Unknown;
      ++Run;
      while (HandlerOf(Line[Run]) == Handler::Unknown || IsContinuation(Line[Run])) ++Run;
      break;
  }
}

void VbHighlighter::ScanWord() {
  const int start = Run;
  int hash = 0;
  bool lettersOnly = true;
  for (auto c = static_cast<unsigned char>(Line[Run]); kIdentValue[c] != 0xFF;
       c = static_cast<unsigned char>(Line[++Run])) {
    hash += kIdentValue[c];
    lettersOnly = lettersOnly && kIdentValue[c] <= 26 && kIdentValue[c] != 0;
  }
  const int keyword = lettersOnly ? FindKeyword(Line + start, static_cast<size_t>(Run - start), hash) : -1;
  if (keyword == kRem) {
    Run = start;
    ScanToLineEnd();
  } else {
    kind_ = keyword >= 0 ? VbTokenKind::Key : VbTokenKind::Identifier;
  }
}

void VbHighlighter::ScanNumber() {
  kind_ = VbTokenKind::Number;
  while (IsDigit(Line[Run])) ++Run;
  if (Line[Run] == '.' && Line[Run + 1] != '.') {
    ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
  if (Line[Run] == 'e' || Line[Run] == 'E') {
    ++Run;
    if (Line[Run] == '+' || Line[Run] == '-') ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
}

void VbHighlighter::ScanString() {
  kind_ = VbTokenKind::String;
  Run += Line[Run + 1] == '"' && Line[Run + 2] == '"' ? 3 : 1;
  while (!IsLineEnd(Line[Run]) && Line[Run] != '"') ++Run;
  if (Line[Run] == '"') ++Run;
}

void VbHighlighter::ScanDate() {
  kind_ = VbTokenKind::String;
  ++Run;
  while (!IsLineEnd(Line[Run]) && Line[Run] != '#') ++Run;
  if (Line[Run] == '#') ++Run;
}

void VbHighlighter::ScanToLineEnd() {
  kind_ = VbTokenKind::Comment;
  while (!IsLineEnd(Line[Run])) ++Run;
}

std::unique_ptr<CustomHighlighter> CreateWindowVb() {
  auto hl = std::make_unique<VbHighlighter>();
  hl->CommentAttri()->SetForeground(clGray);
  hl->IdentifierAttri()->SetForeground(clGreen);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->NumberAttri()->SetForeground(clBlue);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->StringAttri()->SetForeground(clPurple);
  hl->SymbolAttri()->SetForeground(clNavy);
  hl->SetDefaultFilter("Basic files (*.bas,*.bb)|*.bas;*.bb");
  return hl;
}

int VbHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
