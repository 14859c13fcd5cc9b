// The Pascal scanner: the token contract, the character dispatch and the token handlers.
#include "highlight/lang/pas.h"

#include <cstring>

#include "highlight/attribute_overlay.h"
#include "highlight/lang/pas_internal.h"
#include "highlight/lang/pas_keywords.h"

namespace ostrel {

using namespace pasflag;
using namespace pas_internal;

namespace {

enum class Handler : std::uint8_t {
  LineEnd,
  Space,
  LineFeed,
  CarriageReturn,
  CharConst,
  Hex,
  Binary,
  Octal,
  String,
  Number,
  Ident,
  Caret,
  Brace,
  RoundOpen,
  RoundClose,
  Point,
  Slash,
  Colon,
  Semicolon,
  Less,
  Equal,
  Greater,
  At,
  SquareOpen,
  SquareClose,
  Symbol,
  Unknown
};

// The first character alone picks the handler. Entries start as Unknown and later lines overwrite
// earlier ones, so the line feed and carriage return have to come after the loop that marks 1 to
// 32 as Space.
constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  for (auto& h : t) h = Handler::Unknown;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t[10] = Handler::LineFeed;
  t[13] = Handler::CarriageReturn;
  t['#'] = Handler::CharConst;
  t['$'] = Handler::Hex;
  t['%'] = Handler::Binary;
  t['&'] = Handler::Octal;
  t['\''] = Handler::String;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::Number;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = Handler::Ident;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = Handler::Ident;
  t['_'] = Handler::Ident;
  t['^'] = Handler::Caret;
  t['{'] = Handler::Brace;
  t['('] = Handler::RoundOpen;
  t[')'] = Handler::RoundClose;
  t['.'] = Handler::Point;
  t['/'] = Handler::Slash;
  t[':'] = Handler::Colon;
  t[';'] = Handler::Semicolon;
  t['<'] = Handler::Less;
  t['='] = Handler::Equal;
  t['>'] = Handler::Greater;
  t['@'] = Handler::At;
  t['['] = Handler::SquareOpen;
  t[']'] = Handler::SquareClose;
  for (char c : std::string_view("!\"*+,-?\\`}~")) t[static_cast<unsigned char>(c)] = Handler::Symbol;
  return t;
}();

// What the word after `{$` (or, for regions, `{%`) does to the conditional and region folds.
enum class DirectiveWord : std::uint8_t { If, EndIf, Else, Region, EndRegion };
constexpr auto kDirectiveTable = MakeKeywordTable<AsciiCaseFold>(std::to_array<Keyword<DirectiveWord>>({
    {"if", DirectiveWord::If},
    {"ifc", DirectiveWord::If},
    {"ifdef", DirectiveWord::If},
    {"ifndef", DirectiveWord::If},
    {"ifopt", DirectiveWord::If},
    {"endif", DirectiveWord::EndIf},
    {"endc", DirectiveWord::EndIf},
    {"ifend", DirectiveWord::EndIf},
    {"else", DirectiveWord::Else},
    {"elsec", DirectiveWord::Else},
    {"elseif", DirectiveWord::Else},
    {"elifc", DirectiveWord::Else},
    {"region", DirectiveWord::Region},
    {"endregion", DirectiveWord::EndRegion},
}));

}  // namespace

// --- the token contract

void PasHighlighter::StartLine(std::string_view text, int line) {
  CustomFoldHighlighter::StartLine(text, line);
  const void* nul = std::memchr(Line, 0, text.size());
  // The line ends at its first NUL, and Run is held against lineLen_ from here on. Several
  // handlers look at Line[Run + 1] or loop on the character alone, so they count on the character
  // at lineLen_ being readable and not continuing a token.
  lineLen_ = nul != nullptr ? static_cast<int>(static_cast<const char*>(nul) - Line) : static_cast<int>(text.size());
  PasHighlighterRange& r = Range();
  r.LastLineNestFix = 0;
  r.LastLineFoldFix = 0;
  lineStartNest_ = r.NestDepth;
  lineStartFold_ = r.FoldDepth;
  counters_.IfDefMin = counters_.IfDefDepth;
  counters_.RegionMin = counters_.RegionDepth;
  atLineStart_ = true;
  closedEarlierBlock_ = false;
  wordLength_ = 0;
  kind_ = PasTokenKind::Null;
  NextToken();
}

