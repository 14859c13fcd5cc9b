/*
 * Splits CSS text into coloured tokens, one for each NextToken() call. StartLine() scans the first
 * token at once; from then on TokenPos marks where the current token begins, Run where it ends,
 * and kind_ selects its attribute. The first byte picks a Handler from kDispatch, and the branch
 * or method behind it moves Run past the token. The InComment and InBlock flags in range_ outlive
 * a token and decide how later characters are read: ':' is a Symbol inside a block and a Selector
 * outside. So range_ must hold the state left by the preceding text before StartLine() runs.
 */
#include "highlight/lang/css.h"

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
  Quote,
  // Opens a comment when '*' follows, otherwise a single Identifier character.
  Slash,
  Minus,
  // Starts a hex value inside a block; outside, the '#' alone is a Selector and the name after it
  // is a token of its own.
  Hash,
  Dollar,
  Percent,
  Paren,         // ( ): always a Symbol
  SelectorChar,  // * + , . > ~: Identifier inside a block, Selector outside
  Colon,         // Symbol inside a block, Selector outside
  Semicolon,     // Symbol inside a block, Identifier outside
  OpenBrace,
  CloseBrace,
  Unknown,
};

// Indexed by the unsigned value of a token's first byte. Later assignments override earlier ones,
// so the order of the statements matters.
constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  // Value initialization leaves every entry at the first enumerator, LineEnd. Without this loop an
  // unlisted byte would be taken for the end of the line.
  for (auto& r : t) r = Handler::Unknown;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  // The loop above has just marked both line break characters as Space, so these two lines have to
  // come after it.
  t['\n'] = Handler::LineFeed;
  t['\r'] = Handler::CarriageReturn;
  t['@'] = Handler::Word;
  t['_'] = Handler::Word;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = Handler::Word;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = Handler::Word;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::Number;
  t['\''] = Handler::Quote;
  t['/'] = Handler::Slash;
  t['-'] = Handler::Minus;
  t['#'] = Handler::Hash;
  t['$'] = Handler::Dollar;
  t['%'] = Handler::Percent;
  t['('] = Handler::Paren;
  t[')'] = Handler::Paren;
  for (char c : std::string_view("*+,.>~")) t[static_cast<unsigned char>(c)] = Handler::SelectorChar;
  t[':'] = Handler::Colon;
  t[';'] = Handler::Semicolon;
  t['{'] = Handler::OpenBrace;
  t['}'] = Handler::CloseBrace;
  // ! " & < = ? [ \ ] ^ ` | 127 and the bytes from 128 stay Unknown.
  return t;
}();

// The characters a listed word is made of.
constexpr std::array<bool, 256> kWordRun = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = kDispatch[c] == Handler::Word || kDispatch[c] == Handler::Number;
  // The minus has a handler of its own and so is not covered by the loop. It may continue a word,
  // as in "font-size", but ScanWord() is not chosen for a word that begins with it.
  t['-'] = true;
  return t;
}();

// The characters at which a token may begin that changes the LineState, or that ends the line.
// No other token can hold one of them.
constexpr std::array<bool, 256> kStateStop = [] {
  std::array<bool, 256> t{};
  // The quote is listed although a string leaves range_ alone: a string can hide the other
  // characters. In "'{' }" the scanner must stop at the quote and pass the whole string, or the
  // '{' inside it would open a block.
  for (char c : std::string_view("'/{}")) t[static_cast<unsigned char>(c)] = true;
  // Keeps the skipping loop in NextToken() from running beyond the terminating zero.
  t[0] = true;
  return t;
}();

// How listed words compare: letters without regard to case, and digits and '@' all alike (a
// word matches "panose-1" with any digit or '@' in the digit's place).
struct CssWordFold {
  // Both '1' and '7' give '0', so "panose-7" finds "panose-1". Two listed words that differ only
  // in a digit would therefore count as the same word.
  static constexpr char Fold(char c) { return (c >= '0' && c <= '9') || c == '@' ? '0' : AsciiCaseFold::Fold(c); }
};

