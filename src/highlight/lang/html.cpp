/*
 * Splits one line of an HTML document into tokens, one per NextToken call, and opens and closes
 * fold blocks on the way. NextToken picks a rule by state_, and the rules set the state for the
 * token after: `<` leads to a tag name, then attributes, `=` to a value, `>` back to text.
 * Comments, CDATA sections, server-side blocks and DOCTYPE keep their state until their end
 * marker, so they can run over several lines. The void flag and state_ are part of the line state,
 * so RestoreLineState has to come before StartLine, which already scans the first token.
 */
#include "highlight/lang/html.h"

#include <strings.h>
#include <array>
#include <optional>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/keyword_table.h"

namespace ostrel {

namespace {

// Generated from the element and entity lists; keep the order.
constexpr std::string_view kElementNames[] = {
    "A",         "ABBR",     "ACRONYM",  "ADDRESS",  "APPLET",   "AREA",    "ARTICLE",  "ASIDE",      "AUDIO",
    "B",         "BASE",     "BASEFONT", "BDI",      "BDO",      "BGSOUND", "BIG",      "BLINK",      "BLOCKQUOTE",
    "BODY",      "BR",       "BUTTON",   "CANVAS",   "CAPTION",  "CENTER",  "CITE",     "CODE",       "COL",
    "COLGROUP",  "COMMAND",  "COMMENT",  "DATALIST", "DD",       "DEL",     "DETAILS",  "DFN",        "DIALOG",
    "DIR",       "DIV",      "DL",       "DT",       "EM",       "EMBED",   "FIELDSET", "FIGCAPTION", "FIGURE",
    "FONT",      "FOOTER",   "FORM",     "FRAME",    "FRAMESET", "H1",      "H2",       "H3",         "H4",
    "H5",        "H6",       "HEAD",     "HEADER",   "HGROUP",   "HR",      "HTML",     "I",          "IFRAME",
    "ILAYER",    "IMG",      "INPUT",    "INS",      "ISINDEX",  "KBD",     "KEYGEN",   "LABEL",      "LAYER",
    "LEGEND",    "LI",       "LINK",     "LISTING",  "MAIN",     "MAP",     "MARK",     "MARQUEE",    "MENU",
    "MENUITEM",  "META",     "METER",    "MULTICOL", "NAV",      "NEXTID",  "NOBR",     "NOEMBED",    "NOFRAMES",
    "NOLAYER",   "NOSCRIPT", "OBJECT",   "OL",       "OPTGROUP", "OPTION",  "OUTPUT",   "P",          "PARAM",
    "PLAINTEXT", "PRE",      "PROGRESS", "Q",        "RP",       "RT",      "RUBY",     "S",          "SAMP",
    "SCRIPT",    "SECTION",  "SELECT",   "SERVER",   "SMALL",    "SOURCE",  "SPACER",   "SPAN",       "STRIKE",
    "STRONG",    "STYLE",    "SUB",      "SUMMARY",  "SUP",      "TABLE",   "TBODY",    "TD",         "TEXTAREA",
    "TFOOT",     "TH",       "THEAD",    "TIME",     "TITLE",    "TR",      "TRACK",    "TT",         "U",
    "UL",        "VAR",      "VIDEO",    "WBR",      "XMP"};
// EntityBuckets reads the character at index 1 of each entry, and EntityRule takes the length of
// the entry as the length of the token, so an entry has to be spelled exactly as long as the text
// it stands for.
constexpr std::string_view kEntities[] = {
    "&amp;",    "&lt;",     "&gt;",     "&quot;",   "&trade;",  "&nbsp;",   "&copy;",   "&reg;",    "&Agrave;",
    "&Aacute;", "&Acirc;",  "&Atilde;", "&Auml;",   "&Aring;",  "&AElig;",  "&Ccedil;", "&Egrave;", "&Eacute;",
    "&Ecirc;",  "&Euml;",   "&Igrave;", "&Iacute;", "&Icirc;",  "&Iuml;",   "&ETH;",    "&Ntilde;", "&Ograve;",
    "&Oacute;", "&Ocirc;",  "&Otilde;", "&Ouml;",   "&Oslash;", "&Ugrave;", "&Uacute;", "&Ucirc;",  "&Uuml;",
    "&Yacute;", "&THORN;",  "&szlig;",  "&agrave;", "&aacute;", "&acirc;",  "&atilde;", "&auml;",   "&aring;",
    "&aelig;",  "&ccedil;", "&egrave;", "&eacute;", "&ecirc;",  "&euml;",   "&igrave;", "&iacute;", "&icirc;",
    "&iuml;",   "&eth;",    "&ntilde;", "&ograve;", "&oacute;", "&ocirc;",  "&otilde;", "&ouml;",   "&oslash;",
    "&ugrave;", "&uacute;", "&ucirc;",  "&uuml;",   "&yacute;", "&thorn;",  "&yuml;",   "&iexcl;",  "&cent;",
    "&pound;",  "&curren;", "&yen;",    "&brvbar;", "&sect;",   "&uml;",    "&ordf;",   "&laquo;",  "&shy;",
    "&macr;",   "&deg;",    "&plusmn;", "&sup2;",   "&sup3;",   "&acute;",  "&micro;",  "&middot;", "&cedil;",
    "&sup1;",   "&ordm;",   "&raquo;",  "&frac14;", "&frac12;", "&frac34;", "&iquest;", "&times;",  "&divide",
    "&euro;",   "&permil;", "&bdquo;",  "&rdquo;",  "&lsquo;",  "&rsquo;",  "&ndash;",  "&mdash;",  "&bull;",
    "&#9;",     "&#127;",   "&#128;",   "&#129;",   "&#130;",   "&#131;",   "&#132;",   "&ldots;",  "&#134;",
    "&#135;",   "&#136;",   "&#137;",   "&#138;",   "&#139;",   "&#140;",   "&#141;",   "&#142;",   "&#143;",
    "&#144;",   "&#152;",   "&#153;",   "&#154;",   "&#155;",   "&#156;",   "&#157;",   "&#158;",   "&#159;",
    "&#161;",   "&#162;",   "&#163;",   "&#164;",   "&#165;",   "&#166;",   "&#167;",   "&#168;",   "&#170;",
    "&#175;",   "&#176;",   "&#177;",   "&#178;",   "&#180;",   "&#181;",   "&#183;",   "&#184;",   "&#185;",
    "&#186;",   "&#188;",   "&#189;",   "&#190;",   "&#191;",   "&#215;"};

// Elements without content: they take no closing tag, so in HTML they open no block.
constexpr std::string_view kVoidElements[] = {"AREA",  "BASE",   "BASEFONT", "BGSOUND",   "BR",      "COL",    "EMBED",
                                              "FRAME", "HR",     "IMG",      "INPUT",     "ISINDEX", "KEYGEN", "LINK",
                                              "META",  "NEXTID", "PARAM",    "PLAINTEXT", "SPACER",  "WBR"};
// Void too, but their closing forms are keywords (and set the flag as well).
constexpr std::string_view kVoidWithClosingForm[] = {"SOURCE", "TRACK"};

// Table indexes go through this, since a plain char may be signed and a byte above 127 would then
// give a negative index.
constexpr unsigned char U(char c) { return static_cast<unsigned char>(c); }
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLineBreakOrEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
// Where a run of text may stop: control characters, a tag and an entity.
constexpr std::array<bool, 256> kTextStop = [] {
  // Bytes from 128 up stay false, so UTF-8 text runs on inside one token. The zero at the end of
  // the line is among the control characters and ends the scan.
  std::array<bool, 256> t{};
  for (int c = 0; c < 32; ++c) t[c] = true;
  t['<'] = true;
  t['&'] = true;
  return t;
}();
constexpr char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// What the name of an element tells, looked up without regard to letter case.
struct TagInfo {
  bool isVoid = false;         // the element takes no closing tag
  // False for plain void elements, so `</br>` becomes an UndefKey while `</div>` is a Key.
  bool closes = false;         // "/NAME" is a keyword too
  bool closingIsVoid = false;  // and sets the flag as well
};

// Compares with letter case, so the void lists must be in capitals like kElementNames.
constexpr bool Contains(const auto& list, std::string_view name) {
  for (std::string_view n : list) {
    if (n == name) return true;
  }
  return false;
}

// Joins the three lists at compile time. BR gets {true, false, false}, DIV {false, true, false}
// and SOURCE {true, true, true}. A void element that is missing from kElementNames would have no
// effect, as only the names there are looked up.
constexpr auto kKeywordList = [] {
  std::array<Keyword<TagInfo>, std::size(kElementNames) + 1> t{};
  size_t n = 0;
  for (std::string_view name : kElementNames) {
    const bool plainVoid = Contains(kVoidElements, name);
    const bool otherVoid = Contains(kVoidWithClosingForm, name);
    t[n++] = {name, {plainVoid || otherVoid, !plainVoid, otherVoid}};
  }
  // The extra slot after the elements. Its default TagInfo makes `!DOCTYPE` neither void nor
  // closable.
  t[n] = {"!DOCTYPE", {}};
  return t;
}();
constexpr auto kKeywordTable = MakeKeywordTable<AsciiCaseFold>(kKeywordList);

// Hash and length of the tag name at `p`: letters, `!` and a leading `/`, then digits. Letters
// count their place in the alphabet in either case, `!` 123, `/` 122 and digits their value; a
// name whose hash exceeds 255 is no element name at all (an Identifier, not an unknown tag).
std::pair<int, int> HashName(const char* p) {
  int hash = 0;
  int len = 0;
  if (p[0] == '/') {
    hash += 122;
    ++len;
  }
  // Letters come first and digits after them, so `h1` has length 2 and sum 9, and `h1a` stops
  // before the `a`. Among the listed names `/OPTGROUP` comes to 122 + 128 = 250, within the limit
  // of 255; a longer name added to the table must stay within it too, or TagNameRule never looks
  // it up.
  for (; IsLetter(p[len]) || p[len] == '!'; ++len) hash += p[len] == '!' ? 123 : (p[len] | 0x20) - 'a' + 1;
  while (IsDigit(p[len])) hash += p[len++] - '0';
  return {hash, len};
}

// Entities bucketed by the lower-case character after their `&`, each bucket in table order, so
// the first match in the bucket is the first match in the table.
const std::array<std::vector<int>, 256>& EntityBuckets() {
  // Built on first use and kept from then on. Buckets hold indexes in rising order because the
  // loop goes through the table from front to back.
  static const auto buckets = [] {
    std::array<std::vector<int>, 256> b;
    for (int i = 0; i < static_cast<int>(std::size(kEntities)); ++i) {
      b[U(ToLowerAscii(kEntities[i][1]))].push_back(i);
    }
    return b;
  }();
  return buckets;
}

// The index of the first table entry the text at `p` (at a `&`) continues with, or -1.
int FindEntity(const char* p) {
  // The bucket key is folded to lower case, so `&Eacute;` and `&eacute;` share the bucket of `e`.
  // A line that ends right after the `&` gives key 0, whose bucket is empty.
  for (int i : EntityBuckets()[U(ToLowerAscii(p[1]))]) {
    const std::string_view e = kEntities[i];
    size_t k = 1;
    for (; k < e.size(); ++k) {
      const char c = p[k];
      if (c == 0) break;
      // Letters match in either case, so `&eacute;` already finds the earlier `&Eacute;`. That
      // does no harm to the token, since the caller uses only the length of the entry.
      if (c != e[k] && !(IsLetter(c) && ToLowerAscii(c) == ToLowerAscii(e[k]))) break;
    }
    if (k == e.size()) return i;
  }
  return -1;
}

}  // namespace

// The foregrounds and backgrounds set here are defaults; CreateWindowHtml replaces many of them
// for the main window.
HtmlHighlighter::HtmlHighlighter() {
  InitFoldHighlighter();
  aspAttri_ = AddAttribute(&str_attrasp, str_attrasp.text);
  aspAttri_->SetForeground(clBlack);
  aspAttri_->SetBackground(clYellow);
  cdataAttri_ = AddAttribute(&str_attrcdata, str_attrcdata.text);
  cdataAttri_->SetForeground(clGreen);
  docTypeAttri_ = AddAttribute(&str_attrdoctype, str_attrdoctype.text);
  docTypeAttri_->SetForeground(clBlack);
  docTypeAttri_->SetBackground(clYellow);
  docTypeAttri_->SetStyle({fsBold});
  commentAttri_ = AddAttribute(&str_attrcomment, str_attrcomment.text, RoleComment);
  identifierAttri_ = AddAttribute(&str_attridentifier, str_attridentifier.text, RoleIdentifier);
  identifierAttri_->SetStyle({fsBold});
  keyAttri_ = AddAttribute(&str_attrreservedword, str_attrreservedword.text, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  keyAttri_->SetForeground(0xFF0080);
  spaceAttri_ = AddAttribute(&str_attrspace, str_attrspace.text, RoleWhitespace);
  symbolAttri_ = AddAttribute(&str_attrsymbol, str_attrsymbol.text);
  symbolAttri_->SetStyle({fsBold});
  textAttri_ = AddAttribute(&str_attrtext, str_attrtext.text);
  undefKeyAttri_ = AddAttribute(&str_attrunknownword, str_attrunknownword.text);
  undefKeyAttri_->SetStyle({fsBold});
  undefKeyAttri_->SetForeground(clRed);
  valueAttri_ = AddAttribute(&str_attrvalue, str_attrvalue.text);
  valueAttri_->SetForeground(0xFF8000);
  andAttri_ = AddAttribute(&str_attrescapeampersand, str_attrescapeampersand.text);
  andAttri_->SetStyle({fsBold});
  andAttri_->SetForeground(clLime);
  ConnectAttributes();
  SetDefaultFilter(str_filterhtml.text);
  state_ = HtmlRangeState::Text;
}

void HtmlHighlighter::SetMode(HtmlHighlighterMode value) {
  // Setting the mode it already has returns early and costs no rescan.
  if (value == mode_) return;
  mode_ = value;
  SetRescanOnChange();
  NotifyHighlightChanged();
}

// Only ASCII digits and letters count; adding 32 to a capital gives its small letter.
CharSet HtmlHighlighter::WordCharacters() const {
  CharSet set;
  for (int c = '0'; c <= '9'; ++c) set.set(static_cast<size_t>(c));
  for (int c = 'A'; c <= 'Z'; ++c) set.set(static_cast<size_t>(c)).set(static_cast<size_t>(c + 32));
  return set;
}

bool HtmlHighlighter::IsDefaultFilterStored() const { return DefaultFilter() != str_filterhtml.text; }

// `kind` is used as an index, so the names must keep the order of HtmlTokenKind; 4 gives
// "Identifier". A value outside the range gives an empty name.
std::string_view HtmlHighlighter::TokenKindName(int kind) const {
  static constexpr std::string_view kNames[] = {"Entity", "Asp",      "CData", "Comment", "Identifier",
                                                "Key",    "Null",     "Space", "String",  "Symbol",
                                                "Text",   "UndefKey", "Value", "DocType"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

HighlighterAttributes* HtmlHighlighter::TokenAttribute() const {
  switch (kind_) {
    case HtmlTokenKind::Entity: return andAttri_;
    case HtmlTokenKind::Asp: return aspAttri_;
    case HtmlTokenKind::CData: return cdataAttri_;
    case HtmlTokenKind::Comment: return commentAttri_;
    case HtmlTokenKind::Identifier: return identifierAttri_;
    case HtmlTokenKind::Key: return keyAttri_;
    case HtmlTokenKind::Null: return nullptr;
    case HtmlTokenKind::Space: return spaceAttri_;
    // A quoted string away from an attribute value looks the same as a value; only the token kind
    // tells them apart.
    case HtmlTokenKind::String: return valueAttri_;
    case HtmlTokenKind::Symbol: return symbolAttri_;
    case HtmlTokenKind::Text: return textAttri_;
    case HtmlTokenKind::UndefKey: return undefKeyAttri_;
    case HtmlTokenKind::Value: return valueAttri_;
    case HtmlTokenKind::DocType: return docTypeAttri_;
  }
  return nullptr;
}

// The base class goes first, because CurrentRange() is read right after it. The low byte holds the
// scanner state and bit 0x100 the void flag: 0x105 means TagAttributes inside a void tag.
void HtmlHighlighter::RestoreLineState(LineState state) {
  CustomXmlHighlighter::RestoreLineState(state);
  const std::intptr_t s = CurrentRange()->LanguageState;
  switch (s & 0xFF) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9: state_ = static_cast<HtmlRangeState>(s & 0xFF); break;
    // Takes in Text (6) itself as well as 7, which is no state, so a number without a meaning
    // never reaches state_.
    default: state_ = HtmlRangeState::Text; break;
  }
  void_ = (s & kVoidFlag) != 0;
}

void HtmlHighlighter::ResetLineState() {
  CustomXmlHighlighter::ResetLineState();
  state_ = HtmlRangeState::Text;
  void_ = false;
}

void HtmlHighlighter::StartLine(std::string_view text, int line) {
  CustomXmlHighlighter::StartLine(text, line);
  // A pass may leave a line between finding an entity and taking it; the entity belongs to that
  // line only.
  pendingEntity_ = -1;
  NextToken();
}

void HtmlHighlighter::NextToken() {
  // The token is the text from TokenPos up to where the rule leaves Run.
  TokenPos = Run;
  switch (state_) {
    case HtmlRangeState::Asp: BlockEndRule(HtmlTokenKind::Asp, '%', 1, kAspBlock); break;
    case HtmlRangeState::CData: BlockEndRule(HtmlTokenKind::CData, ']', 2, kCDataBlock); break;
    case HtmlRangeState::Comment: BlockEndRule(HtmlTokenKind::Comment, '-', 2, kCommentBlock); break;
    case HtmlRangeState::Text: TextRule(); break;
    case HtmlRangeState::DocType: DocTypeRule(); break;
    // Entity, TagName, TagAttributes and AttributeValue share Dispatch, which goes by the next
    // character.
    default: Dispatch(); break;
  }
}

// Outside a tag, the text, block and DOCTYPE rules send only line ends, control characters and `<`
// here, so the cases for quotes, `=` and `>` serve the inside of tags.
void HtmlHighlighter::Dispatch() {
  const unsigned char c = U(Line[Run]);
  switch (c) {
    // Run stays where it is, so further calls keep giving Null.
    case 0: kind_ = HtmlTokenKind::Null; return;
    case '\n':
      kind_ = HtmlTokenKind::Space;
      ++Run;
      return;
    case '\r':
      kind_ = HtmlTokenKind::Space;
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      return;
    case '"': StringRule(); return;
    case '&': EntityRule(); return;
    case '<': TagOpener(); return;
    case '=':
      kind_ = HtmlTokenKind::Symbol;
      ++Run;
      state_ = HtmlRangeState::AttributeValue;
      return;
    case '>': TagCloser(); return;
    default: break;
  }
  if (c <= 32) {
    kind_ = HtmlTokenKind::Space;
    ++Run;
    // Tab, line feed and carriage return end the run, so each of them starts a token of its own. A
    // tab followed by two spaces is one token, two spaces followed by a tab are two.
    for (unsigned char d = U(Line[Run]); d >= 1 && d <= 32 && d != 9 && d != 10 && d != 13; d = U(Line[Run])) ++Run;
    return;
  }
  WordRule();
}

void HtmlHighlighter::TagOpener() {
  // The flag belongs to one tag; without this, a `<br` that was never closed would keep the next
  // element from folding.
  void_ = false;
  const char* p = Line + Run;
  // The tests run from left to right and stop at the first mismatch, so a line that ends after `<`
  // or `<!` is not read past its closing zero.
  if (p[1] == '!' && p[2] == '-' && p[3] == '-') {
    kind_ = HtmlTokenKind::Comment;
    Run += 4;
    state_ = HtmlRangeState::Comment;
    OpenXmlBlock(kCommentBlock);
  } else if (p[1] == '!' && std::strncmp(p + 2, "[CDATA[", 7) == 0) {
    kind_ = HtmlTokenKind::CData;
    // Only `<!` is taken here. The `[CDATA[` that follows becomes part of the next token, through
    // BlockEndRule; DOCTYPE below works the same way.
    Run += 2;
    state_ = HtmlRangeState::CData;
    OpenXmlBlock(kCDataBlock);
  } else if (p[1] == '%') {
    kind_ = HtmlTokenKind::Asp;
    Run += 2;
    state_ = HtmlRangeState::Asp;
    OpenXmlBlock(kAspBlock);
  } else if (p[1] == '!' && strncasecmp(p + 2, "DOCTYPE", 7) == 0) {
    kind_ = HtmlTokenKind::DocType;
    Run += 2;
    // No fold block is opened for a DOCTYPE, which is why DocTypeRule closes none.
    state_ = HtmlRangeState::DocType;
  } else {
    kind_ = HtmlTokenKind::Symbol;
    ++Run;
    state_ = HtmlRangeState::TagName;
  }
}

void HtmlHighlighter::TagCloser() {
  kind_ = HtmlTokenKind::Symbol;
  ++Run;  // first, so that a fold node of the tag closer spans it
  state_ = HtmlRangeState::Text;
  // Run is already past the `>`, so Run - 2 is the character before it, and Run > 1 keeps that
  // index inside the line. `<div/>` closes the block TagNameRule opened for `div`. `<br/>` in HTML
  // mode opened none, so it must not close the one around it; in XHTML mode it did, and closes it
  // here.
  if ((mode_ == shmXHtml || !void_) && Run > 1 && Line[Run - 2] == '/') {
    if (ElementsFold()) CloseXmlElementBlock({});
  } else {
    void_ = false;
  }
}

void HtmlHighlighter::EntityRule() {
  // TextRule has found the entity and stored its index; this takes the text, for instance 4
  // characters for `&lt;`, and clears the index so that it serves once.
  if (pendingEntity_ >= 0) {
    kind_ = HtmlTokenKind::Entity;
    Run += static_cast<int>(kEntities[pendingEntity_].size());
    pendingEntity_ = -1;
  } else {
    // A `&` inside a tag: an empty token, and the text rule takes the `&` next.
    kind_ = HtmlTokenKind::Text;
  }
  // For a `&` inside a tag this also leaves the tag: what follows is scanned as text.
  state_ = HtmlRangeState::Text;
}

// Takes a double-quoted string up to its closing quote or the end of the line. The state does not
// remember an open quote, so the next line goes on with attributes.
void HtmlHighlighter::StringRule() {
  if (state_ == HtmlRangeState::AttributeValue) {
    kind_ = HtmlTokenKind::Value;
    state_ = HtmlRangeState::TagAttributes;
  } else {
    kind_ = HtmlTokenKind::String;
  }
  ++Run;
  while (Line[Run] != 0 && Line[Run] != '"') ++Run;
  if (Line[Run] == '"') ++Run;
}

void HtmlHighlighter::WordRule() {
  switch (state_) {
    case HtmlRangeState::TagName: TagNameRule(); return;
    case HtmlRangeState::AttributeValue:
      kind_ = HtmlTokenKind::Value;
      ++Run;
      // An unquoted value ends only at white space or `>`, so `a?b=1` is one token. The attribute
      // names below also stop at `=` and `"`, which have tokens of their own.
      for (unsigned char c = U(Line[Run]); c >= 33 && c != '>'; c = U(Line[Run])) ++Run;
      state_ = HtmlRangeState::TagAttributes;
      return;
    default:
      kind_ = HtmlTokenKind::Identifier;
      ++Run;
      for (unsigned char c = U(Line[Run]); c >= 33 && c != '"' && c != '=' && c != '>'; c = U(Line[Run])) ++Run;
      return;
  }
}

// Classes the name after `<` and opens or closes its fold block. A character that can't start a
// name, as in `<->`, gives an empty UndefKey token.
void HtmlHighlighter::TagNameRule() {
  // Set before anything else, so that after an empty name the next call goes to the attribute rule
  // and moves on.
  state_ = HtmlRangeState::TagAttributes;
  const char* p = Line + Run;
  const auto [hash, len] = HashName(p);
  Run += len;
  if (hash > 255) {
    kind_ = HtmlTokenKind::Identifier;
  } else {
    const bool closing = p[0] == '/';
    const std::optional<TagInfo> tag =
        kKeywordTable.Find(std::string_view(p + closing, static_cast<size_t>(len - closing)));
    if (tag && (!closing || tag->closes)) {
      kind_ = HtmlTokenKind::Key;
      // `</source>` sets the flag too, so in HTML mode it closes no block, just as `<source>`
      // opened none.
      if (closing ? tag->closingIsVoid : tag->isVoid) void_ = true;
    } else {
      kind_ = HtmlTokenKind::UndefKey;
    }
  }
  // Folding does not depend on the name being known: an UndefKey or Identifier opens and closes
  // blocks as well. In HTML mode void elements are left out.
  if ((mode_ == shmXHtml || !void_) && ElementsFold()) {
    const std::string_view name(p, static_cast<size_t>(len));
    if (!name.empty() && name[0] == '/') {
      CloseXmlElementBlock(name.substr(1));
    } else if (name.empty() || name[0] != '!') {
      OpenXmlElementBlock(kElementBlock, name);
    }
  }
}

// Takes text up to a tag, an entity or a control character. A space is ordinary text here, while a
// tab goes to Dispatch.
void HtmlHighlighter::TextRule() {
  const unsigned char first = U(Line[Run]);
  if (first < 32 || first == '<') {
    Dispatch();
    return;
  }
  kind_ = HtmlTokenKind::Text;
  for (;;) {
    while (!kTextStop[U(Line[Run])]) ++Run;
    if (Line[Run] != '&') return;
    const int entity = FindEntity(Line + Run);
    if (entity >= 0) {
      // The text before the entity ends here, and the next call takes the entity by way of
      // Dispatch. `a&lt;b` gives `a`, `&lt;` and `b`; when the entity comes first, the text token
      // before it is empty.
      pendingEntity_ = entity;
      state_ = HtmlRangeState::Entity;
      return;
    }
    // A `&` that starts no known entity stays in the text, as in `a & b`.
    ++Run;
  }
}

// Shared by the blocks that end in a marker and `>`: `count` times `before`, so one `%` or two of
// `-` or `]`. Without a marker the token takes the rest of the line and the state stays, so the
// next line continues the block.
void HtmlHighlighter::BlockEndRule(HtmlTokenKind kind, char before, int count, FoldBlockType block) {
  if (IsLineBreakOrEnd(Line[Run])) {
    Dispatch();
    return;
  }
  kind_ = kind;
  for (char c = Line[Run]; c != 0; c = Line[Run]) {
    ++Run;
    // Run - 1 is the `>`; the marker must stand before it on this line.
    if (c == '>' && Run - 1 >= count && Line[Run - 2] == before && (count == 1 || Line[Run - 3] == before)) {
      state_ = HtmlRangeState::Text;
      // Closes a block only when the innermost one is of this kind, so that an element around it
      // stays open.
      if (TopFoldBlockType(0) == block) CloseXmlElementBlock({});
      return;
    }
  }
}

void HtmlHighlighter::DocTypeRule() {
  if (IsLineBreakOrEnd(Line[Run])) {
    Dispatch();
    return;
  }
  kind_ = HtmlTokenKind::DocType;
  for (char c = Line[Run]; c != 0; c = Line[Run]) {
    ++Run;
    // The first `>` ends the declaration, on this line or a later one, as the state is kept until
    // then.
    if (c == '>') {
      state_ = HtmlRangeState::Text;
      return;
    }
  }
}

// Sets colours only. CDATA and DOCTYPE keep those of the constructor, while server-side blocks
// lose their yellow background.
std::unique_ptr<CustomHighlighter> CreateWindowHtml() {
  auto hl = std::make_unique<HtmlHighlighter>();
  hl->AndAttri()->SetForeground(clTeal);
  hl->ASPAttri()->SetBackground(clNone);
  hl->CommentAttri()->SetForeground(clGray);
  hl->IdentifierAttri()->SetForeground(clGreen);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->SymbolAttri()->SetForeground(clNavy);
  hl->TextAttri()->SetForeground(clBlack);
  hl->UndefKeyAttri()->SetForeground(clMaroon);
  hl->ValueAttri()->SetForeground(clPurple);
  return hl;
}

int HtmlHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
