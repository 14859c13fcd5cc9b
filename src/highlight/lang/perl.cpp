/*
 * Splits a line of Perl text into tokens and maps each token's kind to a display attribute.
 * StartLine hands the text to the base class and scans the first token; every later NextToken call
 * sets TokenPos to the old Run, picks a branch by the first byte through kDispatch, and leaves Run
 * behind the token with its kind in kind_. Words are looked up in a case-sensitive table. Nothing
 * passes from one line to the next, so a string or comment ends with its line at the latest. The
 * scanners rely on a zero byte after the text to stop.
 */
#include "highlight/lang/perl.h"

#include <array>
#include <cstring>
#include <string_view>

#include "highlight/keyword_table.h"

namespace ostrel {

namespace {

using K = PerlTokenKind;

// The classes a token's first byte can fall into; NextToken switches on them. The byte-sized base
// type keeps the dispatch table at 256 bytes.
enum class Handler : std::uint8_t {
  LineEnd,
  LineFeed,
  CarriageReturn,
  Space,
  Word,
  NumberOrDot,
  DoubleQuote,
  SingleQuote,
  Comment,
  Operator,  // a symbol that may take more characters
  Symbol,    // always one character
  Unknown
};

// The order of the assignments matters: everything starts as Unknown, the range 1 to 32 becomes
// Space, and only then do 10 and 13 get their own handlers. Moving the two ahead of the range
// would turn line breaks into ordinary blanks.
constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  for (auto& h : t) h = Handler::Unknown;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t[10] = Handler::LineFeed;
  t[13] = Handler::CarriageReturn;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = Handler::Word;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = Handler::Word;
  t['_'] = t['$'] = t['%'] = t['@'] = Handler::Word;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::NumberOrDot;
  t['.'] = Handler::NumberOrDot;
  t['"'] = Handler::DoubleQuote;
  t['\''] = Handler::SingleQuote;
  t['#'] = Handler::Comment;
  // The loop variable is unsigned so that it can serve directly as an index. A character added
  // here also needs a case in ScanSymbol if it is to form tokens longer than one character.
  for (unsigned char c : std::string_view("!&*+-/:<=>^|")) t[c] = Handler::Operator;
  for (unsigned char c : std::string_view("(),;?[\\]{}~")) t[c] = Handler::Symbol;
  return t;
}();

// Characters a word (and the keyword lookup) takes: `$`, `%` and `@` count anywhere in it.
constexpr std::array<bool, 256> kWordRun = [] {
  std::array<bool, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  t['_'] = t['$'] = t['%'] = t['@'] = true;
  return t;
}();

// What may follow `$` in a two-character punctuation variable (`$_`, `$0`, `$!` ...).
constexpr std::array<bool, 256> kDollarPunct = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view("!\"#$%&'()*+-./:;<=>?@[\\]_`|~")) t[c] = true;
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  return t;
}();

