#include "highlight/lang/vb.h"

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

// Identifier characters: letters, digits and the underscore.
constexpr std::array<bool, 256> kIdentChar = [] {
  std::array<bool, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = t[c - 32] = true;
  t['_'] = true;
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  return t;
}();

constexpr bool IsIdentChar(char c) { return kIdentChar[static_cast<unsigned char>(c)]; }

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
constexpr int kRem = static_cast<int>(std::size(kKeywords)) - 1;

// Keywords are letters only, so a word with a digit or an underscore is never one.
constexpr auto kKeywordTable = MakeKeywordSet<AsciiCaseFold>(kKeywords);

}  // namespace

VbHighlighter::VbHighlighter() {
  commentAttri_ = AddAttribute(&str_attrcomment, str_attrcomment.text, RoleComment);
  commentAttri_->SetStyle({fsItalic});
  identifierAttri_ = AddAttribute(&str_attridentifier, str_attridentifier.text, RoleIdentifier);
  keyAttri_ = AddAttribute(&str_attrreservedword, str_attrreservedword.text, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber, str_attrnumber.text, RoleNumber);
  spaceAttri_ = AddAttribute(&str_attrspace, str_attrspace.text, RoleWhitespace);
  stringAttri_ = AddAttribute(&str_attrstring, str_attrstring.text, RoleString);
  symbolAttri_ = AddAttribute(&str_attrsymbol, str_attrsymbol.text, RoleSymbol);
  ConnectAttributes();
  SetDefaultFilter(str_filtervisualbasic.text);
}

CharSet VbHighlighter::WordCharacters() const { return AlnumUnderscoreHighChars(); }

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
  while (IsIdentChar(Line[Run])) ++Run;
  const std::optional<std::uint16_t> keyword =
      kKeywordTable.Find(std::string_view(Line + start, static_cast<size_t>(Run - start)));
  if (keyword == kRem) {
    Run = start;
    ScanToLineEnd();
  } else {
    kind_ = keyword ? VbTokenKind::Key : VbTokenKind::Identifier;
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
  return hl;
}

int VbHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
