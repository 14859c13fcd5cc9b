/*
 * Splits C++ source into coloured tokens, one line at a time, with a state in range_ that survives
 * from line to line. ScanToken uses that state to decide whether a comment, string or directive
 * goes on or whether ApplyRule picks a scanner by the next character; the scanners move Run, set
 * kind_ and may change range_. When only the state at the line end is wanted, NextToken runs
 * through the whole line and SkipPlainCode passes over ordinary code. Assembler code has its own
 * comment and string states, so that these lead back to it. A 0 byte must follow the text.
 */
#include "highlight/lang/cpp.h"

#include <array>
#include <optional>
#include <string_view>

#include "highlight/keyword_table.h"

namespace ostrel {

namespace {

// What the first character of a token selects outside the continuing states.
enum class Handler : std::uint8_t {
  LineEnd,
  LineFeed,
  CarriageReturn,
  Space,
  Identifier,
  Number,
  DoubleQuote,
  SingleQuote,
  Hash,
  Slash,
  At,
  Symbol,
  Unknown
};

constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  for (auto& r : t) r = Handler::Unknown;  // '$', '\\', '`', 127 and every byte from 128 on
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t['\n'] = Handler::LineFeed;
  t['\r'] = Handler::CarriageReturn;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = Handler::Identifier;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = Handler::Identifier;
  t['_'] = Handler::Identifier;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::Number;
  t['"'] = Handler::DoubleQuote;
  t['\''] = Handler::SingleQuote;
  t['#'] = Handler::Hash;
  t['/'] = Handler::Slash;
  t['@'] = Handler::At;
  for (unsigned char c : std::string_view("!%&()*+,-.:;<=>?[]^{}~|")) t[c] = Handler::Symbol;
  return t;
}();

// During a state scan in ordinary code only some tokens can change the state: words (the
// assembler keywords), numbers (they decide where the next word starts), quotes, '#', '/' and the
// line end. Every other character is a token of its own or a run of tokens that none of those
// characters can join, so it is stepped over one by one.
enum class Skip : std::uint8_t { Plain, Word, Digit, Stop };

constexpr std::array<Skip, 256> kSkip = [] {
  std::array<Skip, 256> t{};
  for (int c = 0; c < 256; ++c) {
    switch (kDispatch[c]) {
      case Handler::Identifier: t[c] = Skip::Word; break;
      case Handler::Number: t[c] = Skip::Digit; break;
      case Handler::LineEnd:
      case Handler::DoubleQuote:
      case Handler::SingleQuote:
      case Handler::Hash:
      case Handler::Slash: t[c] = Skip::Stop; break;
      // Symbols may be skipped only because ';', '{' and '}' change nothing outside assembler
      // code; blanks, line breaks and unknown characters never touch the state.
      default: t[c] = Skip::Plain; break;
    }
  }
  return t;
}();

constexpr Handler HandlerOf(char c) { return kDispatch[static_cast<unsigned char>(c)]; }
constexpr bool IsLineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
constexpr bool IsSuffix(char c) { return c == 'L' || c == 'U' || c == 'l' || c == 'u'; }

// The characters a word is made of.
constexpr std::array<bool, 256> kWordChar = [] {
  std::array<bool, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  t['_'] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  return t;
}();

constexpr bool IsWordChar(char c) { return kWordChar[static_cast<unsigned char>(c)]; }

constexpr std::string_view kKeywords[] = {
    "__asm",    "__automated", "__cdecl",    "__classid",  "__closure",    "__declspec",  "__dispid",
    "__except", "__export",    "__fastcall", "__finally",  "__import",     "__int16",     "__int32",
    "__int64",  "__int8",      "__pascal",   "__property", "__published",  "__rtti",      "__stdcall",
    "__thread", "__try",       "_asm",       "_cdecl",     "_export",      "_fastcall",   "_import",
    "_pascal",  "_stdcall",    "asm",        "auto",       "bool",         "break",       "case",
    "catch",    "cdecl",       "char",       "class",      "const",        "const_cast",  "continue",
    "default",  "delete",      "do",         "double",     "dynamic_cast", "else",        "enum",
    "explicit", "extern",      "false",      "float",      "for",          "friend",      "goto",
    "if",       "inline",      "int",        "long",       "mutable",      "namespace",   "new",
    "operator", "pascal",      "private",    "protected",  "public",       "register",    "reinterpret_cast",
    "return",   "short",       "signed",     "sizeof",     "static",       "static_cast", "struct",
    "switch",   "template",    "this",       "throw",      "true",         "try",         "typedef",
    "typeid",   "typename",    "union",      "unsigned",   "using",        "virtual",     "void",
    "volatile", "wchar_t",     "while"};
static_assert(std::size(kKeywords) == 94);

constexpr bool IsAsmKeyword(std::string_view word) { return word == "asm" || word == "_asm" || word == "__asm"; }

// Each keyword with whether it starts assembler code.
constexpr auto kKeywordList = [] {
  std::array<Keyword<bool>, std::size(kKeywords)> words{};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string_view k = kKeywords[i];
    words[i] = {k, IsAsmKeyword(k)};
  }
  return words;
}();
constexpr auto kKeywordTable = MakeKeywordTable<CaseSensitive>(kKeywordList);

