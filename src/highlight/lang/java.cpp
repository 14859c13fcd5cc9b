/*
 * Splits a line of Java into tokens by looking up the first character of each token in a table and
 * letting the chosen scanner move Run past the rest. StartLine hands the line to the base class
 * and fetches the first token; further NextToken calls fetch the others until the kind is Null.
 * The scanners share Run, kind_ and range_, and they count on a zero character at the end of Line
 * to stop their loops. An open block comment is remembered in range_, which makes NextToken go on
 * with the comment body instead of consulting the table. The kind then selects the attribute used
 * for painting.
 */
#include "highlight/lang/java.h"

#include <array>
#include <string_view>

#include "highlight/keyword_table.h"

namespace ostrel {

namespace {

// What the scanner does with the first character of a token.
enum class Handler : std::uint8_t {
  LineEnd,
  LineFeed,
  CarriageReturn,
  Space,
  Word,
  Number,
  Dot,
  DoubleQuote,
  SingleQuote,
  Slash,
  At,
  Hash,
  Operator,  // may run on: ! % & * + - < = > ^ |
  Single,    // always one character: ( ) , : ; ? [ ] { } ~
  Unknown,
};

// Built at compile time, and the order of the assignments matters: the loop over 1 to 32 marks
// line feed and carriage return as Space, and the two lines after it give them their own handlers
// again.
constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  for (auto& r : t) r = Handler::Unknown;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t['\n'] = Handler::LineFeed;
  t['\r'] = Handler::CarriageReturn;
  t['$'] = Handler::Word;
  t['_'] = Handler::Word;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = Handler::Word;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = Handler::Word;
  // Bytes from 128 up count as word characters, so a letter that takes several bytes in UTF-8
  // stays inside one word: the two bytes C3 A9 are not split.
  for (int c = 128; c < 256; ++c) t[c] = Handler::Word;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::Number;
  t['.'] = Handler::Dot;
  t['"'] = Handler::DoubleQuote;
  t['\''] = Handler::SingleQuote;
  t['/'] = Handler::Slash;
  t['@'] = Handler::At;
  t['#'] = Handler::Hash;
  for (char c : std::string_view("!%&*+-<=>^|")) t[static_cast<unsigned char>(c)] = Handler::Operator;
  for (char c : std::string_view("(),:;?[]{}~")) t[static_cast<unsigned char>(c)] = Handler::Single;
  // '\\', '`' and 127 stay Unknown.
  return t;
}();

// Derived from kDispatch so that the two tables cannot disagree. Digits are included because they
// may follow the first character: "x1$" is one word, while "1x" starts as a number.
constexpr std::array<bool, 256> kWordChar = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = kDispatch[c] == Handler::Word || kDispatch[c] == Handler::Number;
  return t;
}();

// The characters at which a token may begin that changes the LineState, or that ends the line.
// No other token can hold one of them.
constexpr std::array<bool, 256> kStateStop = [] {
  std::array<bool, 256> t{};
  for (char c : std::string_view("'\"/")) t[static_cast<unsigned char>(c)] = true;
  // The zero must be a stop, since the skipping loop in NextToken has no other check for the end
  // of the text.
  t[0] = true;
  return t;
}();

constexpr std::string_view kKeywords[] = {
    "abstract",  "assert",    "boolean", "break",    "byte",   "case",       "catch",        "char",       "class",
    "const",     "continue",  "default", "do",       "double", "else",       "extends",      "false",      "final",
    "finally",   "float",     "for",     "goto",     "if",     "implements", "import",       "instanceof", "int",
    "interface", "long",      "native",  "new",      "null",   "package",    "private",      "protected",  "public",
    "return",    "short",     "static",  "strictfp", "super",  "switch",     "synchronized", "this",       "throw",
    "throws",    "transient", "true",    "try",      "void",   "volatile",   "while"};
// Adding or removing a word without changing this count stops the build, which catches a word lost
// by accident, for example through a missing comma that joins two literals.
static_assert(std::size(kKeywords) == 52);

constexpr auto kKeywordTable = MakeKeywordSet<CaseSensitive>(kKeywords);

constexpr bool IsLineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
constexpr bool IsWordChar(char c) { return kWordChar[static_cast<unsigned char>(c)]; }
constexpr bool IsWhitespace(char c) { return c != 0 && c != '\n' && c != '\r' && static_cast<unsigned char>(c) <= 32; }
// The range of UTF-8 continuation bytes. kDispatch marks them as Word, so ScanUnknown needs this
// separate test to keep them in its token.
constexpr bool IsContinuation(char c) {
  return static_cast<unsigned char>(c) >= 128 && static_cast<unsigned char>(c) <= 191;
}

}  // namespace

