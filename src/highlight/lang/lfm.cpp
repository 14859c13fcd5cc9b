/*
 * Turns form description text into coloured tokens and fold blocks, one line at a time. NextToken
 * picks its branch by the character at Run through a 256-entry table, and the scanners move Run
 * forward and set kind_; the token is the text from TokenPos up to Run. Words and angle brackets
 * open and close blocks on the fold stack as they are scanned, and InnermostKind decides what a
 * closing token may close. An open brace comment is held in state_, which travels between lines in
 * the range's LanguageState, so a line's state must be restored or reset before StartLine.
 * Scanning relies on a zero byte at the end of Line.
 */
#include "highlight/lang/lfm.h"

#include <array>
#include <cstring>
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
  KeywordStart,  // e, i, o: a word that may be a keyword
  Word,
  Number,
  Hex,
  CharCode,
  String,
  CommentOpen,
  CommentClose,
  ListOpen,
  ListClose,
  Symbol,
  Unknown
};

// Later assignments override earlier ones, so the order matters: line feed and carriage return
// replace Space, and the six keyword letters replace Word. Bytes that get no entry, such as '-'
// and everything from 128 up, stay Unknown.
constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  for (auto& h : t) h = Handler::Unknown;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t[10] = Handler::LineFeed;
  t[13] = Handler::CarriageReturn;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = Handler::Word;
  t['_'] = Handler::Word;
  // All keywords in kKeywordTable begin with e, i or o, so other words skip the lookup. A keyword
  // with another first letter would need that letter here to reach ScanWord.
  for (char c : std::string_view("EeIiOo")) t[static_cast<unsigned char>(c)] = Handler::KeywordStart;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::Number;
  t['$'] = Handler::Hex;
  t['#'] = Handler::CharCode;
  t['\''] = Handler::String;
  t['{'] = Handler::CommentOpen;
  t['}'] = Handler::CommentClose;
  t['<'] = Handler::ListOpen;
  t['>'] = Handler::ListClose;
  for (char c : std::string_view("(),./:=[]")) t[static_cast<unsigned char>(c)] = Handler::Symbol;
  return t;
}();

// The cast matters where char is signed: a byte of 128 or more would otherwise become a negative
// index.
constexpr Handler HandlerOf(char c) { return kDispatch[static_cast<unsigned char>(c)]; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// 128 to 191 are the bytes that continue a multi-byte UTF-8 character.
constexpr bool IsContinuation(char c) {
  return static_cast<unsigned char>(c) >= 128 && static_cast<unsigned char>(c) <= 191;
}

constexpr std::array<bool, 256> kIdentChar = [] {
  std::array<bool, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = true;
  t['_'] = true;
  return t;
}();

constexpr bool IsIdentChar(char c) { return kIdentChar[static_cast<unsigned char>(c)]; }

// The words that shape the structure, in any letter case.
enum class StructureWord : std::uint8_t { End, Object, Item };
// inherited and inline share Object because they open the same kind of block and are closed by the
// same end. A new word must also fit the first letters in kDispatch and the lengths tested in
// SkipInertTokens.
constexpr auto kKeywordTable = MakeKeywordTable<AsciiCaseFold>(std::to_array<Keyword<StructureWord>>({
    {"end", StructureWord::End},
    {"object", StructureWord::Object},
    {"inherited", StructureWord::Object},
    {"inline", StructureWord::Object},
    {"item", StructureWord::Item},
}));

}  // namespace

LfmHighlighter::LfmHighlighter() {
  InitFoldHighlighter();
  commentAttri_ = AddAttribute(&str_attrcomment, str_attrcomment.text, RoleComment);
  commentAttri_->SetStyle({fsItalic});
  identifierAttri_ = AddAttribute(&str_attridentifier, str_attridentifier.text, RoleIdentifier);
  keyAttri_ = AddAttribute(&str_attrkey, str_attrkey.text, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber, str_attrnumber.text, RoleNumber);
  spaceAttri_ = AddAttribute(&str_attrspace, str_attrspace.text, RoleWhitespace);
  stringAttri_ = AddAttribute(&str_attrstring, str_attrstring.text, RoleString);
  symbolAttri_ = AddAttribute(&str_attrsymbol, str_attrsymbol.text, RoleSymbol);
  ConnectAttributes();
  SetDefaultFilter(str_filterlfm.text);
  state_ = kNormal;
}