// Indexed by the number of the token kind, so the order must match CppTokenKind.
constexpr std::string_view kKindNames[] = {"Asm",    "Comment", "Directive", "Identifier", "Key",    "Null",
                                           "Number", "Space",   "String",    "Symbol",     "Unknown"};

}  // namespace

CppHighlighter::CppHighlighter() {
  asmAttri_ = AddAttribute(&str_attrassembler, "Assembler", RoleAsm);
  commentAttri_ = AddAttribute(&str_attrcomment, "Comment", RoleComment);
  commentAttri_->SetStyle({fsItalic});
  identifierAttri_ = AddAttribute(&str_attridentifier, "Identifier", RoleIdentifier);
  invalidAttri_ = AddAttribute(&str_attrillegalchar, "Illegal char");
  keyAttri_ = AddAttribute(&str_attrreservedword, "Reserved word", RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber, "Number", RoleNumber);
  spaceAttri_ = AddAttribute(&str_attrspace, "Space", RoleWhitespace);
  spaceAttri_->SetForeground(clWindow);
  stringAttri_ = AddAttribute(&str_attrstring, "String", RoleString);
  symbolAttri_ = AddAttribute(&str_attrsymbol, "Symbol");
  direcAttri_ = AddAttribute(&str_attrpreprocessor, "Preprocessor", RoleDirective);
  ConnectAttributes();
  SetDefaultFilter(str_filtercpp.text);
}

HighlighterCapabilities CppHighlighter::Capabilities() const {
  return static_cast<HighlighterCapabilities>(
      CustomHighlighter::Capabilities() | static_cast<HighlighterCapabilities>(HighlighterCapability::UserSettings));
}

bool CppHighlighter::IsKeyword(std::string_view word) { return kKeywordTable.Contains(word); }

std::string_view CppHighlighter::TokenKindName(int kind) const {
  return kind >= 0 && kind < static_cast<int>(std::size(kKindNames)) ? kKindNames[kind] : std::string_view{};
}

// Inside assembler code tokens are scanned as usual and only reported as Asm here, while comments,
// blanks and the line end keep their kind. range_ is already the state after the token: in "asm
// nop;" the word asm is spared by asmStart_, nop becomes Asm, and the semicolon stays a Symbol
// because it has just set range_ back to Normal.
CppTokenKind CppHighlighter::EffectiveKind() const {
  if ((range_ == CppRange::Asm || range_ == CppRange::AsmBlock) && !asmStart_ && kind_ != CppTokenKind::Comment &&
      kind_ != CppTokenKind::Null && kind_ != CppTokenKind::Space) {
    return CppTokenKind::Asm;
  }
  return kind_;
}

HighlighterAttributes* CppHighlighter::TokenAttribute() const {
  switch (EffectiveKind()) {
    case CppTokenKind::Asm: return asmAttri_;
    case CppTokenKind::Comment: return commentAttri_;
    case CppTokenKind::Directive: return direcAttri_;
    case CppTokenKind::Identifier: return identifierAttri_;
    case CppTokenKind::Key: return keyAttri_;
    case CppTokenKind::Null: return nullptr;
    case CppTokenKind::Number: return numberAttri_;
    case CppTokenKind::Space: return spaceAttri_;
    case CppTokenKind::String: return stringAttri_;
    case CppTokenKind::Symbol: return symbolAttri_;
    case CppTokenKind::Unknown: return invalidAttri_;
  }
  return nullptr;
}

void CppHighlighter::RestoreLineState(LineState state) {
  const std::intptr_t v = StateToInt(state);
  // A stored number below 0 or above String falls back to Normal, so String has to keep the
  // highest value in the enum for this test to admit every state.
  range_ = v >= 0 && v <= static_cast<std::intptr_t>(CppRange::String) ? static_cast<CppRange>(v) : CppRange::Normal;
}