// Words reported as Key. Time, angle and frequency units such as "ms", "deg" and "Hz" are in this
// list too, so they are painted as keywords and not as measurement units.
constexpr std::string_view kKeywords[] = {
    "@charset",
    "@font-face",
    "@import",
    "@keyframes",
    "@media",
    "@supports",
    "align-content",
    "align-items",
    "align-self",
    "animation",
    "animation-delay",
    "animation-direction",
    "animation-duration",
    "animation-fill-mode",
    "animation-iteration-count",
    "animation-name",
    "animation-play-state",
    "animation-timing-function",
    "appearance",
    "ascent",
    "azimuth",
    "b-box",
    "backface-visibility",
    "background",
    "background-attachment",
    "background-clip",
    "background-color",
    "background-image",
    "background-origin",
    "background-position",
    "background-position-x",
    "background-position-y",
    "background-repeat",
    "background-size",
    "baseline",
    "behavior",
    "border",
    "border-bottom",
    "border-bottom-color",
    "border-bottom-left-radius",
    "border-bottom-right-radius",
    "border-bottom-style",
    "border-bottom-width",
    "border-collapse",
    "border-color",
    "border-image",
    "border-image-outset",
    "border-image-repeat",
    "border-image-slice",
    "border-image-source",
    "border-image-width",
    "border-left",
    "border-left-color",
    "border-left-style",
    "border-left-width",
    "border-radius",
    "border-right",
    "border-right-color",
    "border-right-style",
    "border-right-width",
    "border-spacing",
    "border-style",
    "border-top",
    "border-top-color",
    "border-top-left-radius",
    "border-top-right-radius",
    "border-top-style",
    "border-top-width",
    "border-width",
    "bottom",
    "box-align",
    "box-decoration-break",
    "box-direction",
    "box-flex",
    "box-flex-group",
    "box-lines",
    "box-ordinal-group",
    "box-orient",
    "box-pack",
    "box-shadow",
    "box-sizing",
    "cap-height",
    "caption-side",
    "centerline",
    "clear",
    "clip",
    "color",
    "column-count",
    "column-fill",
    "column-gap",
    "column-rule",
    "column-rule-color",
    "column-rule-style",
    "column-rule-width",
    "column-span",
    "column-width",
    "columns",
    "content",
    "counter",
    "counter-increment",
    "counter-reset",
    "cue",
    "cue-after",
    "cue-before",
    "cursor",
    "definition-src",
    "deg",
    "descent",
    "direction",
    "display",
    "elevation",
    "empty-cells",
    "filter",
    "flex",
    "flex-basis",
    "flex-direction",
    "flex-flow",
    "flex-grow",
    "flex-shrink",
    "flex-wrap",
    "float",
    "font",
    "font-family",
    "font-size",
    "font-size-adjust",
    "font-stretch",
    "font-style",
    "font-variant",
    "font-weight",
    "grad",
    "grid-columns",
    "grid-rows",
    "hanging-punctuation",
    "height",
    "Hz",
    "icon",
    "ime-mode",
    "justify-content",
    "kHz",
    "layout-grid",
    "layout-grid-line",
    "layout-grid-mode",
    "layout-grid-type",
    "left",
    "letter-spacing",
    "line-break",
    "line-height",
    "list-style",
    "list-style-image",
    "list-style-position",
    "list-style-type",
    "margin",
    "margin-bottom",
    "margin-left",
    "margin-right",
    "margin-top",
    "marker-offset",
    "marks",
    "mathline",
    "max-height",
    "max-width",
    "min-height",
    "min-width",
    "ms",
    "nav-down",
    "nav-index",
    "nav-left",
    "nav-right",
    "nav-up",
    "object-fit",
    "object-position",
    "opacity",
    "order",
    "orphans",
    "outline",
    "outline-color",
    "outline-offset",
    "outline-style",
    "outline-width",
    "overflow",
    "overflow-style",
    "overflow-x",
    "overflow-y",
    "padding",
    "padding-bottom",
    "padding-left",
    "padding-right",
    "padding-top",
    "page",
    "page-break-after",
    "page-break-before",
    "page-break-inside",
    "panose-1",
    "pause",
    "pause-after",
    "pause-before",
    "perspective",
    "perspective-origin",
    "pitch",
    "pitch-range",
    "play-during",
    "position",
    "punctuation-trim",
    "quotes",
    "rad",
    "resize",
    "richness",
    "right",
    "rotation",
    "rotation-point",
    "ruby-align",
    "ruby-overhang",
    "ruby-position",
    "run-in",
    "s",
    "scrollbar-3d-light-color",
    "scrollbar-arrow-color",
    "scrollbar-base-color",
    "scrollbar-dark-shadow-color",
    "scrollbar-face-color",
    "scrollbar-highlight-color",
    "scrollbar-shadow-color",
    "size",
    "slope",
    "speak",
    "speak-header",
    "speak-numeral",
    "speak-punctuation",
    "speech-rate",
    "src",
    "stemh",
    "stemv",
    "stress",
    "tab-size",
    "table-layout",
    "target",
    "target-name",
    "target-new",
    "target-position",
    "text-align",
    "text-align-last",
    "text-autospace",
    "text-decoration",
    "text-decoration-color",
    "text-decoration-line",
    "text-decoration-style",
    "text-emphasis",
    "text-indent",
    "text-justify",
    "text-kashida-space",
    "text-outline",
    "text-overflow",
    "text-shadow",
    "text-transform",
    "text-underline-position",
    "text-wrap",
    "top",
    "top-line",
    "transform",
    "transform-origin",
    "transform-style",
    "transition",
    "transition-delay",
    "transition-duration",
    "transition-property",
    "transition-timing-function",
    "unicode-bidi",
    "unicode-range",
    "units-per-em",
    "user-select",
    "vertical-align",
    "visibility",
    "voice-family",
    "volume",
    "white-space",
    "widows",
    "width",
    "widths",
    "word-break",
    "word-spacing",
    "word-wrap",
    "writing-mode",
    "x-height",
    "z-index",
    "zoom",
};
// Stops the build when a word is added or dropped without changing the count as well.
static_assert(std::size(kKeywords) == 285);

