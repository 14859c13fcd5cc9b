/*
 * Splits PHP text into tokens one line at a time and gives each token a kind and an attribute for
 * painting. StartLine takes the text and fetches the first token; NextToken then starts where the
 * last token ended and lets range_ choose the scanner: a table lookup on the first character in
 * plain code, or the body scanner of an open string, comment or embedded variable. Because range_
 * outlives the line, lines have to be scanned in order or resumed from a saved LineState. The
 * scanners look ahead without a length check and rely on a NUL after the text to stop.
 */
#include "highlight/lang/php.h"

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
  Dollar,
  SingleQuote,
  DoubleQuote,
  Hash,
  Slash,
  At,
  Operator,  // may run on: ! % & * + - < = > ^ |
  Single,    // always one character: ( ) , . : ; ? [ ] { } ~
  Unknown,
};

// Later writes replace earlier ones: 1 to 32 all become Space first, then '\n' and '\r' get
// handlers of their own, so those two assignments must stay below the loop. Index the table with
// an unsigned char, since a plain char can be negative for bytes from 128.
constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  for (auto& r : t) r = Handler::Unknown;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t['\n'] = Handler::LineFeed;
  t['\r'] = Handler::CarriageReturn;
  t['_'] = Handler::Word;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = Handler::Word;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = Handler::Word;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::Number;
  t['$'] = Handler::Dollar;
  t['\''] = Handler::SingleQuote;
  t['"'] = Handler::DoubleQuote;
  t['#'] = Handler::Hash;
  t['/'] = Handler::Slash;
  t['@'] = Handler::At;
  for (char c : std::string_view("!%&*+-<=>^|")) t[static_cast<unsigned char>(c)] = Handler::Operator;
  for (char c : std::string_view("(),.:;?[]{}~")) t[static_cast<unsigned char>(c)] = Handler::Single;
  // '\\', '`', 127 and every byte from 128 stay Unknown.
  return t;
}();

// Digits continue a word but cannot start one: a1 is one word, while 1a goes to the Number handler
// at its first character.
constexpr std::array<bool, 256> kWordChar = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = kDispatch[c] == Handler::Word || kDispatch[c] == Handler::Number;
  return t;
}();

// The characters at which a token may begin that changes the LineState, or that ends the line.
// No other token can hold one of them.
constexpr std::array<bool, 256> kStateStop = [] {
  std::array<bool, 256> t{};
  // '#' is listed although its comment leaves the LineState alone: a quote inside that comment
  // must not be taken for the start of a string, so skipping has to stop there and scan the
  // comment whole.
  for (char c : std::string_view("'\"#/")) t[static_cast<unsigned char>(c)] = true;
  t[0] = true;
  return t;
}();

// What may follow the leading digit of a number, so that 0x1F and 1.5e3 each come out as one
// token.
constexpr std::array<bool, 256> kNumberChar = [] {
  std::array<bool, 256> t{};
  for (char c : std::string_view("-.0123456789ABCDEFLXabcdeflx")) t[static_cast<unsigned char>(c)] = true;
  return t;
}();

constexpr std::string_view kKeywords[] = {"__FILE__",
                                          "__LINE__",
                                          "and",
                                          "array",
                                          "break",
                                          "case",
                                          "cfunction",
                                          "class",
                                          "const",
                                          "continue",
                                          "default",
                                          "die",
                                          "do",
                                          "double",
                                          "echo",
                                          "else",
                                          "elseif",
                                          "empty",
                                          "endfor",
                                          "endif",
                                          "endswitch",
                                          "endwhile",
                                          "eval",
                                          "exit",
                                          "extends",
                                          "false",
                                          "float",
                                          "for",
                                          "function",
                                          "global",
                                          "highlight_file",
                                          "highlight_string",
                                          "if",
                                          "include",
                                          "int",
                                          "integer",
                                          "isset",
                                          "list",
                                          "new",
                                          "object",
                                          "old_function",
                                          "or",
                                          "print",
                                          "real",
                                          "require",
                                          "return",
                                          "show_source",
                                          "static",
                                          "string",
                                          "switch",
                                          "true",
                                          "unset",
                                          "var",
                                          "while",
                                          "xor"};