// The index is a block type. The internal count is 4, so the root type 3 can come here too; it is
// enabled but gets no markup mode, which is added for types 0 to 2 on top of the modes set by the
// base class.
std::unique_ptr<CustomFoldConfig> LfmHighlighter::SetUpFoldConfig(int i) {
  auto config = CustomFoldHighlighter::SetUpFoldConfig(i);
  config->SetEnabled(true);
  if (i >= kObjectBlock && i <= kItemBlock) {
    config->SetAllowedModes(config->AllowedModes() + FoldConfigModes{fmMarkup});
    config->SetModes(config->Modes() + FoldConfigModes{fmMarkup});
  }
  return config;
}

std::unique_ptr<CustomCodeFoldBlock> LfmHighlighter::CreateRootFoldBlock() {
  // A root of its own type: end and > at the outermost level find no kind to close.
  auto root = CustomFoldHighlighter::CreateRootFoldBlock();
  root->SetBlockType(kRootBlock);
  return root;
}

CharSet LfmHighlighter::WordCharacters() const { return AlnumUnderscoreHighChars(); }

std::string LfmHighlighter::SampleText() const {
  return "{ Form definition file (*.lfm, *.dfm) }\r\n"
         "object Form1: TForm1\r\n"
         "  Left = 200\r\n"
         "  Top = 100\r\n"
         "  Caption = 'Form1'\r\n"
         "end";
}

bool LfmHighlighter::IsDefaultFilterStored() const { return DefaultFilter() != str_filterlfm.text; }