// Matched as whole words wherever they stand, since ScanWord() does not look at the token before.
// '%' is no word character and gets its kind from its own handler instead.
constexpr std::string_view kUnits[] = {"cm", "em", "ex", "in", "mm", "pc", "pt", "px"};

// One table for both lists, so a single lookup tells a Key from a MeasurementUnit; a word in
// neither list falls back to Identifier at the callers.
constexpr auto kKeywordTable = MakeKeywordTable<CssWordFold>(
    JoinKeywords(KeywordsOf(kKeywords, CssTokenKind::Key), KeywordsOf(kUnits, CssTokenKind::MeasurementUnit)));

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAlnum(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// Leaves out zero and the line breaks, which have handlers of their own, so a run of blanks ends
// before them. The cast matters where char is signed: bytes from 128 up would be negative and pass
// as blanks.
constexpr bool IsWhitespace(char c) { return c != 0 && c != '\n' && c != '\r' && static_cast<unsigned char>(c) <= 32; }

}  // namespace

// Creates one attribute for each kind that is painted by its own style. Null and Unknown get none;
// TokenAttribute() settles what they return.
CssHighlighter::CssHighlighter() {
  commentAttri_ = AddAttribute(&str_attrcomment, RoleComment);
  commentAttri_->SetStyle({fsItalic});
  identifierAttri_ = AddAttribute(&str_attridentifier, RoleIdentifier);
  keyAttri_ = AddAttribute(&str_attrkey, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber, RoleNumber);
  spaceAttri_ = AddAttribute(&str_attrspace, RoleWhitespace);
  stringAttri_ = AddAttribute(&str_attrstring, RoleString);
  symbolAttri_ = AddAttribute(&str_attrsymbol, RoleSymbol);
  // This attribute and the next are added without a role, unlike the ones above.
  measurementUnitAttri_ = AddAttribute(&str_attrmeasurementunitvalue);
  selectorAttri_ = AddAttribute(&str_attrselectorvalue);
  ConnectAttributes();
  SetDefaultFilter(str_filtercss.text);
}