// Adding or dropping a keyword fails to compile until this count is changed with it.
static_assert(std::size(kKeywords) == 55);

// Letters match without regard to case; no keyword holds a digit.
constexpr auto kKeywordTable = MakeKeywordSet<AsciiCaseFold>(kKeywords);

constexpr bool IsLineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
constexpr bool IsWordChar(char c) { return kWordChar[static_cast<unsigned char>(c)]; }
// The cast keeps bytes from 128 out: as a signed char they would be negative and pass the test
// against 32.
constexpr bool IsWhitespace(char c) { return c != 0 && c != '\n' && c != '\r' && static_cast<unsigned char>(c) <= 32; }
// The range 128 to 191 holds the trailing bytes of a multi-byte UTF-8 character.
constexpr bool IsContinuation(char c) {
  return static_cast<unsigned char>(c) >= 128 && static_cast<unsigned char>(c) <= 191;
}

}  // namespace

// The attribute pointers have no initializers in the class, so a newly added one must be assigned
// here before an accessor or TokenAttribute can return it.
PhpHighlighter::PhpHighlighter() {
  commentAttri_ = AddAttribute(&str_attrcomment, RoleComment);
  commentAttri_->SetStyle({fsItalic});
  identifierAttri_ = AddAttribute(&str_attridentifier, RoleIdentifier);
  invalidSymbolAttri_ = AddAttribute(&str_attrinvalidsymbol);
  keyAttri_ = AddAttribute(&str_attrreservedword, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber, RoleNumber);
  spaceAttri_ = AddAttribute(&str_attrspace, RoleWhitespace);
  stringAttri_ = AddAttribute(&str_attrstring, RoleString);
  symbolAttri_ = AddAttribute(&str_attrsymbol, RoleSymbol);
  variableAttri_ = AddAttribute(&str_attrvariable, RoleVariable);
  ConnectAttributes();
  SetDefaultFilter(str_filterphp.text);
}

// Builds the concrete type because the attribute accessors belong to PhpHighlighter, then returns
// it as the base type. The italic comments and bold keywords come from the constructor; this sets
// just the foreground colours.
std::unique_ptr<CustomHighlighter> CreateWindowPhp() {
  auto hl = std::make_unique<PhpHighlighter>();
  hl->CommentAttri()->SetForeground(clGray);
  hl->IdentifierAttri()->SetForeground(clGreen);
  hl->InvalidSymbolAttri()->SetForeground(clMaroon);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->NumberAttri()->SetForeground(clBlue);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->StringAttri()->SetForeground(clPurple);
  hl->SymbolAttri()->SetForeground(clNavy);
  hl->VariableAttri()->SetForeground(0x0064C8);
  return hl;
}

// Uses the same table as ScanWord, so the answer agrees with what is painted as Key: ECHO and echo
// both match.
bool PhpHighlighter::IsKeyword(std::string_view word) { return kKeywordTable.Contains(word); }

CharSet PhpHighlighter::WordCharacters() const { return AlnumUnderscoreHighChars(); }

// Touches all nine attributes. The lone @ near the end is there to produce an InvalidSymbol token,
// and the $number inside the quotes shows a variable embedded in a string.
std::string PhpHighlighter::SampleText() const {
  return "// Syntax highlighting\r\n"
         "function printNumber()\r\n"
         "{\r\n"
         "  $number = 1234;\r\n"
         "  print \"The number is $number\";\r\n"
         "  for ($i = 0; $i <= $number; $i++)\r\n"
         "  {\r\n"
         "    $x++;\r\n"
         "    $x--;\r\n"
         "    $x += 1.0;\r\n"
         "  }\r\n"
         "  $number += @; // illegal character\r\n"
         "}";
}