// Plain char may be signed, so a byte from 128 on would be a negative index without the cast. The
// word test below needs it for the same reason.
constexpr Handler HandlerOf(char c) { return kDispatch[static_cast<unsigned char>(c)]; }
constexpr bool IsWordRun(char c) { return kWordRun[static_cast<unsigned char>(c)]; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Zero counts as a line end because it is the terminator; loops that test this stop there and do
// not run past the text.
constexpr bool IsLineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
// Line feed and carriage return have handlers of their own, so a run of blanks stops in front of
// them, and at the terminator too.
constexpr bool IsBlank(char c) { return c != 0 && HandlerOf(c) == Handler::Space; }

// clang-format off
constexpr Keyword<PerlTokenKind> kWords[] = {
    // Key
    {"abs", K::Key}, {"accept", K::Key}, {"alarm", K::Key}, {"atan2", K::Key}, {"bind", K::Key}, {"binmode", K::Key},
    {"bless", K::Key}, {"caller", K::Key}, {"chdir", K::Key}, {"chmod", K::Key}, {"chomp", K::Key}, {"chop", K::Key},
    {"chown", K::Key}, {"chr", K::Key}, {"chroot", K::Key}, {"close", K::Key}, {"closedir", K::Key},
    {"connect", K::Key}, {"cos", K::Key}, {"crypt", K::Key}, {"dbmclose", K::Key}, {"dbmopen", K::Key},
    {"defined", K::Key}, {"delete", K::Key}, {"die", K::Key}, {"do", K::Key}, {"dump", K::Key}, {"each", K::Key},
    {"else", K::Key}, {"elsif", K::Key}, {"endgrent", K::Key}, {"endhostent", K::Key}, {"endnetent", K::Key},
    {"endprotoent", K::Key}, {"endpwent", K::Key}, {"endservent", K::Key}, {"eof", K::Key}, {"eval", K::Key},
    {"exec", K::Key}, {"exists", K::Key}, {"exit", K::Key}, {"exp", K::Key}, {"fcntl", K::Key}, {"fileno", K::Key},
    {"flock", K::Key}, {"for", K::Key}, {"foreach", K::Key}, {"fork", K::Key}, {"format", K::Key},
    {"formline", K::Key}, {"getc", K::Key}, {"getgrent", K::Key}, {"getgrgid", K::Key}, {"getgrnam", K::Key},
    {"gethostbyaddr", K::Key}, {"gethostbyname", K::Key}, {"gethostent", K::Key}, {"getlogin", K::Key},
    {"getnetbyaddr", K::Key}, {"getnetbyname", K::Key}, {"getnetent", K::Key}, {"getpeername", K::Key},
    {"getpgrp", K::Key}, {"getppid", K::Key}, {"getpriority", K::Key}, {"getprotobyname", K::Key},
    {"getprotobynumber", K::Key}, {"getprotoent", K::Key}, {"getpwent", K::Key}, {"getpwnam", K::Key},
    {"getpwuid", K::Key}, {"getservbyname", K::Key}, {"getservbyport", K::Key}, {"getservent", K::Key},
    {"getsockname", K::Key}, {"getsockopt", K::Key}, {"glob", K::Key}, {"gmtime", K::Key}, {"goto", K::Key},
    {"grep", K::Key}, {"hex", K::Key}, {"if", K::Key}, {"import", K::Key}, {"index", K::Key}, {"int", K::Key},
    {"ioctl", K::Key}, {"join", K::Key}, {"keys", K::Key}, {"kill", K::Key}, {"last", K::Key}, {"lc", K::Key},
    {"lcfirst", K::Key}, {"length", K::Key}, {"link", K::Key}, {"listen", K::Key}, {"local", K::Key},
    {"localtime", K::Key}, {"log", K::Key}, {"lstat", K::Key}, {"m", K::Key}, {"map", K::Key}, {"mkdir", K::Key},
    {"msgctl", K::Key}, {"msgget", K::Key}, {"msgrcv", K::Key}, {"msgsnd", K::Key}, {"my", K::Key}, {"next", K::Key},
    {"no", K::Key}, {"oct", K::Key}, {"open", K::Key}, {"opendir", K::Key}, {"ord", K::Key}, {"pack", K::Key},
    {"package", K::Key}, {"pipe", K::Key}, {"pop", K::Key}, {"pos", K::Key}, {"print", K::Key}, {"push", K::Key},
    {"q", K::Key}, {"qq", K::Key}, {"quotemeta", K::Key}, {"qw", K::Key}, {"qx", K::Key}, {"rand", K::Key},
    {"read", K::Key}, {"readdir", K::Key}, {"readlink", K::Key}, {"recv", K::Key}, {"redo", K::Key}, {"ref", K::Key},
    {"rename", K::Key}, {"require", K::Key}, {"reset", K::Key}, {"return", K::Key}, {"reverse", K::Key},
    {"rewinddir", K::Key}, {"rindex", K::Key}, {"rmdir", K::Key}, {"scalar", K::Key}, {"seek", K::Key},
    {"seekdir", K::Key}, {"select", K::Key}, {"semctl", K::Key}, {"semget", K::Key}, {"semop", K::Key},
    {"send", K::Key}, {"setgrent", K::Key}, {"sethostent", K::Key}, {"setnetent", K::Key}, {"setpgrp", K::Key},
    {"setpriority", K::Key}, {"setprotoent", K::Key}, {"setpwent", K::Key}, {"setservent", K::Key},
    {"setsockopt", K::Key}, {"shift", K::Key}, {"shmctl", K::Key}, {"shmget", K::Key}, {"shmread", K::Key},
    {"shmwrite", K::Key}, {"shutdown", K::Key}, {"sin", K::Key}, {"sleep", K::Key}, {"socket", K::Key},
    {"socketpair", K::Key}, {"sort", K::Key}, {"splice", K::Key}, {"split", K::Key}, {"sprintf", K::Key},
    {"sqrt", K::Key}, {"srand", K::Key}, {"stat", K::Key}, {"study", K::Key}, {"sub", K::Key}, {"substr", K::Key},
    {"symlink", K::Key}, {"syscall", K::Key}, {"sysread", K::Key}, {"system", K::Key}, {"syswrite", K::Key},
    {"tell", K::Key}, {"telldir", K::Key}, {"tie", K::Key}, {"time", K::Key}, {"times", K::Key}, {"tr", K::Key},
    {"truncate", K::Key}, {"uc", K::Key}, {"ucfirst", K::Key}, {"umask", K::Key}, {"undef", K::Key},
    {"unless", K::Key}, {"unlink", K::Key}, {"unpack", K::Key}, {"unshift", K::Key}, {"untie", K::Key},
    {"use", K::Key}, {"utime", K::Key}, {"values", K::Key}, {"vec", K::Key}, {"wait", K::Key}, {"waitpid", K::Key},
    {"wantarray", K::Key}, {"warn", K::Key}, {"while", K::Key}, {"write", K::Key},
    // Operator
    {"and", K::Operator}, {"cmp", K::Operator}, {"eq", K::Operator}, {"ge", K::Operator}, {"gt", K::Operator},
    {"le", K::Operator}, {"lt", K::Operator}, {"ne", K::Operator}, {"not", K::Operator}, {"or", K::Operator},
    {"xor", K::Operator},
    // Pragma
    {"constant", K::Pragma}, {"diagnostics", K::Pragma}, {"integer", K::Pragma}, {"less", K::Pragma},
    {"locale", K::Pragma}, {"sigtrap", K::Pragma}, {"strict", K::Pragma}, {"subs", K::Pragma}, {"vars", K::Pragma},
    // Variable
    {"$ACCUMULATOR", K::Variable}, {"$ARG", K::Variable}, {"$ARGV", K::Variable}, {"$BASETIME", K::Variable},
    {"$CHILD_ERROR", K::Variable}, {"$DEBUGGING", K::Variable}, {"$EFFECTIVE_GROUP_ID", K::Variable},
    {"$EFFECTIVE_USER_ID", K::Variable}, {"$EGID", K::Variable}, {"$ENV", K::Variable}, {"$ERRNO", K::Variable},
    {"$EUID", K::Variable}, {"$EVAL_ERROR", K::Variable}, {"$EXECUTABLE_NAME", K::Variable},
    {"$FORMAT_FORMFEED", K::Variable}, {"$FORMAT_LINE_BREAK_CHARACTERS", K::Variable},
    {"$FORMAT_LINES_LEFT", K::Variable}, {"$FORMAT_LINES_PER_PAGE", K::Variable}, {"$FORMAT_NAME", K::Variable},
    {"$FORMAT_PAGE_NUMBER", K::Variable}, {"$FORMAT_TOP_NAME", K::Variable}, {"$GID", K::Variable},
    {"$INPLACE_EDIT", K::Variable}, {"$INPUT_LINE_NUMBER", K::Variable}, {"$INPUT_RECORD_SEPARATOR", K::Variable},
    {"$LAST_PAREN_MATCH", K::Variable}, {"$LIST_SEPARATOR", K::Variable}, {"$MATCH", K::Variable},
    {"$MULTILINE_MATCHING", K::Variable}, {"$NR", K::Variable}, {"$OFMT", K::Variable}, {"$ORS", K::Variable},
    {"$OS_ERROR", K::Variable}, {"$OUTPUT_AUTOFLUSH", K::Variable}, {"$OUTPUT_FIELD_SEPARATOR", K::Variable},
    {"$PERL_VERSION", K::Variable}, {"$PERLDB", K::Variable}, {"$PID", K::Variable}, {"$POSTMATCH", K::Variable},
    {"$PREMATCH", K::Variable}, {"$PROCESS_ID", K::Variable}, {"$PROGRAM_NAME", K::Variable},
    {"$REAL_GROUP_ID", K::Variable}, {"$REAL_USER_ID", K::Variable}, {"$RS", K::Variable}, {"$SIG", K::Variable},
    {"$SUBSCRIPT_SEPARATOR", K::Variable}, {"$SUBSEP", K::Variable}, {"$SYSTEM_FD_MAX", K::Variable},
    {"$UID", K::Variable}, {"$WARNING", K::Variable}, {"%INC", K::Variable}, {"@ARGV", K::Variable},
    {"@INC", K::Variable},
};
// clang-format on

constexpr auto kKeywordTable = MakeKeywordTable<CaseSensitive>(kWords);

}  // namespace

