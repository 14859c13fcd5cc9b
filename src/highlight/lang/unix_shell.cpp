/*
 * Scans shell text line by line: NextToken picks a handler from a 256-entry table by the byte at
 * Run, and that handler moves Run past the token and sets kind_. Words are looked up first in a
 * fixed keyword table and then in a replaceable ShellWordList, a small hash table that folds case
 * while it hashes and compares, so a lookup copies no text. The loops rely on the zero that ends
 * Line. Changing the second list notifies the highlighter's users, but only when its content
 * really differs.
 */
#include "highlight/lang/unix_shell.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "highlight/keyword_table.h"

namespace ostrel {

namespace {

using K = ShellTokenKind;

enum class Handler : std::uint8_t {
  LineEnd,
  LineFeed,
  CarriageReturn,
  Space,
  Word,
  Number,
  Comment,
  Quote,
  Dollar,
  Dot,
  Symbol,  // `/`, `(`, `;`, `{`: always one character
  Unknown
};

// Line feed and carriage return are set after the 1 to 32 range because they overwrite entries in
// it. What is not listed, such as '=', '|', '-', ')' and bytes from 128 up, stays Unknown and is
// gathered into runs.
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
  t['#'] = Handler::Comment;
  t['"'] = t['\''] = Handler::Quote;
  t['$'] = Handler::Dollar;
  t['.'] = Handler::Dot;
  t['/'] = t['('] = t[';'] = t['{'] = Handler::Symbol;
  return t;
}();

// Digits count here but cannot begin a word, since the dispatch table sends a leading digit to the
// number scan.
constexpr std::array<bool, 256> kIdentChar = [] {
  std::array<bool, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  t['_'] = true;
  return t;
}();

constexpr Handler HandlerOf(char c) { return kDispatch[static_cast<unsigned char>(c)]; }
constexpr bool IsIdentChar(char c) { return kIdentChar[static_cast<unsigned char>(c)]; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsLineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
// Line feed and carriage return have their own handlers and do not count as blanks, so each line
// break stays a separate token.
constexpr bool IsBlank(char c) { return c != 0 && HandlerOf(c) == Handler::Space; }
constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// 32-bit FNV-1a over the upper-cased bytes; the multiplication wraps by design of the hash.
// Folding here makes "path" and "PATH" start at the same slot.
std::uint32_t HashUpper(const char* p, int length) {
  std::uint32_t h = 2166136261u;
  for (int i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(Upper(p[i]))) * 16777619u;
  return h;
}

// Commands and reserved words, in any letter case.
constexpr std::string_view kKeywords[] = {
    "AWK",    "BANNER",   "BASENAME", "BDIFF", "BG",       "BREAK",    "CASE",  "CAT",    "CC",     "CD",    "CHDIR",
    "CHGRP",  "CHMOD",    "CHOWN",    "CLEAR", "COMPRESS", "CONTINUE", "CP",    "CPIO",   "CUT",    "DATE",  "DD",
    "DIFF",   "DF",       "DO",       "DONE",  "DTPAD",    "ECHO",     "ELIF",  "ELSE",   "ESAC",   "EVAL",  "EXIT",
    "EXPORT", "EXPR",     "FG",       "FI",    "FINGER",   "FOLD",     "FOR",   "FTP",    "G++",    "GCC",   "GETOPTS",
    "GREP",   "GZIP",     "HEAD",     "HASH",  "IF",       "IN",       "JOBS",  "KILL",   "LD",     "LOGIN", "LN",
    "LS",     "MAKE",     "MKDIR",    "MT",    "MV",       "NEWGRP",   "NOHUP", "PASTE",  "PING",   "PERL",  "PG",
    "PR",     "PS",       "PWD",      "OD",    "RCP",      "READ",     "REMSH", "RETURN", "RM",     "RSH",   "RWHO",
    "SED",    "SET",      "SH",       "SHIFT", "STOP",     "STRINGS",  "STRIP", "SYNC",   "TAIL",   "TAR",   "TELNET",
    "TEST",   "TIMES",    "THEN",     "TPUT",  "TRAP",     "TRUE",     "TTY",   "TYPE",   "ULIMIT", "UMASK", "UNSET",
    "UNTIL",  "UUDECODE", "UUENCODE", "VI",    "WAIT",     "WC",       "WHILE", "WHO",    "XTERN",  "ZCAT",  "ZIP",
};
constexpr auto kKeywordTable = MakeKeywordSet<AsciiCaseFold>(kKeywords);

std::vector<std::string> DefaultSecondKeyWords() {
  return {
      "CDPATH",  "EDITOR", "HOME",      "IFS",        "LANG",    "LC_TYPE", "LC_MESSAGES", "LD_LIBRARY_PATH",
      "LOGNAME", "MAIL",   "MAILCHECK", "MAILPATH",   "MANPATH", "PATH",    "PS1",         "PS2",
      "PWD",     "SHACCT", "SHELL",     "SHLIB_PATH", "TERM",    "TERMCAP", "TZ",
  };
}

}  // namespace

// Rebuilds the list and its hash index together, as slots_ holds positions in the sorted words_
// and is worthless once they change. Duplicates are kept and each takes a slot; an empty list gets
// 16 empty slots.
void ShellWordList::Assign(std::vector<std::string> words) {
  for (std::string& w : words) std::transform(w.begin(), w.end(), w.begin(), Upper);
  std::sort(words.begin(), words.end());
  words_ = std::move(words);
  maxLength_ = 0;
  // The size is a power of two, so size - 1 works as a mask, and at least twice the word count, so
  // an empty slot is left to end every probe. The 23 default words need 46 slots and get 64.
  size_t size = 16;
  while (size < words_.size() * 2) size *= 2;
  slots_.assign(size, -1);
  for (size_t i = 0; i < words_.size(); ++i) {
    const int length = static_cast<int>(words_[i].size());
    maxLength_ = std::max(maxLength_, length);
    // Contains must use the same hash, mask and step of one, or it would miss words stored after a
    // collision.
    size_t at = HashUpper(words_[i].data(), length) & (size - 1);
    while (slots_[at] >= 0) at = (at + 1) & (size - 1);
    slots_[at] = static_cast<std::int32_t>(i);
  }
}

// The length test rejects long words before any hashing. The test for empty slots_ covers a
// default-constructed list, where size() - 1 would wrap around to a huge mask.
bool ShellWordList::Contains(const char* word, int length) const {
  if (length > maxLength_ || slots_.empty()) return false;
  const size_t mask = slots_.size() - 1;
  // Reaching an empty slot proves the word absent, because Assign would have put it there at the
  // latest.
  for (size_t at = HashUpper(word, length) & mask; slots_[at] >= 0; at = (at + 1) & mask) {
    const std::string& w = words_[static_cast<size_t>(slots_[at])];
    if (static_cast<int>(w.size()) != length) continue;
    // Only the scanned word is folded; the stored one is already upper case.
    int i = 0;
    while (i < length && Upper(word[i]) == w[static_cast<size_t>(i)]) ++i;
    if (i == length) return true;
  }
  return false;
}

UnixShellScriptHighlighter::UnixShellScriptHighlighter() : secondKeyWords_(DefaultSecondKeyWords()) {
  commentAttri_ = AddAttribute(&str_attrcomment, RoleComment);
  commentAttri_->SetForeground(clGreen);
  identifierAttri_ = AddAttribute(&str_attridentifier, RoleIdentifier);
  keyAttri_ = AddAttribute(&str_attrreservedword, RoleKeyword);
  keyAttri_->SetForeground(clNavy);
  keyAttri_->SetStyle({fsBold});
  secondKeyAttri_ = AddAttribute(&str_attrsecondreservedword);
  numberAttri_ = AddAttribute(&str_attrnumber, RoleNumber);
  numberAttri_->SetForeground(clBlue);
  spaceAttri_ = AddAttribute(&str_attrspace, RoleWhitespace);
  stringAttri_ = AddAttribute(&str_attrstring, RoleString);
  stringAttri_->SetForeground(clMaroon);
  symbolAttri_ = AddAttribute(&str_attrsymbol);
  symbolAttri_->SetForeground(clRed);
  varAttri_ = AddAttribute(&str_attrvariable, RoleVariable);
  varAttri_->SetForeground(clPurple);
  ConnectAttributes();
  SetDefaultFilter(str_filterunixshellscript.text);
}

// The comparison uses sorted, upper-cased copies, so a list that differs only in order or letter
// case causes no rebuild and no notification. The caller's list is upper-cased even then, but
// keeps its order.
void UnixShellScriptHighlighter::SetSecondKeyWords(std::vector<std::string>& words) {
  for (std::string& w : words) std::transform(w.begin(), w.end(), w.begin(), Upper);
  std::vector<std::string> sorted = words;
  std::sort(sorted.begin(), sorted.end());
  if (sorted == secondKeyWords_.Words()) return;
  secondKeyWords_.Assign(std::move(sorted));
  NotifyHighlightChanged();
}

// Asks the fixed table alone; words of the second list are not reported as keywords.
bool UnixShellScriptHighlighter::WordIsKeyword(std::string_view word) const { return kKeywordTable.Contains(word); }

// The array follows the order of ShellTokenKind, so a new kind needs its name at the same
// position.
std::string_view UnixShellScriptHighlighter::TokenKindName(int kind) const {
  static constexpr std::string_view kNames[] = {"Comment", "Identifier", "Key",    "Null",     "Number", "SecondKey",
                                                "Space",   "String",     "Symbol", "Variable", "Unknown"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

HighlighterAttributes* UnixShellScriptHighlighter::TokenAttribute() const {
  switch (kind_) {
    case K::Comment: return commentAttri_;
    case K::Identifier: return identifierAttri_;
    case K::Key: return keyAttri_;
    case K::Null: return nullptr;
    case K::Number: return numberAttri_;
    case K::SecondKey: return secondKeyAttri_;
    case K::Space: return spaceAttri_;
    case K::String: return stringAttri_;
    case K::Symbol:
    // Unknown has no attribute of its own and shares the symbol colours.
    case K::Unknown: return symbolAttri_;
    case K::Variable: return varAttri_;
  }
  return nullptr;
}

void UnixShellScriptHighlighter::StartLine(std::string_view text, int line) {
  CustomHighlighter::StartLine(text, line);
  NextToken();
}

void UnixShellScriptHighlighter::NextToken() {
  TokenPos = Run;
  if (SkippingToLineEnd()) {
    // Nothing carries over to the next line, so a state scan needs no tokens at all.
    Run += static_cast<int>(std::strlen(Line + Run));
    kind_ = K::Null;
    return;
  }
  switch (HandlerOf(Line[Run])) {
    case Handler::LineEnd: kind_ = K::Null; break;
    case Handler::LineFeed:
      ++Run;
      kind_ = K::Space;
      break;
    case Handler::CarriageReturn:
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      kind_ = K::Space;
      break;
    case Handler::Space:
      ++Run;
      while (IsBlank(Line[Run])) ++Run;
      kind_ = K::Space;
      break;
    case Handler::Word: ScanWord(); break;
    case Handler::Number:
      ++Run;
      // A dot is taken unless another dot follows it: 1.5 is one number, while 1..5 stops after
      // the 1. An exponent letter is accepted but no sign, so 1e-5 becomes 1e, - and 5.
      for (char c = Line[Run]; IsDigit(c) || c == 'e' || c == 'E' || (c == '.' && Line[Run + 1] != '.');
           c = Line[Run]) {
        ++Run;
      }
      kind_ = K::Number;
      break;
    case Handler::Comment:
      ++Run;
      while (!IsLineEnd(Line[Run])) ++Run;
      kind_ = K::Comment;
      break;
    case Handler::Quote: ScanString(Line[Run]); break;
    case Handler::Dollar: ScanVariable(); break;
    case Handler::Dot:
      ++Run;
      // A dot and the letters after it form one Identifier without a word lookup, so in run.sh the
      // ending does not show as the keyword SH. In ./run the dot is followed by a slash and stands
      // alone as a Symbol.
      if (IsLetter(Line[Run])) {
        while (IsLetter(Line[Run])) ++Run;
        kind_ = K::Identifier;
      } else {
        kind_ = K::Symbol;
      }
      break;
    case Handler::Symbol:
      ++Run;
      kind_ = K::Symbol;
      break;
    case Handler::Unknown:
      // Operators run together, and so do the bytes of a UTF-8 sequence.
      ++Run;
      while (Line[Run] != 0 && HandlerOf(Line[Run]) == Handler::Unknown) ++Run;
      kind_ = K::Unknown;
      break;
  }
}

void UnixShellScriptHighlighter::ScanWord() {
  const int start = Run;
  while (IsIdentChar(Line[Run])) ++Run;
  const int length = Run - start;
  // The fixed table is asked first and wins: PWD is in both lists and comes out as Key. In
  // PATH=/bin the word ends at '=', and PATH is found in the second list.
  if (kKeywordTable.Contains(std::string_view(Line + start, static_cast<size_t>(length)))) {
    kind_ = K::Key;
  } else if (secondKeyWords_.Contains(Line + start, length)) {
    kind_ = K::SecondKey;
  } else {
    kind_ = K::Identifier;
  }
}

void UnixShellScriptHighlighter::ScanString(char quote) {
  kind_ = K::String;
  // The character two places on is read only if the next one is a quote, so the look-ahead cannot
  // pass the terminating zero. For "" just the opening quote is skipped here, the loop stops at
  // once on the second, and the token is two characters long.
  Run += Line[Run + 1] == quote && Line[Run + 2] == quote ? 3 : 1;
  while (!IsLineEnd(Line[Run]) && Line[Run] != quote) ++Run;
  // The loop also stops at a line end; an unclosed string then has no closing quote to take.
  if (Line[Run] == quote) ++Run;
}

// The character after the dollar sign is taken whatever it is, which covers $? and $# as well as
// names. ${HOME} is one token including both braces, but ${x:-1} ends before the colon, since the
// closing brace is taken only directly after the name.
void UnixShellScriptHighlighter::ScanVariable() {
  kind_ = K::Variable;
  ++Run;
  // A dollar sign that ends the text stops here; the unconditional step below would carry Run past
  // the terminating zero.
  if (Line[Run] == 0) return;
  const bool braced = Line[Run] == '{';
  ++Run;
  while (IsIdentChar(Line[Run])) ++Run;
  if (braced && Line[Run] == '}') ++Run;
}

// These colours replace those of the constructor, for example gray instead of green for comments.
// Keywords and numbers are not touched and keep navy bold and blue.
std::unique_ptr<CustomHighlighter> CreateWindowUnixShell() {
  auto hl = std::make_unique<UnixShellScriptHighlighter>();
  hl->CommentAttri()->SetForeground(clGray);
  hl->IdentifierAttri()->SetForeground(clGreen);
  hl->SecondKeyAttri()->SetForeground(clTeal);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->StringAttri()->SetForeground(clPurple);
  hl->SymbolAttri()->SetForeground(clNavy);
  hl->VarAttri()->SetForeground(clMaroon);
  return hl;
}

int UnixShellScriptHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