std::string_view PhpHighlighter::TokenKindName(int kind) const {
  // Indexed by the numeric value of PhpTokenKind, so the order here must follow the enum. A kind
  // outside the array gives an empty view.
  static constexpr std::string_view kNames[] = {"Comment", "Identifier", "InvalidSymbol", "Key",
                                                "Null",    "Number",     "Space",         "String",
                                                "Symbol",  "Unknown",    "Variable"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

// Unknown shares the identifier attribute. Callers must expect nullptr even before the line's end,
// because a NUL byte inside the text is also a Null token.
HighlighterAttributes* PhpHighlighter::TokenAttribute() const {
  switch (kind_) {
    case PhpTokenKind::Comment: return commentAttri_;
    case PhpTokenKind::Identifier: return identifierAttri_;
    case PhpTokenKind::InvalidSymbol: return invalidSymbolAttri_;
    case PhpTokenKind::Key: return keyAttri_;
    case PhpTokenKind::Null: return nullptr;
    case PhpTokenKind::Number: return numberAttri_;
    case PhpTokenKind::Space: return spaceAttri_;
    case PhpTokenKind::String: return stringAttri_;
    case PhpTokenKind::Symbol: return symbolAttri_;
    case PhpTokenKind::Unknown: return identifierAttri_;
    case PhpTokenKind::Variable: return variableAttri_;
  }
  return nullptr;
}

// length_ must be set before NextToken runs, since the scanner compares Run with it to tell a NUL
// in the text from the one that ends it. range_ is not touched here, so a string or comment left
// open by the previous line goes on.
void PhpHighlighter::StartLine(std::string_view text, int line) {
  CustomHighlighter::StartLine(text, line);
  length_ = static_cast<int>(text.size());
  NextToken();
}

void PhpHighlighter::NextToken() {
  TokenPos = Run;
  switch (range_) {
    case RangeState::SingleQuoteString:
    case RangeState::DoubleQuoteString: ScanStringBody(); return;
    case RangeState::Comment:
      // A line break inside an open comment is scanned as such and leaves the comment open.
      if (IsLineEnd(Line[Run])) {
        // ScanCommentBody stops at a line end without moving, so calling it here would return an
        // empty Comment token again and again. This path yields the break, or the Null token that
        // ends the line.
        ScanFirstCharacter();
      } else {
        kind_ = PhpTokenKind::Comment;
        ScanCommentBody();
      }
      return;
    case RangeState::StringVariable: ScanEmbeddedVariable(); return;
    default:
      // Also brings a restored value that matches no RangeState back to Normal.
      range_ = RangeState::Normal;
      if (SkippingToLineEnd()) {
        // Only the end state matters: pass over every token that cannot change it at once.
        while (!kStateStop[static_cast<unsigned char>(Line[Run])]) ++Run;
        // The token starts after the skipped stretch, which is never reported as a token.
        TokenPos = Run;
      }
      ScanFirstCharacter();
      return;
  }
}

void PhpHighlighter::ScanFirstCharacter() {
  const char c = Line[Run];
  switch (kDispatch[static_cast<unsigned char>(c)]) {
    case Handler::LineEnd:
      // A NUL inside the line is a token of its own; only the one at the end ends the line.
      kind_ = PhpTokenKind::Null;
      if (Run < length_) ++Run;
      return;
    case Handler::LineFeed:
      kind_ = PhpTokenKind::Space;
      ++Run;
      return;
    case Handler::CarriageReturn:
      kind_ = PhpTokenKind::Space;
      // CR LF is taken as one token. Reading one character ahead is within bounds even for a final
      // CR, because the terminating NUL follows it.
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      return;
    case Handler::Space:
      kind_ = PhpTokenKind::Space;
      ++Run;
      while (IsWhitespace(Line[Run])) ++Run;
      return;
    case Handler::Word: ScanWord(); return;
    case Handler::Number:
      kind_ = PhpTokenKind::Number;
      // A '.' joins the number unless another '.' comes right after it: 1.5 is one token, while
      // 1..5 gives the number 1, two '.' symbols and the number 5.
      ++Run;
      while (kNumberChar[static_cast<unsigned char>(Line[Run])] && !(Line[Run] == '.' && Line[Run + 1] == '.')) ++Run;
      return;
    case Handler::Dollar:
      kind_ = PhpTokenKind::Variable;
      // No word character has to follow: $$a gives a Variable token holding one $ and then the
      // Variable $a.
      ++Run;
      while (IsWordChar(Line[Run])) ++Run;
      return;
    case Handler::SingleQuote:
      range_ = RangeState::SingleQuoteString;
      // Stepping past the opening quote first keeps ScanStringBody from reading it as the closing
      // one. It also makes Run differ from TokenPos, so a quote that ends its line still becomes a
      // String token.
      ++Run;
      ScanStringBody();
      return;
    case Handler::DoubleQuote:
      range_ = RangeState::DoubleQuoteString;
      ++Run;
      ScanStringBody();
      return;
    case Handler::Hash:
      kind_ = PhpTokenKind::Comment;
      ++Run;
      while (!IsLineEnd(Line[Run])) ++Run;
      return;
    case Handler::Slash: {
      const char n = Line[Run + 1];
      if (n == '/') {
        kind_ = PhpTokenKind::Comment;
        Run += 2;
        while (!IsLineEnd(Line[Run])) ++Run;
      } else if (n == '*') {
        kind_ = PhpTokenKind::Comment;
        range_ = RangeState::Comment;
        Run += 2;
        ScanCommentBody();
      } else {
        kind_ = PhpTokenKind::Symbol;
        Run += n == '=' ? 2 : 1;
      }
      return;
    }
    case Handler::At:
      kind_ = PhpTokenKind::InvalidSymbol;
      ++Run;
      return;
    case Handler::Operator: {
      kind_ = PhpTokenKind::Symbol;
      // An operator takes at most two characters, except "<<=". Longer ones come out in pieces,
      // all of kind Symbol: === is "==" followed by "=".
      const char n = Line[Run + 1];
      ++Run;
      switch (c) {
        case '&':
        case '+':
        case '|':
          // Doubled (&& ++ ||) or followed by '='.
          if (n == c || n == '=') ++Run;
          return;
        case '-':
          if (n == '-' || n == '=' || n == '>') ++Run;
          return;
        case '<':
          if (n == '<') {
            ++Run;
            if (Line[Run] == '=') ++Run;
          } else if (n == '=') {
            ++Run;
          }
          return;
        case '=':
          if (n == '=' || n == '>') ++Run;
          return;
        case '>':
          if (n == '=' || n == '>') ++Run;
          return;
        default:  // ! % * ^
          if (n == '=') ++Run;
          return;
      }
    }
    case Handler::Single:
      kind_ = PhpTokenKind::Symbol;
      ++Run;
      return;
    case Handler::Unknown: ScanUnknown(); return;
  }
}

void PhpHighlighter::ScanCommentBody() {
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

// A character is escaped when an odd number of backslashes stands right before it.
bool PhpHighlighter::IsEscaped(int pos) const {
  // With two backslashes at 0 and 1 and a quote at 2, i falls to 0 and the difference 2 is even,
  // so the quote closes the string. With one backslash the difference is 1 and the quote is text.
  int i = pos;
  while (i > 0 && Line[i - 1] == '\\') --i;
  return ((pos - i) & 1) != 0;
}

// Returns one stretch of string, up to the closing quote, a line end or an embedded variable.
// "cost $n" becomes the String "cost with its opening quote and blank (0 to 5), the Variable $n (6
// to 7) and a String holding the closing quote (8).
void PhpHighlighter::ScanStringBody() {
  if (IsLineEnd(Line[Run]) && Run == TokenPos) {
    // Nothing of the string on this line yet: the line break or NUL is a token of its own and
    // the string stays open.
    ScanFirstCharacter();
    return;
  }
  kind_ = PhpTokenKind::String;
  const bool doubleQuoted = range_ == RangeState::DoubleQuoteString;
  const char quote = doubleQuoted ? '"' : '\'';
  for (;;) {
    const char c = Line[Run];
    if (IsLineEnd(c)) {
      // A line break belongs to the String token, but a NUL is left to become a token of its own
      // on the next call.
      if (c != 0) ++Run;
      return;
    }
    if (c == quote && !IsEscaped(Run)) {
      range_ = RangeState::Normal;
      ++Run;
      return;
    }
    if (doubleQuoted && c == '$' && (Line[Run + 1] == '{' || IsWordChar(Line[Run + 1]))) {
      // A "{" right before the "$" belongs to the variable ("{$a}"). The String token never
      // gives back a character of an earlier token.
      int start = Run;
      if (Run >= 2 && Run - 1 >= TokenPos && Line[Run - 1] == '{') start = Run - 1;
      if (!IsEscaped(start)) {
        // The variable is left for the next NextToken call. If it stands at the very start of this
        // token, as $b does in "$a$b", the String token is empty; the changed range_ is what makes
        // the next call move on.
        range_ = RangeState::StringVariable;
        Run = start;
        return;
      }
    }
    ++Run;
  }
}

void PhpHighlighter::ScanEmbeddedVariable() {
  // Set before anything is scanned, so whichever way this method returns, the next token continues
  // the string.
  range_ = RangeState::DoubleQuoteString;
  if (Line[Run] != '$' && !(Line[Run] == '{' && Line[Run + 1] == '$')) {
    // Only a LineState from elsewhere gets here without a variable ahead; go on with the string.
    ScanStringBody();
    return;
  }
  kind_ = PhpTokenKind::Variable;
  bool braced = false;
  if (Line[Run] == '{') {
    Run += 2;  // "{$"
    braced = true;
  } else {
    ++Run;
    if (Line[Run] == '{') {
      ++Run;
      braced = true;
    }
  }
  if (braced) {
    // Inner braces are counted so that the variable ends at the matching '}'. If none comes before
    // the line end, the variable takes the rest of the line and the string resumes after it.
    int depth = 1;
    for (char c = Line[Run]; !IsLineEnd(c); c = Line[Run]) {
      ++Run;
      if (c == '{') {
        ++depth;
      } else if (c == '}' && --depth == 0) {
        return;
      }
    }
    return;
  }
  while (IsWordChar(Line[Run])) ++Run;
  // Subscripts and property accesses join the variable while they are complete: $a[1], $a['k'],
  // $a->b.
  int p = Run;
  // p runs ahead while Run marks the end of what is accepted. For $a[1], Run is 2 after the name;
  // p passes '[', '1' and ']' to reach 5, open is back at 0 and Run becomes 5. For $a[1 without
  // the bracket, Run stays at 2 and "[1" goes back to the string.
  int open = 0;
  for (;;) {
    if (Line[p] == '[' && Line[p + 1] == '\'') {
      int q = p + 2;
      while (!IsLineEnd(Line[q]) && Line[q] != '\'') ++q;
      if (Line[q] == '\'' && Line[q + 1] == ']') {
        p = q + 2;
        Run = p;
        continue;
      }
      return;
    }
    if (Line[p] == '[') {
      ++open;
      ++p;
    } else if (Line[p] == '-' && Line[p + 1] == '>') {
      p += 2;
    } else {
      return;
    }
    // A subscript such as [$i] stops here, so in "$a[$i]" the '[' is string text and $i becomes a
    // variable of its own.
    if (!IsWordChar(Line[p])) return;
    while (IsWordChar(Line[p])) ++p;
    while (open > 0 && Line[p] == ']') {
      --open;
      ++p;
    }
    if (open == 0) Run = p;
  }
}

void PhpHighlighter::ScanWord() {
  const int start = Run;
  if (SkippingToLineEnd()) {
    // Key or Identifier only matters for painting.
    ++Run;
    while (IsWordChar(Line[Run])) ++Run;
    kind_ = PhpTokenKind::Identifier;
    return;
  }
  while (IsWordChar(Line[Run])) ++Run;
  // Names after a $ do not reach this lookup, as the Dollar handler takes them whole: $class is a
  // Variable, not a Key.
  kind_ = kKeywordTable.Contains(std::string_view(Line + start, static_cast<size_t>(Run - start)))
              ? PhpTokenKind::Key
              : PhpTokenKind::Identifier;
}

// Takes a whole run of bytes that no handler claims, so a multi-byte UTF-8 character is not split:
// the two bytes C3 A9 give one token. The run ends at a NUL or at the first character with a
// handler.
void PhpHighlighter::ScanUnknown() {
  kind_ = PhpTokenKind::Unknown;
  ++Run;
  for (;;) {
    while (IsContinuation(Line[Run])) ++Run;
    const char c = Line[Run];
    if (c == 0 || kDispatch[static_cast<unsigned char>(c)] != Handler::Unknown) return;
    ++Run;
  }
}

int PhpHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