PerlHighlighter::PerlHighlighter() {
  // The attributes are created once and kept in members: TokenAttribute returns these same
  // pointers, and CreateWindowPerl recolours them through the accessors.
  commentAttri_ = AddAttribute(&str_attrcomment, RoleComment);
  commentAttri_->SetStyle({fsItalic});
  identifierAttri_ = AddAttribute(&str_attridentifier, RoleIdentifier);
  invalidAttri_ = AddAttribute(&str_attrillegalchar);
  keyAttri_ = AddAttribute(&str_attrreservedword, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber, RoleNumber);
  operatorAttri_ = AddAttribute(&str_attroperator);
  pragmaAttri_ = AddAttribute(&str_attrpragma);
  pragmaAttri_->SetStyle({fsBold});
  spaceAttri_ = AddAttribute(&str_attrspace, RoleWhitespace);
  spaceAttri_->SetForeground(clWindow);
  stringAttri_ = AddAttribute(&str_attrstring, RoleString);
  symbolAttri_ = AddAttribute(&str_attrsymbol, RoleSymbol);
  variableAttri_ = AddAttribute(&str_attrvariable, RoleVariable);
  variableAttri_->SetStyle({fsBold});
  ConnectAttributes();
  SetDefaultFilter(str_filterperl.text);
}