// Annotation, documentation and invalid symbol are registered without a role, unlike the other
// attributes. ConnectAttributes comes after the last AddAttribute, so a new attribute belongs
// above it.
JavaHighlighter::JavaHighlighter() {
  annotationAttri_ = AddAttribute(&str_attrannotation);
  commentAttri_ = AddAttribute(&str_attrcomment, RoleComment);
  commentAttri_->SetStyle({fsItalic});
  documentAttri_ = AddAttribute(&str_attrdocumentation);
  documentAttri_->SetStyle({fsItalic});
  identifierAttri_ = AddAttribute(&str_attridentifier, RoleIdentifier);
  invalidAttri_ = AddAttribute(&str_attrinvalidsymbol);
  keyAttri_ = AddAttribute(&str_attrreservedword, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber, RoleNumber);
  spaceAttri_ = AddAttribute(&str_attrspace, RoleWhitespace);
  spaceAttri_->SetForeground(clWindow);
  stringAttri_ = AddAttribute(&str_attrstring, RoleString);
  symbolAttri_ = AddAttribute(&str_attrsymbol, RoleSymbol);
  ConnectAttributes();
  SetDefaultFilter(str_filterjava.text);
}

// Adds colours on top of what the constructor set: comments stay italic and reserved words bold,
// while the clWindow foreground of spaces is replaced by clSilver. Annotations get no colour here.
std::unique_ptr<CustomHighlighter> CreateWindowJava() {
  auto hl = std::make_unique<JavaHighlighter>();
  hl->CommentAttri()->SetForeground(clGray);
  hl->DocumentAttri()->SetForeground(clTeal);
  hl->IdentifierAttri()->SetForeground(clGreen);
  hl->InvalidAttri()->SetForeground(clMaroon);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->NumberAttri()->SetForeground(clBlue);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->StringAttri()->SetForeground(clPurple);
  hl->SymbolAttri()->SetForeground(clNavy);
  return hl;
}

// Uses the same table as ScanWord, so a word accepted here is also one that the scanner marks as
// Key.
bool JavaHighlighter::IsKeyword(std::string_view word) { return kKeywordTable.Contains(word); }

CharSet JavaHighlighter::WordCharacters() const {
  CharSet set = AlnumUnderscoreHighChars();
  // Keeps this set in step with kDispatch, where '$' is a word character as well.
  set.set('$');
  return set;
}

std::string JavaHighlighter::SampleText() const {
  return "/* Java syntax highlighting */\r\n"
         "import java.util.*;\r\n"
         "\r\n"
         "/** Example class */\r\n"
         "public class Sample {\r\n"
         "  public static void main(String[] args) {\r\n"
         "    int i = 0;\r\n"
         "    for(i = 0; i < 10; i++)\r\n"
         "      System.out.println(\"Hello world\");\r\n"
         "  }\r\n"
         "}";
}