std::string_view PasHighlighter::TokenKindName(int kind) const {
  static constexpr std::string_view kNames[] = {"Asm",    "Comment",   "Identifier",   "Key",
                                                "Null",   "Number",    "Space",        "String",
                                                "Symbol", "Directive", "IdeDirective", "Unknown"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

PasTokenKind PasHighlighter::ReportedKind() const {
  // Inside an «asm» block words, numbers and symbols are reported as Asm, while blanks, comments
  // and directives keep their kind. kind_ itself is left as scanned, since NormalToken and
  // NextToken decide by it.
  if ((flags_ & InAsm) != 0 && (flags_ & (InAnsiComment | InBraceComment | InIdeDirective | InDirective)) == 0 &&
      !isAsmKeyword_) {
    switch (kind_) {
      case PasTokenKind::Comment:
      case PasTokenKind::Null:
      case PasTokenKind::Space:
      case PasTokenKind::Directive:
      case PasTokenKind::IdeDirective: break;
      default: return PasTokenKind::Asm;
    }
  }
  return kind_;
}

// Mixed looks are built in two scratch objects, ideDirectiveResult_ and caseLabelResult_, and a
// pointer to one is returned, so what it holds can change with a later call.
HighlighterAttributes* PasHighlighter::TokenAttribute() const {
  const PasTokenKind k = ReportedKind();
  HighlighterAttributes* a = nullptr;
  switch (k) {
    case PasTokenKind::Asm: a = asmAttri_; break;
    case PasTokenKind::Comment: a = commentAttri_; break;
    case PasTokenKind::Identifier: a = identifierAttri_; break;
    case PasTokenKind::Key: a = keyAttri_; break;
    case PasTokenKind::Null: return nullptr;
    case PasTokenKind::Number: a = numberAttri_; break;
    case PasTokenKind::Space: a = spaceAttri_; break;
    case PasTokenKind::String: a = stringAttri_; break;
    case PasTokenKind::Symbol: a = symbolAttri_; break;
    case PasTokenKind::Directive: a = directiveAttri_; break;
    case PasTokenKind::IdeDirective:
      ResetOverlay(*ideDirectiveResult_, *commentAttri_);
      OverlayModifier(*ideDirectiveResult_, *ideDirectiveAttri_);
      a = ideDirectiveResult_.get();
      break;
    case PasTokenKind::Unknown: a = symbolAttri_; break;
  }
  if (isCaseLabel_ && (k == PasTokenKind::Identifier || k == PasTokenKind::Key || k == PasTokenKind::Number ||
                       k == PasTokenKind::String)) {
    ResetOverlay(*caseLabelResult_, *a);
    OverlayModifier(*caseLabelResult_, *caseLabelAttri_);
    a = caseLabelResult_.get();
  }
  return a;
}

HighlighterAttributes* PasHighlighter::LineEndAttribute() const {
  return (flags_ & (InAnsiComment | InBraceComment)) != 0 ? commentAttri_ : nullptr;
}

// Line breaks are tested before the comment states, so a break inside a comment is a Space token
// and the comment resumes after it. The flags then send an unfinished comment or directive back to
// its body routine, which is how it carries over from line to line.
void PasHighlighter::NextToken() {
  isAsmKeyword_ = false;
  isCaseLabel_ = false;
  keepAfterEqualOrColon_ = false;
  TokenPos = Run;
  if (Run >= lineLen_) {
    EndOfLineProc();
  } else if (Line[Run] == 10) {
    kind_ = PasTokenKind::Space;
    ++Run;
  } else if (Line[Run] == 13) {
    kind_ = PasTokenKind::Space;
    Run += Line[Run + 1] == 10 ? 2 : 1;
  } else if ((flags_ & InAnsiComment) != 0) {
    AnsiCommentBody();
  } else if ((flags_ & (InBraceComment | InIdeDirective)) != 0) {
    BraceCommentBody();
  } else if ((flags_ & InDirective) != 0) {
    DirectiveBody();
  } else if ((flags_ & InSlashComment) == 0 || !SlashContinuation()) {
    NormalToken();
  }
  // Stays true while the line has held only blanks and comments; SlashProc opens a block just for
  // a `//` found in that state.
  if (atLineStart_ && kind_ != PasTokenKind::Comment && kind_ != PasTokenKind::Space &&
      kind_ != PasTokenKind::IdeDirective) {
    atLineStart_ = false;
  }
}

void PasHighlighter::NormalToken() {
  // The flags as the token found them. The tests below use them to tell a flag this token has just
  // set, which has to survive, from one set earlier, which has done its work.
  const std::uint32_t before = flags_;
  switch (kDispatch[static_cast<unsigned char>(Line[Run])]) {
    case Handler::LineEnd: EndOfLineProc(); break;
    case Handler::Space: SpaceProc(); break;
    case Handler::LineFeed:
    case Handler::CarriageReturn: SpaceProc(); break;
    case Handler::CharConst: CharConstProc(); break;
    case Handler::Hex: HexProc(); break;
    case Handler::Binary: BinaryProc(); break;
    case Handler::Octal: OctalProc(); break;
    case Handler::String: StringProc(); break;
    case Handler::Number: NumberProc(); break;
    case Handler::Ident: IdentProc(); break;
    case Handler::Caret: CaretProc(); break;
    case Handler::Brace: BraceProc(); break;
    case Handler::RoundOpen: RoundOpenProc(); break;
    case Handler::RoundClose: RoundCloseProc(); break;
    case Handler::Point: PointProc(); break;
    case Handler::Slash: SlashProc(); break;
    case Handler::Colon: ColonProc(); break;
    case Handler::Semicolon: SemicolonProc(); break;
    case Handler::Less: LessProc(); break;
    case Handler::Equal: EqualProc(); break;
    case Handler::Greater: GreaterProc(); break;
    case Handler::At: AtProc(); break;
    case Handler::SquareOpen: SquareOpenProc(); break;
    case Handler::SquareClose: SquareCloseProc(); break;
    case Handler::Symbol:
      ++Run;
      kind_ = PasTokenKind::Symbol;
      break;
    case Handler::Unknown: UnknownProc(); break;
  }
  // Both states are tested so that the token that sets the flag, «of» or `;`, and the one that
  // clears it, `:` or «end», are not marked. In `1, 2: X` the mark runs from `1` to `2`.
  if ((before & AtCaseLabel) != 0 && (flags_ & AtCaseLabel) != 0) {
    isCaseLabel_ = true;
    if (kind_ == PasTokenKind::Key) flags_ &= ~AtCaseLabel;
  }
  // Blanks, comments and directives use up no one-token flag, so in `property { x } Read` the name
  // still counts as following «property».
  if (kind_ == PasTokenKind::Comment || kind_ == PasTokenKind::Space || kind_ == PasTokenKind::Directive ||
      kind_ == PasTokenKind::IdeDirective) {
    flags_ &= ~AfterClassParameters;
    if ((flags_ & AtClassHeader) != 0) flags_ |= AfterClassHeader;
  } else {
    // A token outside brackets ends the class header, except the `)` of the parent list, which
    // AfterClassParameters marks. In `class(TBase);` the flag so lives on to the `;`, and
    // SemicolonProc can see that the class has no body.
    if (Range().BracketLevel == 0 && (flags_ & AfterClassParameters) == 0) flags_ &= ~AfterClassHeader;
    // These flags last for one token: set by `:`, say, AfterEqualOrColon is still on for the first
    // word of the type and gone after it.
    std::uint32_t clear = before & (AfterPropertyAccess | AfterEqualOrColon | AfterIdentifier | AfterClassMemberEnd);
    if (keepAfterEqualOrColon_) clear &= ~AfterEqualOrColon;
    flags_ &= ~clear;
    flags_ &= ~AfterClassParameters;
    // «class» keeps AtClassHeader for the next word, as neither header flag was on before it; that
    // is what «helper» tests. «sealed» loses it at once, but has AfterClassHeader renewed by it.
    if ((flags_ & AtClassHeader) != 0) {
      flags_ |= AfterClassHeader;
      if ((before & (AtClassHeader | AfterClassHeader)) != 0) flags_ &= ~AtClassHeader;
    }
  }
  // `)`, `]` and a dereferencing `^` count as an identifier here, so CaretProc reads the second
  // caret of `P^^` as a dereference too.
  if (kind_ == PasTokenKind::Identifier || (flags_ & AfterCloseBracket) != 0) {
    flags_ |= AfterIdentifier;
    flags_ &= ~AfterCloseBracket;
  }
}

// --- handlers

void PasHighlighter::EndOfLineProc() {
  // Run is 0 here only on an empty line, which ends a group of `//` lines; lines with text are
  // judged by SlashContinuation.
  if (Run == 0 && (flags_ & InSlashComment) != 0) {
    flags_ &= ~InSlashComment;
    if (TopType() == BlkSlashComment) EndPascalBlockLastLine();
  }
  kind_ = PasTokenKind::Null;
  if (Run < lineLen_) ++Run;
}

void PasHighlighter::SpaceProc() {
  kind_ = PasTokenKind::Space;
  ++Run;
  while (IsSpace(Line[Run])) ++Run;
}

void PasHighlighter::CharConstProc() {
  kind_ = PasTokenKind::String;
  ++Run;
  const char c = Line[Run];
  auto digits = [&](auto fits) {
    // For `#$41` Run stands on `$`; the first digit is checked, both are skipped, and the loop
    // takes the `1`, four characters in all. `#$` without a digit becomes a Symbol of two
    // characters.
    if (fits(Line[Run + 1])) {
      Run += 2;
      while (fits(Line[Run])) ++Run;
    } else {
      ++Run;
      kind_ = PasTokenKind::Symbol;
    }
  };
  if (c == '$') {
    digits([](char x) { return IsHex(x); });
  } else if (c == '%') {
    digits([](char x) { return x == '0' || x == '1'; });
  } else if (c == '&') {
    digits([](char x) { return x >= '0' && x <= '7'; });
  } else {
    while (IsDigit(Line[Run])) ++Run;
  }
}

void PasHighlighter::HexProc() {
  ++Run;
  if (!IsHex(Line[Run])) {
    kind_ = PasTokenKind::Symbol;
    return;
  }
  kind_ = PasTokenKind::Number;
  while (IsHex(Line[Run])) ++Run;
}

void PasHighlighter::BinaryProc() {
  ++Run;
  if (Line[Run] != '0' && Line[Run] != '1') {
    kind_ = PasTokenKind::Symbol;
    return;
  }
  kind_ = PasTokenKind::Number;
  while (Line[Run] == '0' || Line[Run] == '1') ++Run;
}

void PasHighlighter::OctalProc() {
  ++Run;
  const char c = Line[Run];
  // `&17` is an octal number, `&type` an identifier. The word behind `&` is not looked up in the
  // keyword table, which is what lets a keyword serve as a name.
  if (c >= '0' && c <= '7') {
    kind_ = PasTokenKind::Number;
    while (Line[Run] >= '0' && Line[Run] <= '7') ++Run;
  } else if (IsLetter(c) || c == '_') {
    kind_ = PasTokenKind::Identifier;
    while (IsIdent(Line[Run])) ++Run;
  } else {
    kind_ = PasTokenKind::Symbol;
  }
}

// A doubled quote is part of the text, so `'it''s'` is one token. A string left open ends with the
// line and sets no flag, so the next line starts afresh.
void PasHighlighter::StringProc() {
  kind_ = PasTokenKind::String;
  ++Run;
  while (Run < lineLen_) {
    if (Line[Run] == '\'') {
      if (Line[Run + 1] == '\'') {
        Run += 2;
        continue;
      }
      ++Run;
      return;
    }
    if (Line[Run] == 10 || Line[Run] == 13) return;
    ++Run;
  }
}

void PasHighlighter::NumberProc() {
  kind_ = PasTokenKind::Number;
  ++Run;
  while (IsDigit(Line[Run])) ++Run;
  // `1..5` has to stop after the `1`, so that the range dots are left to PointProc; `1.5` and `1.`
  // take the dot.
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

void PasHighlighter::IdentProc() {
  const int start = Run;
  kind_ = PasTokenKind::Identifier;
  if (IsLetter(Line[Run])) {
    // The table's hash is summed while the word is measured, which saves a second pass over it.
    std::uint32_t hash = 0;
    int p = Run;
    while (IsIdent(Line[p])) hash = kKeywordTable.HashStep(hash, Line[p++]);
    // Set before the lookup, as KeywordKind works with it while Run still stands on the word's
    // first letter.
    wordLength_ = p - Run;
    if (const auto id =
            kKeywordTable.FindHashed(std::string_view(Line + Run, static_cast<size_t>(wordLength_)), hash)) {
      kind_ = KeywordKind(*id);
    }
  } else {
    wordLength_ = Run < lineLen_ ? 1 : 0;
  }
  Run = start + wordLength_;
  while (IsIdent(Line[Run])) ++Run;
}

void PasHighlighter::CaretProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  const int top = TopType();
  // A caret starts a control-character constant such as `^M` only where a value can begin: in code
  // when no identifier or closing bracket precedes it, or behind the `=` of a constant. In `PInt =
  // ^Integer` InTypeSection makes it a pointer, and in `P: ^T` the missing AfterEqual does.
  const bool constant =
      (flags_ & AfterIdentifier) == 0 &&
      (In(kCodeBlocks, top) || ((In(kSections, top) || (top == BlkRoutine && Range().BracketLevel > 0)) &&
                                (flags_ & AfterEqual) != 0 && (flags_ & InTypeSection) == 0));
  if (!constant) {
    flags_ |= AfterCloseBracket;
    return;
  }
  if (Line[Run] == '{' && Line[Run + 1] == '$') return;
  // The place makes this a constant whether or not a character follows: a caret that ends the
  // line (a constant half typed) is a String too.
  kind_ = PasTokenKind::String;
  if (Run < lineLen_) ++Run;
}

void PasHighlighter::BraceProc() {
  const int start = Run;
  if (Line[Run + 1] == '$') {
    DirectiveStart();
    return;
  }
  wordLength_ = 1;
  if (Line[Run + 1] == '%') {
    flags_ |= InIdeDirective;
    int end = start + 2;
    while (IsIdent(Line[end])) ++end;
    const std::string_view word(Line + start + 2, static_cast<size_t>(end - start - 2));
    const auto directive = kDirectiveTable.Find(word);
    if (directive == DirectiveWord::Region || directive == DirectiveWord::EndRegion) {
      // The fold begins at the `%`, with the length of `%region`. No comment block is opened here,
      // so BraceCommentBody checks the top before it closes one.
      Run = start + 1;
      wordLength_ = end - Run;
      if (directive == DirectiveWord::Region) {
        StartCustomBlock(BlkRegion);
      } else {
        EndCustomBlock(BlkRegion);
      }
    } else {
      Run = start;
      StartPascalBlock(BlkBraceComment);
    }
  } else {
    flags_ |= InBraceComment;
    Run = start;
    StartPascalBlock(BlkBraceComment);
  }
  // Past the opening brace; with nested comments on, the body would otherwise count it a second
  // time.
  Run = start + 1;
  BraceCommentBody();
}

void PasHighlighter::DirectiveStart() {
  const int start = Run;
  flags_ |= InDirective;
  int end = start + 2;
  if (IsLetter(Line[end])) {
    while (IsIdent(Line[end])) ++end;
  }
  const std::string_view word(Line + start + 2, static_cast<size_t>(end - start - 2));
  Run = start + 1;
  // For `{$ifdef X}` at column 0, end is 7 and Run is 1, which gives 6: `$ifdef` without the
  // brace.
  wordLength_ = end - Run;
  if (const auto directive = kDirectiveTable.Find(word)) {
    switch (*directive) {
      case DirectiveWord::If: StartCustomBlock(BlkIfDef); break;
      case DirectiveWord::EndIf: EndCustomBlock(BlkIfDef); break;
      case DirectiveWord::Else:
        // Ends the first branch and starts the second, so each branch folds by itself.
        EndCustomBlock(BlkIfDef);
        StartCustomBlock(BlkIfDef);
        break;
      case DirectiveWord::Region: StartCustomBlock(BlkRegion); break;
      case DirectiveWord::EndRegion: EndCustomBlock(BlkRegion); break;
    }
  }
  Run = start + 2;
  DirectiveBody();
}

void PasHighlighter::DirectiveBody() {
  kind_ = PasTokenKind::Directive;
  if (StartsWithNoCase(Line + Run, "mode")) {
    Run += 4;
    while (Line[Run] == 9 || Line[Run] == 10 || Line[Run] == 13 || Line[Run] == 32) ++Run;
    static constexpr std::pair<std::string_view, PascalCompilerMode> kModes[] = {
        {"objfpc", pcmObjFPC}, {"delphi", pcmDelphi}, {"fpc", pcmFPC},
        {"gpc", pcmGPC},       {"tp", pcmTP},         {"macpas", pcmMacPas}};
    for (const auto& [name, mode] : kModes) {
      if (StartsWithNoCase(Line + Run, name)) {
        SetScanMode(mode);
        break;
      }
    }
  }
  // Without a closing `}` on this line InDirective stays set, and NextToken comes back here on the
  // next line.
  while (Run < lineLen_) {
    const char c = Line[Run];
    if (c == '{' && scanNested_) {
      wordLength_ = 1;
      StartPascalBlock(BlkNestedComment);
    } else if (c == '}') {
      if (TopType() == BlkNestedComment) {
        wordLength_ = 1;
        EndPascalBlock();
      } else {
        flags_ &= ~InDirective;
        ++Run;
        return;
      }
    }
    ++Run;
  }
}

void PasHighlighter::BraceCommentBody() {
  kind_ = (flags_ & InIdeDirective) != 0 ? PasTokenKind::IdeDirective : PasTokenKind::Comment;
  while (Run < lineLen_) {
    const char c = Line[Run];
    if (c == '{' && scanNested_) {
      wordLength_ = 1;
      StartPascalBlock(BlkNestedComment);
    } else if (c == '}') {
      wordLength_ = 1;
      if (TopType() == BlkNestedComment) {
        EndPascalBlock();
      } else {
        flags_ &= ~(InBraceComment | InIdeDirective);
        if (TopType() == BlkBraceComment) EndPascalBlock();
        ++Run;
        return;
      }
    }
    ++Run;
  }
}

void PasHighlighter::RoundOpenProc() {
  const int start = Run;
  if (Line[Run + 1] == '*') {
    flags_ |= InAnsiComment;
    kind_ = PasTokenKind::Comment;
    wordLength_ = 2;
    StartPascalBlock(BlkAnsiComment);
    // Both characters are skipped, so the `*` of `(*)` is not taken for the start of a closing
    // mark.
    Run = start + 2;
    if (Run < lineLen_) AnsiCommentBody();
    return;
  }
  ++Run;
  kind_ = PasTokenKind::Symbol;
  if (Line[Run] == '.') ++Run;
  ++Range().BracketLevel;
}

void PasHighlighter::AnsiCommentBody() {
  kind_ = PasTokenKind::Comment;
  while (Run < lineLen_) {
    if (Line[Run] == '*' && Line[Run + 1] == ')') {
      wordLength_ = 2;
      // The top block tells whether the mark closes a nested comment, after which the token goes
      // on, or the outer one, which ends it.
      if (TopType() == BlkNestedComment) {
        EndPascalBlock();
        Run += 2;
        continue;
      }
      flags_ &= ~InAnsiComment;
      if (TopType() == BlkAnsiComment) EndPascalBlock();
      Run += 2;
      return;
    }
    if (Line[Run] == '(' && Line[Run + 1] == '*' && scanNested_) {
      wordLength_ = 2;
      StartPascalBlock(BlkNestedComment);
      Run += 2;
      continue;
    }
    ++Run;
  }
}

void PasHighlighter::RoundCloseProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  flags_ |= AfterCloseBracket;
  // Back at level 0 the outermost list is complete: a class's parent list keeps its header alive
  // for the next token, and a routine's parameters are over, so «constref» counts no more.
  if (--Range().BracketLevel == 0) {
    if ((flags_ & AfterClassHeader) != 0) flags_ |= AfterClassParameters;
    flags_ &= ~InRoutineHeader;
  }
}

void PasHighlighter::SquareOpenProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  ++Range().BracketLevel;
}