void CppHighlighter::StartLine(std::string_view text, int line) {
  CustomHighlighter::StartLine(text, line);
  // range_ is not reset here: it still holds the state the previous line ended in or the one
  // RestoreLineState set, and the first token depends on it.
  NextToken();
}

void CppHighlighter::NextToken() {
  if (SkippingToLineEnd()) {
    // Only the state at the line end matters here, so run through the line in one call.
    do {
      // The shortcut is limited to Normal because in assembler code a semicolon or brace changes
      // the state, and in a comment or string the words mean nothing.
      if (range_ == CppRange::Normal) SkipPlainCode();
      ScanToken();
    } while (kind_ != CppTokenKind::Null);
    return;
  }
  ScanToken();
}

// Leaves Run either on a character that ScanToken must handle, or just behind an assembler keyword
// with range_ set to Asm. The 0 byte counts as Stop, which ends the loop on every line.
void CppHighlighter::SkipPlainCode() {
  for (;;) {
    switch (kSkip[static_cast<unsigned char>(Line[Run])]) {
      case Skip::Plain: ++Run; break;
      // Numbers go through the real scanner since they can swallow letters: in "1Lasm" the number
      // is "1L" and the word is asm, whereas stepping over the digit alone would read the word
      // "Lasm".
      case Skip::Digit: ScanNumber(); break;
      case Skip::Word: {
        const int start = Run;
        while (IsWordChar(Line[++Run])) {
        }
        const int length = Run - start;
        if (length >= 3 && length <= 5 && IsAsmKeyword(std::string_view(Line + start, static_cast<size_t>(length)))) {
          range_ = CppRange::Asm;
          return;
        }
        break;
      }
      case Skip::Stop: return;
    }
  }
}

void CppHighlighter::ScanToken() {
  // The mark holds for a single token, the keyword or brace that opens assembler code, so it is
  // dropped before each scan.
  asmStart_ = false;
  TokenPos = Run;
  switch (range_) {
    case CppRange::Comment:
    case CppRange::AsmComment:
    case CppRange::AsmBlockComment:
    case CppRange::DirectiveComment: ContinueComment(); break;
    case CppRange::Directive: ScanDirective(); break;
    case CppRange::String:
    case CppRange::AsmString:
    case CppRange::AsmBlockString: ContinueString(); break;
    case CppRange::Asm:
    case CppRange::AsmBlock: ApplyRule(); break;
    default:
      range_ = CppRange::Normal;
      ApplyRule();
      break;
  }
}

void CppHighlighter::ApplyRule() {
  switch (HandlerOf(Line[Run])) {
    case Handler::LineEnd: kind_ = CppTokenKind::Null; break;
    case Handler::LineFeed:
      kind_ = CppTokenKind::Space;
      ++Run;
      break;
    case Handler::CarriageReturn:
      kind_ = CppTokenKind::Space;
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      break;
    case Handler::Space: ScanSpace(); break;
    case Handler::Identifier: ScanIdentifier(); break;
    case Handler::Number: ScanNumber(); break;
    case Handler::DoubleQuote: ScanString(); break;
    case Handler::SingleQuote: ScanCharLiteral(); break;
    case Handler::Hash: ScanDirective(); break;
    case Handler::Slash: ScanSlash(); break;
    case Handler::At:
      kind_ = CppTokenKind::Unknown;
      ++Run;
      break;
    case Handler::Symbol: ScanSymbol(); break;
    case Handler::Unknown: ScanUnknown(); break;
  }
}

void CppHighlighter::ScanSpace() {
  kind_ = CppTokenKind::Space;
  ++Run;
  while (HandlerOf(Line[Run]) == Handler::Space) ++Run;
}

void CppHighlighter::ScanIdentifier() {
  const int start = Run;
  while (IsWordChar(Line[Run])) ++Run;
  // The optional tells whether the word is a keyword at all, the bool inside it whether it starts
  // assembler code, so an ordinary keyword gives a filled optional holding false.
  const std::optional<bool> startsAsm =
      kKeywordTable.Find(std::string_view(Line + start, static_cast<size_t>(Run - start)));
  if (!startsAsm) {
    kind_ = CppTokenKind::Identifier;
    return;
  }
  kind_ = CppTokenKind::Key;
  if (*startsAsm) {
    range_ = CppRange::Asm;
    asmStart_ = true;
  }
}