std::string_view JavaHighlighter::TokenKindName(int kind) const {
  // Indexed by the number of the JavaTokenKind, so the names must stay in the order of that enum.
  // Kind 3 gives "InvalidSymbol" and 11 "Annotation"; 12 or -1 gives an empty view.
  static constexpr std::string_view kNames[] = {"Comment", "Documentation", "Identifier", "InvalidSymbol",
                                                "Key",     "Null",          "Number",     "Space",
                                                "String",  "Symbol",        "Unknown",    "Annotation"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

HighlighterAttributes* JavaHighlighter::TokenAttribute() const {
  switch (kind_) {
    case JavaTokenKind::Comment: return commentAttri_;
    case JavaTokenKind::Documentation: return documentAttri_;
    case JavaTokenKind::Identifier: return identifierAttri_;
    case JavaTokenKind::InvalidSymbol: return invalidAttri_;
    case JavaTokenKind::Key: return keyAttri_;
    // The end of the line has no attribute, so callers must be ready for a null pointer.
    case JavaTokenKind::Null: return nullptr;
    case JavaTokenKind::Number: return numberAttri_;
    case JavaTokenKind::Space: return spaceAttri_;
    case JavaTokenKind::String: return stringAttri_;
    case JavaTokenKind::Symbol: return symbolAttri_;
    // Unknown shares the attribute of InvalidSymbol; the two kinds differ in number and name but
    // look the same when painted.
    case JavaTokenKind::Unknown: return invalidAttri_;
    case JavaTokenKind::Annotation: return annotationAttri_;
  }
  return nullptr;
}

void JavaHighlighter::StartLine(std::string_view text, int line) {
  // The base class must take the new line first, because NextToken reads Line and Run at once.
  // When this method returns, the first token is already current.
  CustomHighlighter::StartLine(text, line);
  NextToken();
}

void JavaHighlighter::NextToken() {
  // The token is the text from TokenPos up to Run, so its start has to be noted before a scanner
  // moves Run.
  TokenPos = Run;
  if (range_ == RangeState::Comment || range_ == RangeState::DocComment) {
    // A line break inside an open comment is scanned as such and leaves the comment open.
    if (IsLineEnd(Line[Run])) {
      ScanFirstCharacter();
      return;
    }
    kind_ = range_ == RangeState::DocComment ? JavaTokenKind::Documentation : JavaTokenKind::Comment;
    ScanCommentBody();
    return;
  }
  // Any value other than the two comment states is turned into Normal here, including a number
  // restored from a LineState that names no RangeState.
  range_ = RangeState::Normal;
  if (SkippingToLineEnd()) {
    // Only the end state matters: pass over every token that cannot change it at once.
    while (!kStateStop[static_cast<unsigned char>(Line[Run])]) ++Run;
    // The skipped text belongs to no token. For "a = b / c" the loop runs to the slash, and the
    // token starts there.
    TokenPos = Run;
  }
  ScanFirstCharacter();
}

void JavaHighlighter::ScanFirstCharacter() {
  const char c = Line[Run];
  switch (kDispatch[static_cast<unsigned char>(c)]) {
    case Handler::LineEnd: kind_ = JavaTokenKind::Null; return;
    case Handler::LineFeed:
      kind_ = JavaTokenKind::Space;
      ++Run;
      return;
    case Handler::CarriageReturn:
      kind_ = JavaTokenKind::Space;
      // "\r\n" becomes one token of two characters, a lone "\r" one of a single character. Reading
      // one place ahead is possible because at least the ending zero follows.
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      return;
    case Handler::Space:
      kind_ = JavaTokenKind::Space;
      ++Run;
      while (IsWhitespace(Line[Run])) ++Run;
      return;
    case Handler::Word: ScanWord(); return;
    case Handler::Number: ScanNumber(); return;
    case Handler::Dot:
      if (IsDigit(Line[Run + 1])) {
        // TokenPos still points at the dot, so ".5" comes out as one number although ScanNumber
        // itself starts at the 5.
        ++Run;
        ScanNumber();
      } else {
        kind_ = JavaTokenKind::Symbol;
        ++Run;
      }
      return;
    case Handler::DoubleQuote: ScanString('"'); return;
    case Handler::SingleQuote: ScanString('\''); return;
    case Handler::Slash: ScanSlash(); return;
    case Handler::At:
      kind_ = JavaTokenKind::Annotation;
      // An '@' with no word after it is still an Annotation, one character long.
      ++Run;
      while (IsWordChar(Line[Run])) ++Run;
      return;
    case Handler::Hash:
      kind_ = JavaTokenKind::InvalidSymbol;
      ++Run;
      return;
    case Handler::Operator: {
      kind_ = JavaTokenKind::Symbol;
      const char n = Line[Run + 1];
      ++Run;
      switch (c) {
        case '&':
        case '+':
        case '-':
        // For "++" or "+=" Run moves by two; for "+-" it moves by one and the minus starts the
        // next token.
        case '|':
          // Doubled (&& ++ -- ||) or followed by '='.
          if (n == c || n == '=') ++Run;
          return;
        case '<':
          if (n == '<') {
            ++Run;
            if (Line[Run] == '=') ++Run;
          } else if (n == '=') {
            ++Run;
          }
          return;
        case '>':
          // The longest form wins. In ">>>=" the first '>' is already taken, this branch takes the
          // second, and the two tests below take the third and the '=', which makes one token of
          // four characters.
          if (n == '>') {
            ++Run;
            if (Line[Run] == '>') ++Run;
            if (Line[Run] == '=') ++Run;
          } else if (n == '=') {
            ++Run;
          }
          return;
        default:  // ! % * = ^
          if (n == '=') ++Run;
          return;
      }
    }
    case Handler::Single:
      kind_ = JavaTokenKind::Symbol;
      ++Run;
      return;
    case Handler::Unknown: ScanUnknown(); return;
  }
}

void JavaHighlighter::ScanCommentBody() {
  for (;;) {
    const char c = Line[Run];
    if (IsLineEnd(c)) return;
    if (c == '*' && Line[Run + 1] == '/') {
      Run += 2;
      range_ = RangeState::Normal;
      return;
    }
    ++Run;
  }
}

void JavaHighlighter::ScanWord() {
  const int start = Run;
  if (SkippingToLineEnd()) {
    // Key or Identifier only matters for painting.
    ++Run;
    while (IsWordChar(Line[Run])) ++Run;
    kind_ = JavaTokenKind::Identifier;
    return;
  }
  while (IsWordChar(Line[Run])) ++Run;
  kind_ = kKeywordTable.Contains(std::string_view(Line + start, static_cast<size_t>(Run - start)))
              ? JavaTokenKind::Key
              : JavaTokenKind::Identifier;
}

// Starts at a digit (a leading '.' has already been taken).
void JavaHighlighter::ScanNumber() {
  kind_ = JavaTokenKind::Number;
  // Hexadecimal has its own path because 'e' is a digit there and not an exponent: "0x1EL" is
  // taken whole, with the L as its suffix.
  if (Line[Run] == '0' && (Line[Run + 1] == 'x' || Line[Run + 1] == 'X')) {
    Run += 2;
    while (IsHexDigit(Line[Run])) ++Run;
    if (Line[Run] == 'L' || Line[Run] == 'l') ++Run;
    return;
  }
  ++Run;
  while (IsDigit(Line[Run])) ++Run;
  // A dot followed by a second dot is left alone: "1..2" gives the number "1" first. In "1.5e-3"
  // the dot and the 5 are taken here, and the exponent step below adds the rest.
  if (Line[Run] == '.' && Line[Run + 1] != '.') {
    ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
  if (Line[Run] == 'e' || Line[Run] == 'E') {
    ++Run;
    if (Line[Run] == '+' || Line[Run] == '-') ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
  if (Line[Run] == 'L' || Line[Run] == 'l') ++Run;
}

void JavaHighlighter::ScanString(char quote) {
  kind_ = JavaTokenKind::String;
  // With three double quotes in a row the scan starts from the third one; otherwise the first two
  // would end at once as an empty string.
  if (quote == '"' && Line[Run + 1] == '"' && Line[Run + 2] == '"') Run += 2;
  for (;;) {
    if (IsLineEnd(Line[Run])) break;
    if (Line[Run] == '\\') ++Run;
    // Tested again because the backslash step may have reached the line end. For a line ending in
    // a backslash, Run stays on the ending zero instead of passing it.
    if (!IsLineEnd(Line[Run])) ++Run;
    if (Line[Run] == quote) break;
  }
  // Takes the closing quote but does not pass the ending zero, so the following NextToken still
  // finds it and reports Null.
  if (Line[Run] != 0) ++Run;
}

void JavaHighlighter::ScanSlash() {
  const char n = Line[Run + 1];
  if (n == '*') {
    if (Line[Run + 2] == '*') {
      kind_ = JavaTokenKind::Documentation;
      if (Line[Run + 3] == '/') {
        // "/**/" is an empty comment that closes itself.
        Run += 4;
        return;
      }
      range_ = RangeState::DocComment;
      Run += 3;
    } else {
      kind_ = JavaTokenKind::Comment;
      range_ = RangeState::Comment;
      Run += 2;
    }
    ScanCommentBody();
  } else if (n == '/') {
    kind_ = JavaTokenKind::Comment;
    Run += 2;
    while (!IsLineEnd(Line[Run])) ++Run;
  } else {
    kind_ = JavaTokenKind::Symbol;
    Run += n == '=' ? 2 : 1;
  }
}

// Joins neighbouring unknown characters, so two backquotes in a row make one token. It stops in
// front of the first character that has a handler of its own.
void JavaHighlighter::ScanUnknown() {
  kind_ = JavaTokenKind::Unknown;
  ++Run;
  for (;;) {
    while (IsContinuation(Line[Run])) ++Run;
    const char c = Line[Run];
    if (c == 0 || kDispatch[static_cast<unsigned char>(c)] != Handler::Unknown) return;
    ++Run;
  }
}

int JavaHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