void PasHighlighter::SquareCloseProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  flags_ |= AfterCloseBracket;
  --Range().BracketLevel;
}

void PasHighlighter::PointProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  if (Line[Run] == ')' || Line[Run] == '.') ++Run;
}

void PasHighlighter::SlashProc() {
  if (Line[Run + 1] != '/') {
    ++Run;
    kind_ = PasTokenKind::Symbol;
    return;
  }
  kind_ = PasTokenKind::Comment;
  // A `//` behind code is a comment without a block. One at the start of a line sets the flag and
  // so joins the `//` lines below it into one block, which SlashContinuation or an empty line
  // ends.
  if (atLineStart_) {
    flags_ |= InSlashComment;
    wordLength_ = 2;
    if (TopType() != BlkSlashComment) StartPascalBlock(BlkSlashComment);
  }
  Run = lineLen_;
}

// Called while a group of `//` lines is open. Leading blanks become a token of their own, and the
// look behind them decides whether the group goes on; the `//` itself is left for the next call.
// False means nothing was read, so NormalToken has to scan.
bool PasHighlighter::SlashContinuation() {
  if (Line[Run] == '/' && Line[Run + 1] == '/') {
    kind_ = PasTokenKind::Comment;
    Run = lineLen_;
    return true;
  }
  bool produced = false;
  if (IsSpace(Line[Run])) {
    kind_ = PasTokenKind::Space;
    while (IsSpace(Line[Run])) ++Run;
    produced = true;
  }
  if (!(Line[Run] == '/' && Line[Run + 1] == '/')) {
    flags_ &= ~InSlashComment;
    if (TopType() == BlkSlashComment) {
      const int save = Run;
      // The block is closed with Run at the start of the token, before the blanks just read; Run
      // then returns behind them.
      Run = TokenPos;
      EndPascalBlockLastLine();
      Run = save;
    }
  }
  return produced;
}