CharSet PerlHighlighter::WordCharacters() const {
  CharSet set;
  for (int c = 0; c < 256; ++c) {
    // Wider than what ScanWord accepts: bytes from 128 on count as word characters here, so a
    // multi-byte UTF-8 letter does not split a word, although the tokenizer reports such bytes as
    // Unknown.
    if (kWordRun[static_cast<size_t>(c)] || c >= 128) set.set(static_cast<size_t>(c));
  }
  return set;
}

std::string_view PerlHighlighter::TokenKindName(int kind) const {
  // Indexed by the numeric kind, so the order of the names has to follow the order of
  // PerlTokenKind. A kind outside the table gives an empty view.
  static constexpr std::string_view kNames[] = {"Comment", "Identifier", "Key",    "Null",   "Number",  "Operator",
                                                "Pragma",  "Space",      "String", "Symbol", "Unknown", "Variable"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

HighlighterAttributes* PerlHighlighter::TokenAttribute() const {
  // There is no default case, which lets a compiler warn when a new kind is not handled. The
  // return after the switch covers a value that is none of the enumerators.
  switch (kind_) {
    case K::Comment: return commentAttri_;
    case K::Identifier: return identifierAttri_;
    case K::Key: return keyAttri_;
    case K::Null: return nullptr;
    case K::Number: return numberAttri_;
    case K::Operator: return operatorAttri_;
    case K::Pragma: return pragmaAttri_;
    case K::Space: return spaceAttri_;
    case K::String: return stringAttri_;
    case K::Symbol: return symbolAttri_;
    case K::Unknown: return invalidAttri_;
    case K::Variable: return variableAttri_;
  }
  return nullptr;
}

void PerlHighlighter::StartLine(std::string_view text, int line) {
  // The base call has to come first, since NextToken starts reading at Line and Run at once. On
  // return the first token is already current, and for an empty line that is Null.
  CustomHighlighter::StartLine(text, line);
  NextToken();
}

void PerlHighlighter::NextToken() {
  // Except at the terminator, every branch moves Run on by at least one character, so a loop over
  // the tokens comes to an end. At the terminator Run stays put, and further calls keep giving
  // Null.
  TokenPos = Run;
  if (SkippingToLineEnd()) {
    // Nothing carries over to the next line, so a state scan needs no tokens at all.
    Run += static_cast<int>(std::strlen(Line + Run));
    kind_ = K::Null;
    return;
  }
  const char c = Line[Run];
  switch (HandlerOf(c)) {
    case Handler::LineEnd: kind_ = K::Null; break;
    case Handler::LineFeed:
      ++Run;
      kind_ = K::Space;
      break;
    case Handler::CarriageReturn:
      // A carriage return and line feed together make one token. Looking one character ahead is
      // possible because the current one is not the terminator.
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      kind_ = K::Space;
      break;
    case Handler::Space:
      ++Run;
      while (IsBlank(Line[Run])) ++Run;
      kind_ = K::Space;
      break;
    case Handler::Word: ScanWord(); break;
    case Handler::NumberOrDot: ScanNumberOrDot(); break;
    case Handler::DoubleQuote: ScanDoubleQuoted(); break;
    case Handler::SingleQuote: ScanSingleQuoted(); break;
    case Handler::Comment:
      // The line break is left out of the comment and becomes a Space token on the next call.
      ++Run;
      while (!IsLineEnd(Line[Run])) ++Run;
      kind_ = K::Comment;
      break;
    case Handler::Operator: ScanSymbol(c); break;
    case Handler::Symbol:
      ++Run;
      kind_ = K::Symbol;
      break;
    case Handler::Unknown:
      // Back-quotes, 127 and every byte from 128 on run together, so UTF-8 sequences stay whole.
      ++Run;
      while (Line[Run] != 0 && HandlerOf(Line[Run]) == Handler::Unknown) ++Run;
      kind_ = K::Unknown;
      break;
  }
}

void PerlHighlighter::ScanWord() {
  const char c = Line[Run];
  const char next = Line[Run + 1];
  switch (c) {
    case '$':
      // These variables are always two characters, whatever follows: `$&` and `$_` end here. A
      // letter is not in the table, so `$name` goes on to the word run below.
      if (kDollarPunct[static_cast<unsigned char>(next)]) {
        Run += 2;
        kind_ = K::Variable;
        return;
      }
      if (next == '^') {
        const char n2 = Line[Run + 2];
        // The terminator must be tested before strchr, which also finds the closing zero of its
        // own string. Without this test a line ending in `$^` would take three characters and put
        // Run beyond the terminator.
        if (n2 == 0) {
          Run += 2;
          kind_ = K::Variable;
          return;
        }
        // Takes forms such as `$^W` as one token of three characters. With any other letter the
        // word run below takes the `$` alone, because `^` is not a word character.
        if (std::strchr("ADFILPTWX", n2) != nullptr) {
          Run += 3;
          kind_ = K::Variable;
          return;
        }
      }
      break;
    case '%':
    case 'x':
      // `%=` and `x=` are assignment symbols of two characters. At the end of the text only one
      // character is taken, so Run stops on the terminator. A word such as `xor` has neither after
      // its x and reaches the table lookup.
      if (next == 0 || next == '=') {
        Run += next == 0 ? 1 : 2;
        kind_ = K::Symbol;
        return;
      }
      break;
    default: break;
  }
  // Each character that leads here is itself in kWordRun, so the run is never empty. The sigil is
  // part of the looked-up text: `$ENV` is found as a Variable, while `$foo` is not in the table
  // and becomes an Identifier. Case counts, so `Print` is an Identifier and `print` a Key.
  const int start = Run;
  while (IsWordRun(Line[Run])) ++Run;
  kind_ = kKeywordTable.Find(std::string_view(Line + start, static_cast<size_t>(Run - start))).value_or(K::Identifier);
}

void PerlHighlighter::ScanNumberOrDot() {
  const char c = Line[Run];
  const char next = Line[Run + 1];
  if (c == '.') {
    // Dots that cannot start a number are sorted out first: `..` and `...` as ranges, `.=` as an
    // assignment, and a dot before a name as a single symbol. `.5` passes all three tests and is
    // read as a number.
    if (next == '.') {
      Run += Line[Run + 2] == '.' ? 3 : 2;
      kind_ = K::Symbol;
      return;
    }
    if (next == '=') {
      Run += 2;
      kind_ = K::Symbol;
      return;
    }
    if (IsLetter(next) || next == '_') {
      ++Run;
      kind_ = K::Symbol;
      return;
    }
  }
  kind_ = K::Number;
  // Hex digits need a loop of their own, as the decimal scan would stop `0x1F` at the x. This
  // branch returns early, so neither a fraction nor an exponent is looked for.
  if (c == '0' && (next == 'x' || next == 'X')) {
    Run += 2;
    while (IsHexDigit(Line[Run])) ++Run;
    return;
  }
  ++Run;
  while (IsDigit(Line[Run])) ++Run;
  // A dot followed by another dot belongs to a range, not to the number: `1..5` gives 1, then
  // `..`, then 5, whereas `1.5` is one token.
  if (Line[Run] == '.' && Line[Run + 1] != '.') {
    ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
  if (Line[Run] == 'e' || Line[Run] == 'E') {
    ++Run;
    // The sign belongs to the number only directly after the e, so `1.5e-3` is one token while
    // `1-3` stays three.
    if (Line[Run] == '+' || Line[Run] == '-') ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
}

void PerlHighlighter::ScanDoubleQuoted() {
  kind_ = K::String;
  // Three quotes in a row open the string together: Run moves to the third, which the loop then
  // treats as the opening quote. So `"""a"` is one token of five characters.
  if (Line[Run + 1] == '"' && Line[Run + 2] == '"') Run += 2;
  // The test comes at the end so that the first pass can step over the opening quote. For `""`
  // that pass lands on the second quote, the loop stops, and the step after it makes the token two
  // characters long.
  do {
    if (IsLineEnd(Line[Run])) break;
    // Only an escaped quote is special: "a\\" does not end at its last quote.
    if (Line[Run] == '\\' && Line[Run + 1] == '"') ++Run;
    ++Run;
  } while (Line[Run] != '"');
  // An unclosed string may stop at the terminator, which must not be stepped over, as the next
  // call has to find it there to report Null.
  if (Line[Run] != 0) ++Run;
}

void PerlHighlighter::ScanSingleQuoted() {
  kind_ = K::String;
  // Moves as in ScanDoubleQuoted: the first pass passes the opening quote, and the loop ends at
  // the next quote or at the line end.
  do {
    if (IsLineEnd(Line[Run])) break;
    ++Run;
  } while (Line[Run] != '\'');
  if (Line[Run] != 0) ++Run;
}

void PerlHighlighter::ScanSymbol(char c) {
  // These tokens get the kind Symbol even though their handler is called Operator; K::Operator
  // comes only from the word table, for words such as `and` or `eq`.
  kind_ = K::Symbol;
  const char n1 = Line[Run + 1];
  // The second look-ahead is read only if the first is not the terminator, since the character
  // after that would lie outside the text.
  const char n2 = n1 == 0 ? '\0' : Line[Run + 2];
  int length = 1;
  switch (c) {
    case '!': length = n1 == '=' || n1 == '~' ? 2 : 1; break;
    case '&':
    case '*':
    case '|':
      // Picks the longest form that fits: `&&=` gives 3, `&&` gives 2, `&=` gives 2, and a lone
      // `&` keeps the default of 1.
      if (n1 == c) {
        length = n2 == '=' ? 3 : 2;
      } else if (n1 == '=') {
        length = 2;
      }
      break;
    case '+': length = n1 == '+' || n1 == '=' ? 2 : 1; break;
    case '-': length = n1 == '-' || n1 == '=' || n1 == '>' ? 2 : 1; break;
    case '/':
    case '^': length = n1 == '=' ? 2 : 1; break;
    case ':': length = n1 == ':' ? 2 : 1; break;
    case '<':
      if (n1 == '<') {
        length = n2 == '=' ? 3 : 2;
      } else if (n1 == '=') {
        // The three-way comparison `<=>` has to be tried before `<=`, or it would split into `<=`
        // and `>`.
        length = n2 == '>' ? 3 : 2;
      }
      break;
    case '=': length = n1 == '=' || n1 == '>' || n1 == '~' ? 2 : 1; break;
    case '>':
      if (n1 == '>') {
        length = n2 == '=' ? 3 : 2;
      } else if (n1 == '=') {
        length = 2;
      }
      break;
    default: break;
  }
  // A length above 1 is chosen only after the extra characters have matched, so Run cannot pass
  // the terminator.
  Run += length;
}

std::unique_ptr<CustomHighlighter> CreateWindowPerl() {
  // Builds a Perl highlighter with another set of colours. Only foregrounds are replaced, so the
  // bold and italic styles from the constructor remain, and the caller owns the result.
  auto hl = std::make_unique<PerlHighlighter>();
  hl->CommentAttri()->SetForeground(clGray);
  hl->IdentifierAttri()->SetForeground(clGreen);
  hl->InvalidAttri()->SetForeground(clMaroon);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->NumberAttri()->SetForeground(clBlue);
  hl->OperatorAttri()->SetForeground(clNavy);
  hl->PragmaAttri()->SetForeground(clTeal);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->StringAttri()->SetForeground(clPurple);
  hl->SymbolAttri()->SetForeground(clNavy);
  hl->VariableAttri()->SetForeground(0x64C8);
  return hl;
}

// Passes the object on as a PerlHighlighter, not as its base class.
int PerlHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