// Sets the foreground of seven attributes. Those for measurement units and selectors are not
// touched here and keep what the constructor gave them.
std::unique_ptr<CustomHighlighter> CreateWindowCss() {
  auto hl = std::make_unique<CssHighlighter>();
  hl->CommentAttri()->SetForeground(clGray);
  hl->IdentifierAttri()->SetForeground(clGreen);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->NumberAttri()->SetForeground(clBlue);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->StringAttri()->SetForeground(clPurple);
  hl->SymbolAttri()->SetForeground(clNavy);
  return hl;
}

// Classifies a word outside any scan, using the same table as ScanWord(). One character that
// cannot be part of a listed word settles it without a lookup: "font size" is an Identifier
// because of the blank, while "font-size" is a Key.
CssTokenKind CssHighlighter::WordKind(std::string_view word) {
  for (char c : word) {
    if (!kWordRun[static_cast<unsigned char>(c)]) return CssTokenKind::Identifier;
  }
  return kKeywordTable.Find(word).value_or(CssTokenKind::Identifier);
}

CharSet CssHighlighter::WordCharacters() const {
  CharSet set = AlnumUnderscoreHighChars();
  // Makes a hyphenated name such as "font-size" count as one word.
  set.set('-');
  return set;
}

// In this sample "body" is an Identifier, "font-size" a Key, and "12pt" splits into the Number
// "12" and the MeasurementUnit "pt".
std::string CssHighlighter::SampleText() const {
  return "/* Syntax highlighting */\r\n"
         "body\r\n"
         "{\r\n"
         "  font-family: \"Arial\";\r\n"
         "  font-size: 12pt;\r\n"
         "}";
}

