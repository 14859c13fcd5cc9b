/*
 * Scans Python source one line at a time into coloured tokens, carrying an open string across line
 * ends in range_. RestoreLineState sets range_ from a saved state, StartLine then loads a line and
 * scans its first token, and NextToken goes on from Run: an open string is continued first, a
 * state scan skips plain code, and otherwise the byte at Run picks the routine. Words are looked
 * up in a hash table built from WordKindList before the first line is scanned. The scans count on
 * a zero byte behind the text to stop them.
 */
#include "highlight/lang/python.h"

#include <array>
#include <cstring>

namespace ostrel {

namespace {

using K = PythonTokenKind;
using R = PythonRange;

enum class Handler : std::uint8_t {
  LineEnd,
  LineFeed,
  CarriageReturn,
  Space,
  Word,
  RawPrefix,      // r, R
  UnicodePrefix,  // u, U
  Number,         // digits and `.`
  Quote,
  Comment,
  Less,
  Greater,
  Symbol,
  Unknown
};

// Order matters: r, R, u and U are set after the letter loops, and bytes 10 and 13 after the
// blanks, so that the special classes win. A dot goes to ScanNumber, which decides whether it
// starts a number.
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
  t['r'] = t['R'] = Handler::RawPrefix;
  t['u'] = t['U'] = Handler::UnicodePrefix;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::Number;
  t['.'] = Handler::Number;
  t['"'] = t['\''] = Handler::Quote;
  t['#'] = Handler::Comment;
  t['<'] = Handler::Less;
  t['>'] = Handler::Greater;
  for (unsigned char c : std::string_view("!%&()*+,-/:;=[\\]^`{|}~")) t[c] = Handler::Symbol;
  return t;
}();

constexpr std::array<bool, 256> kWordChar = [] {
  std::array<bool, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  t['_'] = true;
  return t;
}();

// What a state scan must not step over in ordinary code: only strings and comments decide the state
// a line ends in, and nothing but a string token takes a quote.
enum class Skip : std::uint8_t { Plain, End, Quote, Comment };
// Zero initialisation means Skip::Plain, which must therefore stay the first enumerator. Line
// breaks are Plain too; only the zero byte ends the skip.
constexpr std::array<Skip, 256> kSkip = [] {
  std::array<Skip, 256> t{};
  t[0] = Skip::End;
  t['"'] = t['\''] = Skip::Quote;
  t['#'] = Skip::Comment;
  return t;
}();

constexpr Handler HandlerOf(char c) { return kDispatch[static_cast<unsigned char>(c)]; }
constexpr bool IsWordChar(char c) { return kWordChar[static_cast<unsigned char>(c)]; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsQuote(char c) { return c == '"' || c == '\''; }
constexpr bool IsLineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
constexpr bool IsBlank(char c) { return c != 0 && HandlerOf(c) == Handler::Space; }
// What a malformed number swallows.
constexpr bool IsNumberTail(char c) { return IsWordChar(c) || c == '.'; }

// Any other range, Normal included, gives a double quote, so ask only while a string is open.
constexpr char QuoteOf(PythonRange r) { return r == R::TripleSingleString || r == R::ContinuedString ? '\'' : '"'; }

std::uint32_t HashWord(const char* p, int length) {
  std::uint32_t h = 2166136261u;
  for (int i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
  return h;
}

}  // namespace

// An override must list each word once, since BuildKeywordTable throws on a repeat, and use only
// letters, digits and underscores, because WordKind cuts the text at anything else and would never
// find `a.b`. Matching is case-sensitive: `None` is listed, `none` is an identifier.
const std::vector<PythonWord>& PythonHighlighter::WordKindList() const {
  // clang-format off
  static const std::vector<PythonWord> words = {
      {"and", K::Key}, {"assert", K::Key}, {"break", K::Key}, {"class", K::Key}, {"continue", K::Key},
      {"def", K::Key}, {"del", K::Key}, {"elif", K::Key}, {"else", K::Key}, {"except", K::Key}, {"exec", K::Key},
      {"finally", K::Key}, {"for", K::Key}, {"from", K::Key}, {"global", K::Key}, {"if", K::Key}, {"import", K::Key},
      {"in", K::Key}, {"is", K::Key}, {"lambda", K::Key}, {"not", K::Key}, {"or", K::Key}, {"pass", K::Key},
      {"print", K::Key}, {"raise", K::Key}, {"return", K::Key}, {"try", K::Key}, {"while", K::Key}, {"yield", K::Key},
      {"__future__", K::NonKeyword}, {"__import__", K::NonKeyword}, {"abs", K::NonKeyword}, {"apply", K::NonKeyword},
      {"as", K::NonKeyword}, {"buffer", K::NonKeyword}, {"callable", K::NonKeyword}, {"chr", K::NonKeyword},
      {"cmp", K::NonKeyword}, {"coerce", K::NonKeyword}, {"compile", K::NonKeyword}, {"complex", K::NonKeyword},
      {"delattr", K::NonKeyword}, {"dict", K::NonKeyword}, {"dir", K::NonKeyword}, {"divmod", K::NonKeyword},
      {"eval", K::NonKeyword}, {"execfile", K::NonKeyword}, {"False", K::NonKeyword}, {"file", K::NonKeyword},
      {"filter", K::NonKeyword}, {"float", K::NonKeyword}, {"getattr", K::NonKeyword}, {"globals", K::NonKeyword},
      {"hasattr", K::NonKeyword}, {"hash", K::NonKeyword}, {"help", K::NonKeyword}, {"hex", K::NonKeyword},
      {"id", K::NonKeyword}, {"input", K::NonKeyword}, {"int", K::NonKeyword}, {"intern", K::NonKeyword},
      {"isinstance", K::NonKeyword}, {"issubclass", K::NonKeyword}, {"iter", K::NonKeyword}, {"len", K::NonKeyword},
      {"list", K::NonKeyword}, {"locals", K::NonKeyword}, {"long", K::NonKeyword}, {"None", K::NonKeyword},
      {"NotImplemented", K::NonKeyword}, {"map", K::NonKeyword}, {"max", K::NonKeyword}, {"min", K::NonKeyword},
      {"oct", K::NonKeyword}, {"open", K::NonKeyword}, {"ord", K::NonKeyword}, {"pow", K::NonKeyword},
      {"range", K::NonKeyword}, {"raw_input", K::NonKeyword}, {"reduce", K::NonKeyword}, {"reload", K::NonKeyword},
      {"repr", K::NonKeyword}, {"round", K::NonKeyword}, {"self", K::NonKeyword}, {"setattr", K::NonKeyword},
      {"slice", K::NonKeyword}, {"str", K::NonKeyword}, {"True", K::NonKeyword}, {"tuple", K::NonKeyword},
      {"type", K::NonKeyword}, {"unichr", K::NonKeyword}, {"unicode", K::NonKeyword}, {"vars", K::NonKeyword},
      {"xrange", K::NonKeyword}, {"zip", K::NonKeyword},
  };
  // clang-format on
  return words;
}

PythonHighlighter::PythonHighlighter() {
  commentAttri_ = AddAttribute(&str_attrcomment, RoleComment);
  commentAttri_->SetForeground(clGray);
  commentAttri_->SetStyle({fsItalic});
  identifierAttri_ = AddAttribute(&str_attridentifier);
  keyAttri_ = AddAttribute(&str_attrreservedword, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  nonKeyAttri_ = AddAttribute(&str_attrnonreservedkeyword);
  nonKeyAttri_->SetForeground(clNavy);
  nonKeyAttri_->SetStyle({fsBold});
  systemAttri_ = AddAttribute(&str_attrsystem);
  systemAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber, RoleNumber);
  numberAttri_->SetForeground(clBlue);
  hexAttri_ = AddAttribute(&str_attrhexadecimal);
  hexAttri_->SetForeground(clBlue);
  octalAttri_ = AddAttribute(&str_attroctal);
  octalAttri_->SetForeground(clBlue);
  floatAttri_ = AddAttribute(&str_attrfloat);
  floatAttri_->SetForeground(clBlue);
  spaceAttri_ = AddAttribute(&str_attrspace, RoleWhitespace);
  stringAttri_ = AddAttribute(&str_attrstring);
  stringAttri_->SetForeground(clBlue);
  docStringAttri_ = AddAttribute(&str_attrdocumentation);
  docStringAttri_->SetForeground(clTeal);
  symbolAttri_ = AddAttribute(&str_attrsymbol, RoleSymbol);
  errorAttri_ = AddAttribute(&str_attrsyntaxerror);
  errorAttri_->SetForeground(clRed);
  ConnectAttributes();
  SetDefaultFilter(str_filterpython.text);
}

// Fills an open-addressing hash table: a slot holds a hash and an index into keywords_, and a
// clash moves on to the next slot. A default slot must have a negative index, the mark of an empty
// one that ends a probe.
void PythonHighlighter::BuildKeywordTable() {
  // Built from the (possibly overridden) word list before first use, since a constructor cannot
  // reach an override.
  keywordsBuilt_ = true;
  keywords_.clear();
  maxKeywordLength_ = 0;
  const std::vector<PythonWord>& words = WordKindList();
  // The size is a power of two so that a mask can wrap the index, and at least four times the word
  // count, so empty slots remain and probes end. The 95 words listed above ask for 380 slots and
  // get 512.
  size_t size = 16;
  while (size < words.size() * 4) size *= 2;
  slots_.assign(size, KeywordSlot{});
  for (const PythonWord& w : words) {
    const int length = static_cast<int>(w.word.size());
    const std::uint32_t h = HashWord(w.word.data(), length);
    size_t i = h & (size - 1);
    // Equal words have equal hashes and walk the same slots, so a repeat is met before a free slot
    // is found.
    for (; slots_[i].index >= 0; i = (i + 1) & (size - 1)) {
      if (keywords_[static_cast<size_t>(slots_[i].index)].first == w.word) {
        // Dropping the flag makes the next use build again, and throw again, instead of working
        // with a half-filled table.
        keywordsBuilt_ = false;
        throw HighlightError("Keyword \"" + std::string(w.word) + "\" already in list");
      }
    }
    slots_[i] = {h, static_cast<std::int32_t>(keywords_.size())};
    keywords_.emplace_back(std::string(w.word), w.kind);
    if (length > maxKeywordLength_) maxKeywordLength_ = length;
  }
}

// The table must have been built, which WordKind sees to. Words longer than the longest entry, 14
// characters for `NotImplemented` in the list above, are turned down without hashing.
PythonTokenKind PythonHighlighter::LookupKeyword(const char* word, int length) const {
  if (length > maxKeywordLength_) return K::Identifier;
  const std::uint32_t h = HashWord(word, length);
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask; slots_[i].index >= 0; i = (i + 1) & mask) {
    if (slots_[i].hash != h) continue;
    const auto& entry = keywords_[static_cast<size_t>(slots_[i].index)];
    if (entry.first.size() == static_cast<size_t>(length) &&
        std::memcmp(entry.first.data(), word, static_cast<size_t>(length)) == 0) {
      return entry.second;
    }
  }
  return K::Identifier;
}

PythonTokenKind PythonHighlighter::WordKind(const char* text) {
  if (!keywordsBuilt_) BuildKeywordTable();
  int n = 0;
  while (IsWordChar(text[n])) ++n;
  wordLength_ = n;
  const PythonTokenKind kind = LookupKeyword(text, n);
  // The list goes first, so `__import__` is a NonKeyword although it has the shape of a system
  // name.
  if (kind != K::Identifier) return kind;
  // __name__: two underscores on each side, and no third one next to either pair.
  if (n >= 5 && text[0] == '_' && text[1] == '_' && text[2] != '_' && text[n - 1] == '_' && text[n - 2] == '_' &&
      text[n - 3] != '_') {
    // `__init__` gets here with n = 8, and `__a__` has the smallest length that can. `___x__`
    // fails on its third underscore.
    return K::SystemIdent;
  }
  return K::Identifier;
}

CharSet PythonHighlighter::WordCharacters() const { return AlnumUnderscoreHighChars(); }

std::string PythonHighlighter::SampleText() const {
  return "#!/usr/local/bin/python\r\n"
         "import string, sys\r\n"
         "\"\"\" If no arguments were given, print a helpful message \"\"\"\r\n"
         "if len(sys.argv)==1:\r\n"
         "    print 'Usage: celsius temp1 temp2 ...'\r\n"
         "    sys.exit(0)";
}

std::string_view PythonHighlighter::TokenKindName(int kind) const {
  static constexpr std::string_view kNames[] = {
      "Comment",    "Identifier",         "Key",         "Null", "Number", "Space", "String", "Symbol",
      "NonKeyword", "TripleQuotedString", "SystemIdent", "Hex",  "Octal",  "Float", "Unknown"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

HighlighterAttributes* PythonHighlighter::TokenAttribute() const {
  switch (kind_) {
    case K::Comment: return commentAttri_;
    case K::Identifier: return identifierAttri_;
    case K::Key: return keyAttri_;
    case K::Null: return nullptr;
    case K::Number: return numberAttri_;
    case K::Space: return spaceAttri_;
    case K::String: return stringAttri_;
    case K::Symbol: return symbolAttri_;
    case K::NonKeyword: return nonKeyAttri_;
    case K::TripleQuotedString: return docStringAttri_;
    case K::SystemIdent: return systemAttri_;
    case K::Hex: return hexAttri_;
    case K::Octal: return octalAttri_;
    case K::Float: return floatAttri_;
    case K::Unknown: return errorAttri_;
  }
  return nullptr;
}

// Call it before StartLine, which scans the first token at once and already depends on range_. The
// check takes the enumerators from Normal to ContinuedDoubleString as one unbroken block, so a new
// range has to go between them.
void PythonHighlighter::RestoreLineState(LineState state) {
  const std::intptr_t v = StateToInt(state);
  // A never-scanned slot (0) or anything foreign starts in ordinary code.
  range_ = v >= static_cast<std::intptr_t>(R::Normal) && v <= static_cast<std::intptr_t>(R::ContinuedDoubleString)
               ? static_cast<PythonRange>(v)
               : R::Normal;
}

void PythonHighlighter::StartLine(std::string_view text, int line) {
  if (!keywordsBuilt_) BuildKeywordTable();
  CustomHighlighter::StartLine(text, line);
  NextToken();
}

void PythonHighlighter::NextToken() {
  TokenPos = Run;
  // An open string comes before the skip test, as even a state scan has to find where it closes.
  if (range_ != R::Normal) {
    ContinueString();
    return;
  }
  if (SkippingToLineEnd()) {
    SkipNormal();
    return;
  }
  const char c = Line[Run];
  switch (HandlerOf(c)) {
    case Handler::LineEnd:
    case Handler::LineFeed:
    case Handler::CarriageReturn:
    case Handler::Space: ScanLineEndOrSpace(c); break;
    case Handler::Word: ScanWord(); break;
    case Handler::UnicodePrefix:
      // For `ur"..."` this steps onto the r, so that the shared code below finds the quote right
      // after Run. TokenPos still points at the u, which keeps the prefix in the string token.
      // Without the quote, as in `urn`, Run stays put and the whole word is scanned.
      if ((Line[Run + 1] == 'r' || Line[Run + 1] == 'R') && IsQuote(Line[Run + 2])) ++Run;
      [[fallthrough]];
    case Handler::RawPrefix:
      if (IsQuote(Line[Run + 1])) {
        ++Run;
        StartString(Line[Run]);
      } else {
        ScanWord();
      }
      break;
    case Handler::Number: ScanNumber(); break;
    case Handler::Quote: StartString(c); break;
    case Handler::Comment:
      ++Run;
      while (!IsLineEnd(Line[Run])) ++Run;
      kind_ = K::Comment;
      break;
    case Handler::Less:
      Run += Line[Run + 1] == '=' || Line[Run + 1] == '>' ? 2 : 1;
      kind_ = K::Symbol;
      break;
    case Handler::Greater:
      Run += Line[Run + 1] == '=' ? 2 : 1;
      kind_ = K::Symbol;
      break;
    case Handler::Symbol:
      ++Run;
      kind_ = K::Symbol;
      break;
    case Handler::Unknown:
      // `$`, `?`, `@`, 127 and every byte from 128 on run together, so UTF-8 sequences stay whole.
      ++Run;
      while (Line[Run] != 0 && HandlerOf(Line[Run]) == Handler::Unknown) ++Run;
      kind_ = K::Unknown;
      break;
  }
}

// The argument must be the byte at Run. On zero Run does not move, so repeated calls keep giving
// Null. ContinueString also uses this for line ends inside a string.
void PythonHighlighter::ScanLineEndOrSpace(char c) {
  switch (c) {
    case 0: kind_ = K::Null; return;
    case '\n': ++Run; break;
    case '\r': Run += Line[Run + 1] == '\n' ? 2 : 1; break;
    default:
      ++Run;
      while (IsBlank(Line[Run])) ++Run;
      break;
  }
  kind_ = K::Space;
}

// Runs over ordinary code up to a string or the end of the line and makes no tokens for what it
// passes. For `x = 1 # it's` it ends in Null: the comment is skipped as a whole, since its
// apostrophe would otherwise open a string.
void PythonHighlighter::SkipNormal() {
  for (;;) {
    switch (kSkip[static_cast<unsigned char>(Line[Run])]) {
      case Skip::Plain: ++Run; break;
      case Skip::End:
        TokenPos = Run;
        kind_ = K::Null;
        return;
      case Skip::Quote:
        TokenPos = Run;
        StartString(Line[Run]);
        return;
      case Skip::Comment:
        ++Run;
        while (!IsLineEnd(Line[Run])) ++Run;
        break;
    }
  }
}

void PythonHighlighter::ScanWord() {
  kind_ = WordKind(Line + Run);
  Run += wordLength_;
}

// An odd number of backslashes directly before pos escapes the quote there, since pairs of them
// stand for backslashes: in `\\"` the quote closes the string, in `\\\"` it does not.
bool PythonHighlighter::IsEscapedQuote(int pos) const {
  int n = 0;
  while (pos - n - 1 >= 0 && Line[pos - n - 1] == '\\') ++n;
  return (n & 1) != 0;
}

void PythonHighlighter::StartString(char quote) {
  // Run must be on the opening quote, with any prefix behind it. The triple test goes first
  // because `"""` also begins like an empty string; `""` fails it at the third byte and becomes a
  // String of two characters. Run + 2 is read only when Run + 1 holds a quote, so never beyond the
  // zero byte.
  if (Line[Run + 1] == quote && Line[Run + 2] == quote) {
    kind_ = K::TripleQuotedString;
    // Set before the scan, so that running into the line end leaves the string open for the next
    // line. The closing quotes set it back to Normal.
    range_ = quote == '\'' ? R::TripleSingleString : R::TripleDoubleString;
    Run += 3;
    while (!IsLineEnd(Line[Run])) {
      const char c = Line[Run];
      if (c == quote) {
        if (Line[Run + 1] == quote && Line[Run + 2] == quote) {
          Run += 3;
          range_ = R::Normal;
          return;
        }
        ++Run;
      } else if (c == '\\' && Line[Run + 1] == quote && IsEscapedQuote(Run + 1)) {
        Run += 2;
      } else {
        ++Run;
      }
    }
    return;
  }
  kind_ = K::String;
  ++Run;
  while (!IsLineEnd(Line[Run]) && Line[Run] != quote) {
    Run += Line[Run] == '\\' && Line[Run + 1] == quote && IsEscapedQuote(Run + 1) ? 2 : 1;
  }
  if (Line[Run] == quote) {
    ++Run;
  } else if (Line[Run - 1] == '\\') {
    // The line ended after a backslash, so the string goes on in the next one. `s = 'abc\` leaves
    // ContinuedString, while `s = 'abc` leaves Normal and the next line starts as code.
    range_ = quote == '\'' ? R::ContinuedString : R::ContinuedDoubleString;
  }
}

void PythonHighlighter::ContinueString() {
  const char c = Line[Run];
  if (IsLineEnd(c)) {
    // An empty line (or a bare line break) stays inside the string.
    ScanLineEndOrSpace(c);
    return;
  }
  const char quote = QuoteOf(range_);
  // A string continued by a backslash stays open past this line only if the line ends in a
  // backslash again. A triple-quoted one needs no such mark.
  if (range_ == R::ContinuedString || range_ == R::ContinuedDoubleString) {
    kind_ = K::String;
    while (!IsLineEnd(Line[Run])) {
      if (Line[Run] == quote) {
        ++Run;
        range_ = R::Normal;
        return;
      }
      Run += Line[Run] == '\\' && Line[Run + 1] == quote && IsEscapedQuote(Run + 1) ? 2 : 1;
    }
    // The line-end test at the top ensures that at least one character was taken, so Run - 1 is a
    // valid index.
    if (Line[Run - 1] != '\\') range_ = R::Normal;
    return;
  }
  kind_ = K::TripleQuotedString;
  while (!IsLineEnd(Line[Run])) {
    // `\""""` is an escaped quote followed by the closing three, hence the triple test right after
    // the step of two. That step may also reach the line end, so it is tested again before Run
    // moves on.
    if (Line[Run] == '\\' && Line[Run + 1] == quote && IsEscapedQuote(Run + 1)) Run += 2;
    if (Line[Run] == quote && Line[Run + 1] == quote && Line[Run + 2] == quote) {
      Run += 3;
      range_ = R::Normal;
      return;
    }
    // The character after an escaped quote is taken without an escape test of its own.
    if (IsLineEnd(Line[Run])) break;
    ++Run;
  }
}

// A state machine: the first two characters pick the starting state, then each turn of the loop
// maps the next character to a Step. The kind is updated along the way, so it is already set when
// a Step ends the scan.
void PythonHighlighter::ScanNumber() {
  // BadOctal holds a number with a leading 0 and an 8 or 9 in it, which is accepted only if it
  // becomes a float: `09.5` and `09e1` are Float, `09` alone ends as Unknown.
  enum class State : std::uint8_t { Decimal, Fraction, BadOctal, Hex, Octal, Exponent };
  const char first = Line[Run];
  const char next = Line[Run + 1];
  State state = State::Decimal;
  kind_ = K::Number;
  if (first == '.') {
    if (!IsDigit(next)) {
      kind_ = K::Symbol;
      Run += next == '.' && Line[Run + 2] == '.' ? 3 : 1;
      return;
    }
    Run += 2;
    kind_ = K::Float;
    state = State::Fraction;
  } else if (first == '0') {
    ++Run;
    if (next == 'x' || next == 'X') {
      ++Run;
      kind_ = K::Hex;
      state = State::Hex;
    } else if (next == '.') {
      ++Run;
      kind_ = K::Float;
      state = State::Fraction;
    } else if (next >= '0' && next <= '7') {
      ++Run;
      kind_ = K::Octal;
      state = State::Octal;
    } else if (next == '8' || next == '9') {
      ++Run;
      kind_ = K::Float;
      state = State::BadOctal;
    }
  } else {
    ++Run;
  }

  // What the next character does to the number: its class decides, together with the state.
  enum class Step : std::uint8_t { Continue, Stop, TakeStop, TakeStopFloat, Error, Exponent, ToFraction };
  for (;;) {
    const char c = Line[Run];
    // A dot is plain unless two more dots follow it.
    const bool plainDot = c == '.' && !(Line[Run + 1] == '.' && Line[Run + 2] == '.');
    const bool digit = IsDigit(c);
    const bool e = c == 'e' || c == 'E';
    const bool j = c == 'j' || c == 'J';
    const bool l = c == 'l' || c == 'L';
    const bool letter = IsLetter(c) || c == '_';
    Step step = Step::Stop;
    switch (state) {
      case State::Decimal:
        // The order of the tests counts: e, j and l are letters too and must be tried before the
        // general letter test, which gives Error. `12.5` goes from Decimal to Fraction and stops
        // as Float. In `1...` the dot is not plain, so the number ends as `1` and leaves `...` to
        // become one symbol.
        step = digit      ? Step::Continue
               : e        ? Step::Exponent
               : j        ? Step::TakeStopFloat
               : l        ? Step::Error
               : c == '.' ? (plainDot ? Step::ToFraction : Step::Stop)
               : letter   ? Step::Error
                          : Step::Stop;
        if (step == Step::ToFraction) kind_ = K::Float;
        break;
      case State::Fraction:
      case State::Exponent:
        // A second dot or exponent is an error: `1.2.3` and `1e5.2` each come out as one Unknown
        // token. A j is taken and ends the float, as in `1.5j`.
        step = digit      ? Step::Continue
               : e        ? (state == State::Fraction ? Step::Exponent : Step::Error)
               : j        ? Step::TakeStop
               : c == '.' ? (plainDot ? Step::Error : Step::Stop)
               : letter   ? Step::Error
                          : Step::Stop;
        break;
      case State::BadOctal:
        step = digit      ? Step::Continue
               : e        ? Step::Exponent
               : j        ? Step::TakeStop
               : c == '.' ? (plainDot ? Step::ToFraction : Step::Error)
                          : Step::Error;
        break;
      case State::Hex:
        // The hex digits are tested first, so the e in `0x1e5` is a digit and not an exponent.
        step = digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ? Step::Continue
               : l                                                       ? Step::TakeStop
               : c == '.'                                                ? (plainDot ? Step::Error : Step::Stop)
               : letter                                                  ? Step::Error
                                                                         : Step::Stop;
        break;
      case State::Octal:
        // The 8 in `0178` ends the octal reading; only a dot, an exponent or a j can still make
        // the number valid, as a float.
        if (c == '8' || c == '9') {
          kind_ = K::Float;
          state = State::BadOctal;
          step = Step::Continue;
        } else {
          step = digit      ? Step::Continue
                 : e        ? Step::Exponent
                 : j        ? Step::TakeStopFloat
                 : l        ? Step::TakeStop
                 : c == '.' ? (plainDot ? Step::ToFraction : Step::Stop)
                 : letter   ? Step::Error
                            : Step::Stop;
          if (step == Step::ToFraction) kind_ = K::Float;
        }
        break;
    }
    switch (step) {
      case Step::Continue: ++Run; continue;
      case Step::ToFraction:
        state = State::Fraction;
        ++Run;
        continue;
      case Step::Stop: return;
      case Step::TakeStopFloat: kind_ = K::Float; [[fallthrough]];
      case Step::TakeStop: ++Run; return;
      case Step::Exponent:
        state = State::Exponent;
        kind_ = K::Float;
        ++Run;
        // The sign is optional but a digit must follow: `1e-3` goes on and the next turn takes the
        // 3, while `1e-` falls through to Error.
        if (Line[Run] == '+' || Line[Run] == '-') ++Run;
        if (IsDigit(Line[Run])) continue;
        [[fallthrough]];
      case Step::Error:
        // The rest of the malformed number joins the same token, so `12ab.5` is one Unknown
        // instead of a number, a word and another number.
        kind_ = K::Unknown;
        while (IsNumberTail(Line[Run])) ++Run;
        return;
    }
  }
}

// Sets foregrounds only and leaves the constructor's styles alone: reserved words are still bold,
// now in navy. Comments, numbers and triple-quoted strings keep their default colours.
std::unique_ptr<CustomHighlighter> CreateWindowPython() {
  auto hl = std::make_unique<PythonHighlighter>();
  hl->IdentifierAttri()->SetForeground(clGreen);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->NonKeyAttri()->SetForeground(clTeal);
  hl->SystemAttri()->SetForeground(clMoneyGreen);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->StringAttri()->SetForeground(clPurple);
  hl->SymbolAttri()->SetForeground(clNavy);
  return hl;
}

int PythonHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