// The names stand in the order of LfmTokenKind, so a new kind needs its name at the same position.
// A number outside the list gives an empty view.
std::string_view LfmHighlighter::TokenKindName(int kind) const {
  static constexpr std::string_view kNames[] = {"Comment", "Identifier", "Key",    "Null",   "Number",
                                                "Space",   "String",     "Symbol", "Unknown"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

HighlighterAttributes* LfmHighlighter::TokenAttribute() const {
  switch (kind_) {
    case LfmTokenKind::Comment: return commentAttri_;
    case LfmTokenKind::Identifier: return identifierAttri_;
    case LfmTokenKind::Key: return keyAttri_;
    case LfmTokenKind::Null: return nullptr;
    case LfmTokenKind::Number: return numberAttri_;
    case LfmTokenKind::Space: return spaceAttri_;
    case LfmTokenKind::String: return stringAttri_;
    case LfmTokenKind::Symbol: return symbolAttri_;
    case LfmTokenKind::Unknown: return identifierAttri_;
  }
  return nullptr;
}

LineState LfmHighlighter::SaveLineState() {
  // The range must hold the scanner state before the base class saves it, or the next line would
  // not learn that a comment is still open.
  CurrentRange()->LanguageState = state_;
  return CustomFoldHighlighter::SaveLineState();
}

void LfmHighlighter::RestoreLineState(LineState state) {
  // The base class goes first because the line below it reads LanguageState from the range it
  // restores.
  CustomFoldHighlighter::RestoreLineState(state);
  // A line never scanned has no state of its own and starts like the text.
  state_ = CurrentRange()->LanguageState == kInComment ? kInComment : kNormal;
}

void LfmHighlighter::ResetLineState() {
  CustomFoldHighlighter::ResetLineState();
  state_ = kNormal;
}

// A block of a disabled kind is still pushed, so that its end or > finds its partner and outer
// blocks stay matched. A disabled item, kind 2, goes on the stack as 6; the shifted types 4 to 6
// cannot clash with the root type 3.
void LfmHighlighter::OpenBlock(FoldBlockType kind) {
  if (FoldConfigAt(static_cast<int>(kind))->Enabled()) {
    OpenFoldBlock(kind, true);
  } else {
    OpenFoldBlock(kind + kDisabledOffset, false);
  }
}

// The flag comes from the type on the stack, not from the current configuration, so a block closes
// with the same flag it was opened with.
void LfmHighlighter::CloseBlock() { CloseFoldBlock(TopFoldBlockType(0) < kDisabledOffset); }

// Undoes the shift for disabled kinds: 6 gives 2 (item), while 1 stays 1 (list). Callers can
// compare kinds without asking whether folding is enabled.
FoldBlockType LfmHighlighter::InnermostKind() const {
  const FoldBlockType t = TopFoldBlockType(0);
  return t >= kDisabledOffset ? t - kDisabledOffset : t;
}

void LfmHighlighter::StartLine(std::string_view text, int line) {
  CustomFoldHighlighter::StartLine(text, line);
  // The first token is read at once, so TokenKind and AtLineEnd are valid as soon as StartLine
  // returns.
  NextToken();
}

void LfmHighlighter::NextToken() {
  TokenPos = Run;
  if (state_ == kInComment) {
    // The end of the line must be tested before ScanComment. That scanner would return an empty
    // comment token there, and AtLineEnd would never become true.
    if (Line[Run] == 0) {
      kind_ = LfmTokenKind::Null;
    } else {
      ScanComment();
    }
    return;
  }
  // When the rest of the line is being skipped, a run of inert tokens is returned as one. If none
  // stands here, the switch handles the block token, comment or line end as usual.
  if (SkippingToLineEnd() && SkipInertTokens()) return;
  switch (HandlerOf(Line[Run])) {
    case Handler::LineEnd: kind_ = LfmTokenKind::Null; break;
    case Handler::LineFeed:
      kind_ = LfmTokenKind::Space;
      ++Run;
      break;
    case Handler::CarriageReturn:
      kind_ = LfmTokenKind::Space;
      // Reading one character ahead stays within the line, since the current one is not the
      // closing zero byte.
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      break;
    case Handler::Space:
      kind_ = LfmTokenKind::Space;
      ++Run;
      while (HandlerOf(Line[Run]) == Handler::Space) ++Run;
      break;
    case Handler::KeywordStart: ScanWord(); break;
    case Handler::Word:
      kind_ = LfmTokenKind::Identifier;
      ++Run;
      while (IsIdentChar(Line[Run])) ++Run;
      break;
    case Handler::Number: ScanNumber(); break;
    case Handler::Hex:
      kind_ = LfmTokenKind::Number;
      ++Run;
      while (IsHexDigit(Line[Run])) ++Run;
      break;
    case Handler::CharCode:
      kind_ = LfmTokenKind::String;
      ++Run;
      while (IsDigit(Line[Run])) ++Run;
      break;
    case Handler::String: ScanString(); break;
    case Handler::CommentOpen:
      // Set before scanning because ScanComment only resets it on finding the closing brace;
      // otherwise the comment stays open for the next line.
      state_ = kInComment;
      ++Run;
      ScanComment();
      break;
    case Handler::CommentClose:
      kind_ = LfmTokenKind::Identifier;
      ++Run;
      state_ = kNormal;
      break;
    case Handler::ListOpen:
      kind_ = LfmTokenKind::Symbol;
      ++Run;
      OpenBlock(kListBlock);
      break;
    case Handler::ListClose:
      kind_ = LfmTokenKind::Symbol;
      ++Run;
      // Closes only a list that is innermost. With an item still open inside the list, > leaves
      // both blocks on the stack.
      if (InnermostKind() == kListBlock) CloseBlock();
      break;
    case Handler::Symbol:
      kind_ = LfmTokenKind::Symbol;
      ++Run;
      break;
    case Handler::Unknown:
      kind_ = LfmTokenKind::Unknown;
      ++Run;
      while (HandlerOf(Line[Run]) == Handler::Unknown || IsContinuation(Line[Run])) ++Run;
      break;
  }
}

// Returns false with Run unmoved when the first token is not inert, so the caller can dispatch it.
// Otherwise the whole run becomes one Identifier token.
bool LfmHighlighter::SkipInertTokens() {
  // Whole tokens that neither open nor close a block nor a comment, run together into one; the
  // scan stops where such a token may begin, so the tokens after it are cut as usual. Strings
  // keep everything inside them from the scanner, and a closing brace outside a comment changes
  // nothing, so both are inert here.
  for (;;) {
    switch (HandlerOf(Line[Run])) {
      case Handler::LineFeed:
      case Handler::CarriageReturn:
      case Handler::Space:
      case Handler::Symbol:
      case Handler::CommentClose:
      case Handler::Unknown: ++Run; continue;
      case Handler::Word:
        ++Run;
        while (IsIdentChar(Line[Run])) ++Run;
        continue;
      case Handler::KeywordStart: {
        // Only words as long as end, item, object, inline or inherited can be keywords.
        const int start = Run;
        ++Run;
        while (IsIdentChar(Line[Run])) ++Run;
        const int length = Run - start;
        // The lengths belong to end, item, object or inline, and inherited. A word such as
        // Increment, with 9 letters, also stops the run, which is harmless: ScanWord then finds it
        // is no keyword. Items, with 5, is passed over.
        if (length == 3 || length == 4 || length == 6 || length == 9) {
          // Run goes back to the start of the word so that NextToken scans it afresh. The break
          // leaves only the switch; the one after the switch ends the loop.
          Run = start;
          break;
        }
        continue;
      }
      case Handler::Number: ScanNumber(); continue;
      case Handler::Hex:
        ++Run;
        while (IsHexDigit(Line[Run])) ++Run;
        continue;
      case Handler::CharCode:
        ++Run;
        while (IsDigit(Line[Run])) ++Run;
        continue;
      case Handler::String: ScanString(); continue;
      default: break;
    }
    break;
  }
  // Reporting success here would produce an empty token and the scan would make no progress.
  if (Run == TokenPos) return false;
  // ScanNumber and ScanString may have set kind_ during the run, so it is overwritten.
  kind_ = LfmTokenKind::Identifier;
  return true;
}

// The first closing brace ends the comment, however many braces were opened. For {ab} Run enters
// at 1, the brace is found at 3 and Run becomes 4. Without one, the rest of the line is taken and
// state_ stays as it was.
void LfmHighlighter::ScanComment() {
  kind_ = LfmTokenKind::Comment;
  const char* close = std::strchr(Line + Run, '}');
  if (close == nullptr) {
    Run += static_cast<int>(std::strlen(Line + Run));
    return;
  }
  Run = static_cast<int>(close - Line) + 1;
  state_ = kNormal;
}

// A word missing from the table gives an empty optional, which equals none of the three values, so
// it stays an Identifier. item opens a block but also keeps the Identifier kind.
void LfmHighlighter::ScanWord() {
  const int start = Run;
  ++Run;
  while (IsIdentChar(Line[Run])) ++Run;
  const std::string_view word(Line + start, static_cast<size_t>(Run - start));
  kind_ = LfmTokenKind::Identifier;
  const std::optional<StructureWord> keyword = kKeywordTable.Find(word);
  if (keyword == StructureWord::End) {
    kind_ = LfmTokenKind::Key;
    const FoldBlockType k = InnermostKind();
    // end is coloured as a key everywhere but closes only an object or item. Directly inside a
    // list or at the root it leaves the stack alone.
    if (k == kObjectBlock || k == kItemBlock) CloseBlock();
  } else if (keyword == StructureWord::Object) {
    kind_ = LfmTokenKind::Key;
    OpenBlock(kObjectBlock);
  } else if (keyword == StructureWord::Item) {
    OpenBlock(kItemBlock);
  }
}

void LfmHighlighter::ScanNumber() {
  kind_ = LfmTokenKind::Number;
  ++Run;
  while (IsDigit(Line[Run]) || Line[Run] == 'e' || Line[Run] == 'E') ++Run;
  // A dot followed by another dot is left for the symbol branch: 1..5 yields 1, two dots and 5,
  // while 1.5 is one number.
  if (Line[Run] == '.' && Line[Run + 1] != '.') {
    ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
}

// For 'it''s' the quote at 3 is followed by another, so both are taken and the scan goes on to the
// quote at 6, giving one token of 7 characters. An unterminated string stops on the zero byte and
// does not continue on the next line.
void LfmHighlighter::ScanString() {
  kind_ = LfmTokenKind::String;
  ++Run;
  for (;;) {
    const char c = Line[Run];
    if (c == 0) return;
    ++Run;
    if (c == '\'') {
      if (Line[Run] != '\'') return;
      ++Run;  // a doubled quote stands for one quote inside the string
    }
  }
}

std::unique_ptr<CustomHighlighter> CreateWindowLfm() {
  auto hl = std::make_unique<LfmHighlighter>();
  hl->CommentAttri()->SetForeground(clGray);
  hl->IdentifierAttri()->SetForeground(clGreen);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->NumberAttri()->SetForeground(clBlue);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->StringAttri()->SetForeground(clPurple);
  return hl;
}

int LfmHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