void CppHighlighter::ScanNumber() {
  kind_ = CppTokenKind::Number;
  if (Line[Run] == '0' && (Line[Run + 1] == 'x' || Line[Run + 1] == 'X')) {
    Run += 2;
    while (IsHexDigit(Line[Run])) ++Run;
    if (IsSuffix(Line[Run])) ++Run;
    return;
  }
  ++Run;
  while (IsDigit(Line[Run])) ++Run;
  // A second dot means the first is not a decimal point: in "1..5" the number ends after 1, while
  // "1.5e-3" is taken whole.
  if (Line[Run] == '.' && Line[Run + 1] != '.') {
    ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
  if (Line[Run] == 'e' || Line[Run] == 'E') {
    ++Run;
    if (Line[Run] == '+' || Line[Run] == '-') ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
  if (IsSuffix(Line[Run])) ++Run;
}

namespace {

// Scans a quoted literal from its first character (the opening quote, or the first character of a
// continued string) to its closing quote or the line end. An escaped quote or backslash is
// stepped over. Returns true when the closing quote was taken.
bool ScanQuoted(const char* line, int& run, char quote) {
  for (;;) {
    // The character at run is consumed without being compared, so callers must not start on a line
    // end or on a closing quote. An escape moves one further: in "a\"b", counting the opening
    // quote as 0, run goes from the backslash at 2 to 3 and then 4, so the quote at 3 is never
    // tested and the one at 5 closes the literal, leaving run at 6.
    if (line[run] == '\\' && (line[run + 1] == quote || line[run + 1] == '\\')) ++run;
    ++run;
    const char c = line[run];
    if (IsLineEnd(c)) return false;
    if (c == quote) {
      ++run;
      return true;
    }
  }
}

// When a string closes on the line it opened on, range_ never became a string state, and the
// default returns it unchanged.
CppRange ClosedString(CppRange r) {
  switch (r) {
    case CppRange::String: return CppRange::Normal;
    case CppRange::AsmString: return CppRange::Asm;
    case CppRange::AsmBlockString: return CppRange::AsmBlock;
    default: return r;
  }
}

CppRange OpenString(CppRange r) {
  switch (r) {
    case CppRange::Normal: return CppRange::String;
    case CppRange::Asm: return CppRange::AsmString;
    case CppRange::AsmBlock: return CppRange::AsmBlockString;
    default: return r;
  }
}

CppRange ClosedComment(CppRange r) {
  switch (r) {
    case CppRange::AsmComment: return CppRange::Asm;
    case CppRange::AsmBlockComment: return CppRange::AsmBlock;
    case CppRange::DirectiveComment: return CppRange::Directive;
    default: return CppRange::Normal;
  }
}

}  // namespace

void CppHighlighter::ScanString() {
  kind_ = CppTokenKind::String;
  // An unclosed string opens a string state, so it goes on to the next line whether or not a
  // backslash ends this one.
  range_ = ScanQuoted(Line, Run, '"') ? ClosedString(range_) : OpenString(range_);
}

void CppHighlighter::ContinueString() {
  // An empty line yields the line end without touching range_, so the string stays open across it.
  // ScanQuoted must not be entered here because it would step over the terminating 0.
  if (IsLineEnd(Line[Run])) {
    ApplyRule();
    return;
  }
  kind_ = CppTokenKind::String;
  // ScanQuoted does not compare its first character, so a quote that comes first has to be handled
  // here.
  if (Line[Run] == '"') {
    ++Run;
    range_ = ClosedString(range_);
    return;
  }
  if (ScanQuoted(Line, Run, '"')) range_ = ClosedString(range_);
}

void CppHighlighter::ScanCharLiteral() {
  kind_ = CppTokenKind::String;
  // The result is ignored: an unclosed character literal ends with its line and changes no state.
  ScanQuoted(Line, Run, '\'');
}

void CppHighlighter::ScanDirective() {
  // Reached when the directive state is still set at the line end. On an empty line Run is 0, so
  // the directive ends there.
  if (IsLineEnd(Line[Run])) {
    // A backslash right before the line end keeps the directive going on the next line.
    if (Run == 0 || Line[Run - 1] != '\\') range_ = CppRange::Normal;
    ApplyRule();
    return;
  }
  kind_ = CppTokenKind::Directive;
  for (;;) {
    switch (Line[Run]) {
      case 0:
      case '\n':
      case '\r': range_ = CppRange::Normal; return;
      case '/':
        if (Line[Run + 1] == '/') {
          range_ = CppRange::Normal;
          // A directive token would be empty here: the comment is the token instead.
          if (Run == TokenPos) ScanSlash();
          return;
        }
        if (Line[Run + 1] == '*') {
          range_ = CppRange::DirectiveComment;
          if (Run == TokenPos) ContinueComment();
          return;
        }
        ++Run;
        break;
      case '\\':
        ++Run;
        if (IsLineEnd(Line[Run])) {
          // The token ends behind the backslash with the state kept; the next call finds the line
          // end, sees the backslash before it and leaves the state for the following line.
          range_ = CppRange::Directive;
          return;
        }
        break;
      default: ++Run; break;
    }
  }
}

void CppHighlighter::ScanSlash() {
  switch (Line[Run + 1]) {
    case '/':
      kind_ = CppTokenKind::Comment;
      Run += 2;
      while (!IsLineEnd(Line[Run])) ++Run;
      break;
    case '*':
      kind_ = CppTokenKind::Comment;
      range_ = range_ == CppRange::Asm        ? CppRange::AsmComment
               : range_ == CppRange::AsmBlock ? CppRange::AsmBlockComment
                                              : CppRange::Comment;
      Run += 2;
      ScanCommentBody();
      break;
    case '=':
      kind_ = CppTokenKind::Symbol;
      Run += 2;
      break;
    default:
      kind_ = CppTokenKind::Symbol;
      ++Run;
      break;
  }
}

void CppHighlighter::ScanCommentBody() {
  for (;;) {
    const char c = Line[Run];
    // range_ keeps its comment state here, which is how the comment carries on into the next line.
    if (IsLineEnd(c)) return;
    if (c == '*' && Line[Run + 1] == '/') {
      Run += 2;
      range_ = ClosedComment(range_);
      return;
    }
    ++Run;
  }
}

void CppHighlighter::ContinueComment() {
  // Without this test ScanCommentBody would return an empty token at the line end, Null would
  // never come up, and the loop in NextToken would not finish.
  if (IsLineEnd(Line[Run])) {
    ApplyRule();
    return;
  }
  kind_ = CppTokenKind::Comment;
  ScanCommentBody();
}

void CppHighlighter::ScanSymbol() {
  kind_ = CppTokenKind::Symbol;
  const char c = Line[Run];
  const char next = Line[Run + 1];
  ++Run;
  switch (c) {
    case '!':
    case '%':
    case '*':
    case '=':
    case '^':
      if (next == '=') ++Run;
      break;
    case '&':
    case '|':
      if (next == c || next == '=') ++Run;
      break;
    case '+':
      if (next == '+' || next == '=') ++Run;
      break;
    case '-':
      if (next == '-' || next == '=' || next == '>') ++Run;
      break;
    case '.':
      // Run is already on the second dot, so Run + 1 is the third. Three dots form one token; with
      // only two, each dot is a token.
      if (next == '.' && Line[Run + 1] == '.') Run += 2;
      break;
    case ':':
      if (next == ':') ++Run;
      break;
    case '<':
    case '>':
      if (next == c) {
        ++Run;
        if (Line[Run] == '=') ++Run;
      } else if (next == '=') {
        ++Run;
      }
      break;
    case ';':
      // Ends assembler code written without braces; inside a block the state is AsmBlock and a
      // semicolon leaves it alone.
      if (range_ == CppRange::Asm) range_ = CppRange::Normal;
      break;
    case '{':
      // A brace met while the assembler code is still a single statement turns it into a block,
      // and asmStart_ keeps that brace a Symbol instead of Asm.
      if (range_ == CppRange::Asm) {
        range_ = CppRange::AsmBlock;
        asmStart_ = true;
      }
      break;
    case '}':
      if (range_ == CppRange::AsmBlock) range_ = CppRange::Normal;
      break;
    default: break;  // ( ) , ? [ ] ~
  }
}

void CppHighlighter::ScanUnknown() {
  // The unknown-run characters include the UTF-8 continuation bytes, so a multi-byte character
  // stays in one token.
  kind_ = CppTokenKind::Unknown;
  ++Run;
  while (HandlerOf(Line[Run]) == Handler::Unknown) ++Run;
}

std::unique_ptr<CustomHighlighter> CreateWindowCpp() {
  // The colours below replace the constructor's where both set one, as for spaces. Comments and
  // keywords get no style here and rely on the italic and bold that the constructor set.
  auto hl = std::make_unique<CppHighlighter>();
  hl->AsmAttri()->SetForeground(clMoneyGreen);
  hl->CommentAttri()->SetForeground(clGray);
  hl->DirecAttri()->SetForeground(clTeal);
  hl->DirecAttri()->SetStyle({fsItalic});
  hl->IdentifierAttri()->SetForeground(clGreen);
  hl->InvalidAttri()->SetForeground(clRed);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->NumberAttri()->SetForeground(clBlue);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->StringAttri()->SetForeground(clPurple);
  hl->SymbolAttri()->SetForeground(clNavy);
  return hl;
}

int CppHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