void PasHighlighter::ColonProc() {
  kind_ = PasTokenKind::Symbol;
  if (Line[Run + 1] == '=') {
    Run += 2;
    return;
  }
  ++Run;
  flags_ &= ~AtCaseLabel;
  flags_ |= AfterEqualOrColon;
  const int top = TopType();
  // Behind a method's parameters the colon brings the result type, not a field, so InClassMember
  // keeps InDeclaration off.
  if (In(kDeclarationBlocks, top) && (flags_ & InClassMember) == 0) {
    flags_ |= InDeclaration;
  }
}

void PasHighlighter::SemicolonProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  wordLength_ = 0;
  if (TopType() == BlkUses) EndPascalBlock();
  // `TFoo = class;` and `class(TBase);` have no body and no «end», so the `;` closes them.
  if (TopType() == BlkClass && (flags_ & AfterClassHeader) != 0) EndPascalBlock(true);
  CloseStatementBlocks();
  // Read after the statements are closed, so at the end of `1: if A then B;` the case is on top
  // again and the next token can be a label.
  const int top = TopType();
  if (top == BlkCase) flags_ |= AtCaseLabel;
  if ((top == BlkClass || top == BlkClassSection) && (flags_ & (InClassMember | InDeclaration)) == InDeclaration) {
    flags_ |= AfterClassMemberEnd;
  }
  // The `;` between parameters is inside brackets and leaves the header open.
  if ((flags_ & (InRoutineHeader | InProperty)) != 0 && Range().BracketLevel == 0) {
    flags_ &= ~(InRoutineHeader | InProperty);
  }
  flags_ &= ~(AfterEqual | InDeclaration);
}

void PasHighlighter::LessProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  // Taken whole, or the `=` of `<=` would reach EqualProc and set its flags.
  if (Line[Run] == '=' || Line[Run] == '>') ++Run;
}

void PasHighlighter::EqualProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  // AfterEqualOrColon lasts for one token, AfterEqual until the `;`, so CaretProc still sees a
  // constant's value at the caret of `C = 'a' + ^M`.
  flags_ |= AfterEqualOrColon | AfterEqual;
  const int top = TopType();
  if (In(kDeclarationBlocks, top) && (flags_ & InClassMember) == 0) {
    flags_ |= InDeclaration;
  }
}

void PasHighlighter::GreaterProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  if (Line[Run] == '=') ++Run;
}

void PasHighlighter::AtProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  if (Line[Run] == '@') ++Run;
}

void PasHighlighter::UnknownProc() {
  ++Run;
  kind_ = PasTokenKind::Unknown;
  // Bytes from 127 up are gathered, so a run of non-ASCII text is one token; a NUL stops it.
  for (auto c = static_cast<unsigned char>(Line[Run]); c >= 127 || c == '|';
       c = static_cast<unsigned char>(Line[Run])) {
    ++Run;
  }
}

int PasHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