// The position in the list is the numeric kind, so the names must keep the order of CssTokenKind.
// A number outside the list gives an empty view.
std::string_view CssHighlighter::TokenKindName(int kind) const {
  static constexpr std::string_view kNames[] = {"Comment",         "Identifier", "Key",    "Null",
                                                "Number",          "Space",      "String", "Symbol",
                                                "MeasurementUnit", "Selector",   "Unknown"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

// Returns null at the end of the line, so callers must be ready for it. Unknown characters share
// the Identifier attribute.
HighlighterAttributes* CssHighlighter::TokenAttribute() const {
  switch (kind_) {
    case CssTokenKind::Comment: return commentAttri_;
    case CssTokenKind::Identifier: return identifierAttri_;
    case CssTokenKind::Key: return keyAttri_;
    case CssTokenKind::Null: return nullptr;
    case CssTokenKind::Number: return numberAttri_;
    case CssTokenKind::Space: return spaceAttri_;
    case CssTokenKind::String: return stringAttri_;
    case CssTokenKind::Symbol: return symbolAttri_;
    case CssTokenKind::MeasurementUnit: return measurementUnitAttri_;
    case CssTokenKind::Selector: return selectorAttri_;
    case CssTokenKind::Unknown: return identifierAttri_;
  }
  return nullptr;
}

void CssHighlighter::StartLine(std::string_view text, int line) {
  CustomHighlighter::StartLine(text, line);
  // Scans right away, so that the kind and position of the first token are known when this
  // returns.
  NextToken();
}

void CssHighlighter::NextToken() {
  TokenPos = Run;
  // Tested before anything else, because braces and quotes inside an open comment must not be
  // taken for tokens.
  if ((range_ & InComment) != 0) {
    // An empty line, or the end of one, inside an open comment still has to report Null; otherwise
    // a caller looping to the line end would get empty Comment tokens without end.
    if (Line[Run] == 0) {
      kind_ = CssTokenKind::Null;
    } else {
      kind_ = CssTokenKind::Comment;
      ScanCommentBody();
    }
    return;
  }
  if (SkippingToLineEnd()) {
    // Only the end state matters: pass over every token that cannot change it at once.
    while (!kStateStop[static_cast<unsigned char>(Line[Run])]) ++Run;
    // The characters passed over belong to no token. For "color: red }" this moves TokenPos from 0
    // to 11, and the '}' is the first token reported.
    TokenPos = Run;
  }
  ScanFirstCharacter();
}

void CssHighlighter::ScanFirstCharacter() {
  const char c = Line[Run];
  switch (kDispatch[static_cast<unsigned char>(c)]) {
    // Run stays on the terminating zero, so further calls keep reporting Null.
    case Handler::LineEnd: kind_ = CssTokenKind::Null; return;
    case Handler::LineFeed:
      kind_ = CssTokenKind::Space;
      ++Run;
      return;
    case Handler::CarriageReturn:
      kind_ = CssTokenKind::Space;
      // Takes CR LF as one token. Looking one character ahead stays within the line, since the
      // current character is not the terminating zero.
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      return;
    case Handler::Space:
      kind_ = CssTokenKind::Space;
      ++Run;
      while (IsWhitespace(Line[Run])) ++Run;
      return;
    case Handler::Word: ScanWord(); return;
    case Handler::Number:
      kind_ = CssTokenKind::Number;
      ++Run;
      // The unit is left for the next token: "12pt" stops at 'p', and ScanWord() then finds "pt".
      // In "1e3" the 'e' is followed by '3' and stays in the number.
      for (;;) {
        const char d = Line[Run];
        // "1..2" and the units ex and em after a number ("2em") stay outside.
        if (IsDigit(d) || d == 'E' || (d == '.' && Line[Run + 1] != '.') ||
            (d == 'e' && Line[Run + 1] != 'x' && Line[Run + 1] != 'm')) {
          ++Run;
        } else {
          return;
        }
      }
    case Handler::Quote:
      kind_ = CssTokenKind::String;
      ++Run;
      // Two more quotes right after the opening one are passed first, so '''abc' is a single
      // token. For a plain '' the test fails, and the second quote closes an empty string.
      if (Line[Run] == '\'' && Line[Run + 1] == '\'') Run += 2;
      while (Line[Run] != 0 && Line[Run] != '\'') ++Run;
      // A string without a closing quote ends with the line. Nothing in range_ records it, so the
      // next line does not start inside a string.
      if (Line[Run] == '\'') ++Run;
      return;
    case Handler::Slash:
      if (Line[Run + 1] == '*') {
        kind_ = CssTokenKind::Comment;
        range_ |= InComment;
        Run += 2;
        ScanCommentBody();
      } else {
        kind_ = CssTokenKind::Identifier;
        ++Run;
      }
      return;
    case Handler::Minus: ScanMinus(); return;
    case Handler::Hash:
      // Decided here and not in ScanHexValue(), because a '#' outside a block is a Selector while
      // a '$' there is an Identifier.
      if (InsideBlock()) {
        ScanHexValue();
      } else {
        kind_ = CssTokenKind::Selector;
        ++Run;
      }
      return;
    case Handler::Dollar: ScanHexValue(); return;
    case Handler::Percent:
      kind_ = InsideBlock() ? CssTokenKind::MeasurementUnit : CssTokenKind::Identifier;
      ++Run;
      return;
    case Handler::Paren:
      kind_ = CssTokenKind::Symbol;
      ++Run;
      return;
    case Handler::SelectorChar:
      kind_ = InsideBlock() ? CssTokenKind::Identifier : CssTokenKind::Selector;
      ++Run;
      return;
    case Handler::Colon:
      kind_ = InsideBlock() ? CssTokenKind::Symbol : CssTokenKind::Selector;
      ++Run;
      return;
    case Handler::Semicolon:
      kind_ = InsideBlock() ? CssTokenKind::Symbol : CssTokenKind::Identifier;
      ++Run;
      return;
    case Handler::OpenBrace:
      kind_ = CssTokenKind::Symbol;
      // InBlock is a flag and not a depth: a second '{' changes nothing, and the first '}' clears
      // it.
      range_ |= InBlock;
      ++Run;
      return;
    case Handler::CloseBrace:
      kind_ = CssTokenKind::Symbol;
      // Clears this bit alone; a '}' with no block open leaves range_ as it was.
      range_ &= ~InBlock;
      ++Run;
      return;
    case Handler::Unknown: ScanUnknown(); return;
  }
}

void CssHighlighter::ScanCommentBody() {
  for (char c = Line[Run]; c != 0; c = Line[Run]) {
    if (c == '*' && Line[Run + 1] == '/') {
      Run += 2;
      range_ &= ~InComment;
      return;
    }
    ++Run;
  }
}

void CssHighlighter::ScanWord() {
  const int start = Run;
  if (SkippingToLineEnd()) {
    // Which list the word is in only matters for painting.
    ++Run;
    while (kWordRun[static_cast<unsigned char>(Line[Run])]) ++Run;
    kind_ = CssTokenKind::Identifier;
    return;
  }
  while (kWordRun[static_cast<unsigned char>(Line[Run])]) ++Run;
  // Looks up the longest run of word characters, so "font-size" is found as a whole and never as
  // "font" followed by something else.
  kind_ = kKeywordTable.Find(std::string_view(Line + start, static_cast<size_t>(Run - start)))
              .value_or(CssTokenKind::Identifier);
}

// A minus after a blank starts a number ("margin: -2px", "-.5em"); anywhere else it is part of a
// name or an operator.
void CssHighlighter::ScanMinus() {
  ++Run;
  // TokenPos still points at the minus although Run has moved on. The test against 0 prevents a
  // read before the line; a minus in the first column becomes an Identifier. Only a blank counts
  // here, not a tab.
  if (TokenPos > 0 && Line[TokenPos - 1] == ' ') {
    const char n = Line[Run];
    if (IsAlnum(n)) {
      // The token is the minus alone. "-2px" after a blank gives "-" and "2", both Number, and
      // then the unit "px".
      kind_ = CssTokenKind::Number;
    } else if (n == '.' && IsAlnum(Line[Run + 1])) {
      kind_ = CssTokenKind::Number;
      // Takes the dot along with the minus. Left behind, the dot of "-.5em" would become a token
      // of its own through the SelectorChar handler and split the number's colour.
      ++Run;
    } else {
      // A minus followed by neither a letter, a digit nor such a dot, as in "a - b", is treated
      // like the blanks around it.
      kind_ = CssTokenKind::Space;
    }
  } else {
    kind_ = CssTokenKind::Identifier;
  }
}

// Reached for '$' anywhere, but for '#' only inside a block. Outside a block the '$' alone is the
// token. Inside, the run of hex digits may have any length, even none: "#12g" ends before the 'g',
// and a lone "#" is still a Number.
void CssHighlighter::ScanHexValue() {
  ++Run;
  if (!InsideBlock()) {
    kind_ = CssTokenKind::Identifier;
    return;
  }
  kind_ = CssTokenKind::Number;
  while (IsHexDigit(Line[Run])) ++Run;
}

// Gathers neighbouring bytes without a handler into one token, so "[=" is not split. As the bytes
// from 128 up are all Unknown, a multi-byte UTF-8 character also stays in one piece.
void CssHighlighter::ScanUnknown() {
  kind_ = CssTokenKind::Unknown;
  ++Run;
  for (char c = Line[Run]; c != 0 && kDispatch[static_cast<unsigned char>(c)] == Handler::Unknown; c = Line[Run]) ++Run;
}

int CssHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
