#include "highlight/lang/pas.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "highlight/attribute_overlay.h"

namespace ostrel {

namespace {

using namespace pasflag;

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

// Letters by their place in the alphabet (either case), '_' 27, digits 28..37, all else 0.
constexpr std::array<std::uint8_t, 256> kHash = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<std::uint8_t>(c - 'A' + 1);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<std::uint8_t>(c - 'a' + 1);
  t['_'] = 27;
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<std::uint8_t>(28 + c - '0');
  return t;
}();

constexpr std::array<bool, 256> kIdentChar = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  return t;
}();

constexpr bool IsIdent(char c) { return kIdentChar[static_cast<unsigned char>(c)]; }
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
constexpr bool IsSpace(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32 && u != 10 && u != 13;
}
constexpr bool IsBlank1To32(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}
constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// True when `text` at `pos` begins with `word` (lower case), in any letter case. Stops at a NUL.
bool StartsWithNoCase(const char* text, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (text[i] == 0 || Lower(text[i]) != word[i]) return false;
  }
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view lowerWord) {
  if (a.size() != lowerWord.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != lowerWord[i]) return false;
  }
  return true;
}

constexpr std::uint32_t Bits(std::initializer_list<int> types) {
  std::uint32_t b = 0;
  for (int t : types) b |= 1u << t;
  return b;
}
constexpr std::uint32_t kStatementBlocks = Bits({23, 24, 25, 26, 27});
constexpr std::uint32_t kCodeBlocks = Bits({0, 1, 13, 14, 15, 17, 23, 24, 25, 26, 27, 28});
constexpr std::uint32_t kDeclarationPlaces = Bits({3, 5, 6, 9, 10, 11, 30});
constexpr std::uint32_t kRoutineDirectivePlaces = Bits({3, 5, 6, 7, 8, 9, 10, 12, 30});
constexpr std::uint32_t kClassLike = Bits({7, 8, 12});
constexpr bool In(std::uint32_t set, int type) { return type >= 0 && type < 32 && (set & (1u << type)) != 0; }

}  // namespace

enum class PasHighlighter::KeywordId : std::uint8_t {
  Plain,
  RoutineDirective,
  Read,
  Index,
  PropertyOnly,
  Implements,
  D4,
  Extended,
  String,
  LongString,
  Enumerator,
  Default,
  MessageFinal,
  Static,
  Sealed,
  Abstract,
  Helper,
  Constref,
  PackageItem,
  Hint,
  Strict,
  If,
  Then,
  Do,
  For,
  While,
  With,
  Repeat,
  Until,
  Case,
  Of,
  Else,
  Otherwise,
  Try,
  ExceptFinally,
  Begin,
  End,
  Asm,
  VarConst,
  Label,
  Type,
  Resourcestring,
  Routine,
  Operator,
  Forward,
  Property,
  Class,
  Object,
  Interface,
  ClassLike,
  UnitPart,
  Unit,
  Program,
  Package,
  Uses,
  Record,
  Packed,
  Visibility
};

namespace {

struct KeywordEntry {
  std::string_view word;
  int id;
};

// The keyword table: candidates by the sum of their characters' hash values.
template <typename Id>
class KeywordTable {
 public:
  explicit KeywordTable(std::initializer_list<std::pair<std::string_view, Id>> words) {
    for (const auto& [w, id] : words) {
      int sum = 0;
      for (char c : w) sum += kHash[static_cast<unsigned char>(c)];
      buckets_[static_cast<size_t>(sum)].push_back({w, static_cast<int>(id)});
    }
  }
  // The id of the keyword spelled (in any case) by text[0..len), or -1.
  [[nodiscard]] int Find(int hash, const char* text, int len) const {
    if (hash < 0 || hash >= 192) return -1;
    for (const KeywordEntry& e : buckets_[static_cast<size_t>(hash)]) {
      if (static_cast<int>(e.word.size()) != len) continue;
      bool same = true;
      for (int i = 0; i < len && same; ++i) {
        same = kHash[static_cast<unsigned char>(text[i])] ==
               kHash[static_cast<unsigned char>(e.word[static_cast<size_t>(i)])];
      }
      if (same) return e.id;
    }
    return -1;
  }

 private:
  std::array<std::vector<KeywordEntry>, 192> buckets_;
};

}  // namespace

namespace {

template <typename KwId>
const KeywordTable<KwId>& Keywords() {
  static const KeywordTable<KwId> table({
      {"Absolute", KwId::Plain},
      {"Alias", KwId::Plain},
      {"And", KwId::Plain},
      {"Array", KwId::Plain},
      {"As", KwId::Plain},
      {"Assembler", KwId::Plain},
      {"Automated", KwId::Plain},
      {"Bitpacked", KwId::Plain},
      {"compilerproc", KwId::Plain},
      {"Dispid", KwId::Plain},
      {"Div", KwId::Plain},
      {"Downto", KwId::Plain},
      {"Dynamic", KwId::Plain},
      {"Export", KwId::Plain},
      {"Exports", KwId::Plain},
      {"Far", KwId::Plain},
      {"File", KwId::Plain},
      {"Generic", KwId::Plain},
      {"Goto", KwId::Plain},
      {"In", KwId::Plain},
      {"Inherited", KwId::Plain},
      {"Inline", KwId::Plain},
      {"Is", KwId::Plain},
      {"Mod", KwId::Plain},
      {"Near", KwId::Plain},
      {"Nil", KwId::Plain},
      {"NoStackFrame", KwId::Plain},
      {"Not", KwId::Plain},
      {"On", KwId::Plain},
      {"Or", KwId::Plain},
      {"Out", KwId::Plain},
      {"Override", KwId::Plain},
      {"Raise", KwId::Plain},
      {"Set", KwId::Plain},
      {"Shl", KwId::Plain},
      {"Shr", KwId::Plain},
      {"specialize", KwId::Plain},
      {"Stringresource", KwId::Plain},
      {"Threadvar", KwId::Plain},
      {"To", KwId::Plain},
      {"VarArgs", KwId::Plain},
      {"Virtual", KwId::Plain},
      {"Xor", KwId::Plain},
      {"Cdecl", KwId::RoutineDirective},
      {"Pascal", KwId::RoutineDirective},
      {"Safecall", KwId::RoutineDirective},
      {"Stdcall", KwId::RoutineDirective},
      {"Register", KwId::RoutineDirective},
      {"Mwpascal", KwId::RoutineDirective},
      {"NoReturn", KwId::RoutineDirective},
      {"Read", KwId::Read},
      {"Write", KwId::Read},
      {"Index", KwId::Index},
      {"Stored", KwId::PropertyOnly},
      {"Readonly", KwId::PropertyOnly},
      {"Writeonly", KwId::PropertyOnly},
      {"Nodefault", KwId::PropertyOnly},
      {"Implements", KwId::Implements},
      {"overload", KwId::D4},
      {"Reintroduce", KwId::D4},
      {"Break", KwId::Extended},
      {"Continue", KwId::Extended},
      {"Exit", KwId::Extended},
      {"String", KwId::String},
      {"Ansistring", KwId::LongString},
      {"Widestring", KwId::LongString},
      {"Shortstring", KwId::LongString},
      {"UnicodeString", KwId::LongString},
      {"UTF8String", KwId::LongString},
      {"RawByteString", KwId::LongString},
      {"Enumerator", KwId::Enumerator},
      {"Default", KwId::Default},
      {"Message", KwId::MessageFinal},
      {"Final", KwId::MessageFinal},
      {"Static", KwId::Static},
      {"Sealed", KwId::Sealed},
      {"Abstract", KwId::Abstract},
      {"helper", KwId::Helper},
      {"constref", KwId::Constref},
      {"Contains", KwId::PackageItem},
      {"Requires", KwId::PackageItem},
      {"Deprecated", KwId::Hint},
      {"Platform", KwId::Hint},
      {"Experimental", KwId::Hint},
      {"Unimplemented", KwId::Hint},
      {"strict", KwId::Strict},
      {"If", KwId::If},
      {"Then", KwId::Then},
      {"Do", KwId::Do},
      {"For", KwId::For},
      {"While", KwId::While},
      {"With", KwId::With},
      {"Repeat", KwId::Repeat},
      {"Until", KwId::Until},
      {"Case", KwId::Case},
      {"Of", KwId::Of},
      {"Else", KwId::Else},
      {"Otherwise", KwId::Otherwise},
      {"Try", KwId::Try},
      {"Except", KwId::ExceptFinally},
      {"Finally", KwId::ExceptFinally},
      {"Begin", KwId::Begin},
      {"End", KwId::End},
      {"Asm", KwId::Asm},
      {"Var", KwId::VarConst},
      {"Const", KwId::VarConst},
      {"Label", KwId::Label},
      {"Type", KwId::Type},
      {"Resourcestring", KwId::Resourcestring},
      {"Procedure", KwId::Routine},
      {"Function", KwId::Routine},
      {"Constructor", KwId::Routine},
      {"Destructor", KwId::Routine},
      {"Operator", KwId::Operator},
      {"Forward", KwId::Forward},
      {"External", KwId::Forward},
      {"WeakExternal", KwId::Forward},
      {"Property", KwId::Property},
      {"Class", KwId::Class},
      {"Object", KwId::Object},
      {"Interface", KwId::Interface},
      {"Dispinterface", KwId::ClassLike},
      {"ObjcClass", KwId::ClassLike},
      {"ObjcProtocol", KwId::ClassLike},
      {"ObjcCategory", KwId::ClassLike},
      {"CppClass", KwId::ClassLike},
      {"Implementation", KwId::UnitPart},
      {"Initialization", KwId::UnitPart},
      {"Finalization", KwId::UnitPart},
      {"Unit", KwId::Unit},
      {"Program", KwId::Program},
      {"Library", KwId::Program},
      {"Package", KwId::Package},
      {"Uses", KwId::Uses},
      {"Record", KwId::Record},
      {"Packed", KwId::Packed},
      {"Private", KwId::Visibility},
      {"Protected", KwId::Visibility},
      {"Public", KwId::Visibility},
      {"Published", KwId::Visibility},
  });
  return table;
}

// Set by the first constructor, so the scanner does not ask for the table at every word.
const KeywordTable<PasHighlighter::KeywordId>* gKeywords = nullptr;

// The words WordIsKeyword knows, with the modes they count in: 3 everywhere, 1 in Delphi and the
// FPC modes, 2 only in the FPC modes.
const std::vector<std::pair<std::string_view, int>>& KeywordWords() {
  static const std::vector<std::pair<std::string_view, int>> words = [] {
    std::vector<std::pair<std::string_view, int>> w;
    for (std::string_view s : {"absolute", "and",       "array",       "asm",        "begin",
                               "case",     "const",     "constructor", "destructor", "div",
                               "do",       "downto",    "else",        "end",        "file",
                               "for",      "function",  "goto",        "if",         "implementation",
                               "in",       "inherited", "inline",      "interface",  "label",
                               "mod",      "nil",       "not",         "object",     "of",
                               "on",       "operator",  "or",          "packed",     "procedure",
                               "program",  "record",    "reintroduce", "repeat",     "self",
                               "set",      "shl",       "shr",         "string",     "then",
                               "to",       "type",      "unit",        "until",      "uses",
                               "var",      "while",     "with",        "xor"}) {
      w.emplace_back(s, 3);
    }
    for (std::string_view s : {"as", "class", "except", "exports", "finalization", "finally", "initialization", "is",
                               "library", "on", "out", "property", "raise", "threadvar", "try"}) {
      if (s != "on") w.emplace_back(s, 1);  // "on" keeps the value 3: a keyword in every mode
    }
    for (std::string_view s : {"dispose", "exit", "false", "new", "true"}) w.emplace_back(s, 2);
    std::sort(w.begin(), w.end());
    return w;
  }();
  return words;
}

constexpr std::array<FoldConfigModes, kPasBlockTypeCount> kAllowedModes = {{
    {fmFold, fmMarkup, fmOutline},  // 0 begin
    {fmFold, fmMarkup, fmOutline},  // 1 routine begin
    {fmFold, fmHide},               // 2 nested comment
    {fmFold, fmMarkup, fmOutline},  // 3 routine
    {fmFold, fmOutline},            // 4 uses
    {fmFold},                       // 5 section
    {fmFold, fmOutline},            // 6 local section
    {fmFold, fmMarkup, fmOutline},  // 7 class
    {fmFold, fmOutline},            // 8 class section
    {fmFold},                       // 9 unit part
    {fmFold, fmMarkup},             // 10 program
    {fmFold},                       // 11 unit
    {fmFold, fmMarkup, fmOutline},  // 12 record
    {fmFold, fmMarkup, fmOutline},  // 13 try
    {fmFold, fmMarkup, fmOutline},  // 14 except
    {fmFold, fmMarkup, fmOutline},  // 15 repeat
    {fmFold, fmMarkup, fmOutline},  // 16 asm
    {fmFold, fmMarkup, fmOutline},  // 17 case
    {fmFold, fmMarkup},             // 18 ifdef
    {fmFold, fmHide, fmMarkup},     // 19 region
    {fmFold, fmHide},               // 20 ansi comment
    {fmFold, fmHide},               // 21 brace comment
    {fmFold, fmHide},               // 22 slash comment
    {fmMarkup, fmOutline},          // 23 if then
    {fmMarkup, fmOutline},          // 24 for
    {fmMarkup, fmOutline},          // 25 while
    {fmMarkup, fmOutline},          // 26 with
    {fmOutline},                    // 27 if else
    {},                             // 28 case else
    {fmOutline},                    // 29 package
    {fmOutline},                    // 30 file
}};

constexpr std::array<bool, kPasBlockTypeCount> kEssential = {
    false, true,  true,  true,  false, true, true, true,  true,  true,  true,  false, true,  true, false, false,
    true,  false, false, false, true,  true, true, false, false, false, false, true,  false, true, true};

constexpr int CompatibleType(int type) {
  switch (type) {
    case 1: return 0;
    case 6: return 5;
    case 20:
    case 21: return 2;
    default: return type;
  }
}

}  // namespace

// --- PasHighlighterRange

std::unique_ptr<CustomHighlighterRange> PasHighlighterRange::Clone() const {
  auto r = std::make_unique<PasHighlighterRange>();
  r->Assign(this);
  return r;
}

int PasHighlighterRange::Compare(const CustomHighlighterRange& other) const {
  if (int c = CustomHighlighterRange::Compare(other)) return c;
  const auto& o = static_cast<const PasHighlighterRange&>(other);
  if (Mode != o.Mode) return Mode - o.Mode;
  if (BracketLevel != o.BracketLevel) return BracketLevel < o.BracketLevel ? -1 : 1;
  if (LastLineNestFix != o.LastLineNestFix) return LastLineNestFix < o.LastLineNestFix ? -1 : 1;
  if (LastLineFoldFix != o.LastLineFoldFix) return LastLineFoldFix - o.LastLineFoldFix;
  return static_cast<int>(NestedComments) - static_cast<int>(o.NestedComments);
}

std::size_t PasHighlighterRange::Hash() const {
  std::size_t h = CustomHighlighterRange::Hash();
  h ^= (static_cast<std::size_t>(static_cast<std::uint32_t>(BracketLevel)) * 0x9E3779B97F4A7C15ull) +
       (static_cast<std::size_t>(Mode) << 3) + (static_cast<std::size_t>(NestedComments) << 7) +
       (static_cast<std::size_t>(static_cast<std::uint32_t>(LastLineNestFix)) << 11) +
       (static_cast<std::size_t>(static_cast<std::uint16_t>(LastLineFoldFix)) << 23);
  return h;
}

void PasHighlighterRange::Clear() {
  CustomHighlighterRange::Clear();
  BracketLevel = 0;
  LastLineNestFix = 0;
  LastLineFoldFix = 0;
}

void PasHighlighterRange::Assign(const CustomHighlighterRange* source) {
  CustomHighlighterRange::Assign(source);
  if (source == nullptr) return;
  const auto* s = static_cast<const PasHighlighterRange*>(source);
  Mode = s->Mode;
  BracketLevel = s->BracketLevel;
  LastLineNestFix = s->LastLineNestFix;
  LastLineFoldFix = s->LastLineFoldFix;
  NestedComments = s->NestedComments;
}

// --- PasRangeList

void PasRangeList::InsertSlots(int line, int count) {
  HighlighterRangeList::InsertSlots(line, count);
  counters_.Insert(static_cast<size_t>(line), static_cast<size_t>(count));
}

void PasRangeList::DeleteSlots(int line, int count) {
  HighlighterRangeList::DeleteSlots(line, count);
  counters_.Erase(static_cast<size_t>(line), static_cast<size_t>(count));
}

// --- PasHighlighter: construction and settings

PasHighlighter::PasHighlighter() {
  InitFoldHighlighter();
  static constexpr std::array<int, 9> kMaxDepth = {1, 0, 1, 0, 1, 0, 2, 0, 0};
  for (size_t i = 0; i < dividers_.size(); ++i) {
    dividers_[i] = std::make_unique<DividerDrawConfig>();
    dividers_[i]->SetMaxDrawDepth(kMaxDepth[i]);
    dividers_[i]->OnChange = [this](DividerDrawConfig*) { NotifyHighlightChanged(); };
  }
  asmAttri_ = AddAttribute(&str_attrassembler);
  commentAttri_ = AddAttribute(&str_attrcomment);
  commentAttri_->SetStyle({fsItalic});
  ideDirectiveAttri_ = static_cast<HighlighterAttributesModifier*>(
      RegisterAttribute(std::make_unique<HighlighterAttributesModifier>(&str_attridedirective)));
  identifierAttri_ = AddAttribute(&str_attridentifier);
  keyAttri_ = AddAttribute(&str_attrreservedword);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber);
  spaceAttri_ = AddAttribute(&str_attrspace);
  stringAttri_ = AddAttribute(&str_attrstring);
  symbolAttri_ = AddAttribute(&str_attrsymbol);
  caseLabelAttri_ = static_cast<HighlighterAttributesModifier*>(
      RegisterAttribute(std::make_unique<HighlighterAttributesModifier>(&str_attrcaselabel)));
  directiveAttri_ = AddAttribute(&str_attrdirective);
  directiveAttri_->SetStyle({fsItalic});
  ideDirectiveResult_ = std::make_unique<HighlighterAttributesModifier>(&str_attridedirective);
  caseLabelResult_ = std::make_unique<HighlighterAttributesModifier>(&str_attrcaselabel);
  ConnectAttributes();
  SetDefaultFilter(str_filterpascal.text);
  gKeywords = &Keywords<KeywordId>();
}

PasHighlighter::~PasHighlighter() = default;

void PasHighlighter::Rescan() {
  SetRescanOnChange();
  NotifyHighlightChanged();
}

void PasHighlighter::SetCompilerMode(PascalCompilerMode value) {
  if (compilerMode_ == value) return;
  compilerMode_ = value;
  nestedComments_ = value == pcmObjFPC || value == pcmFPC;
  ApplyConfiguredMode();
  Rescan();
}

void PasHighlighter::SetNestedComments(bool value) {
  if (nestedComments_ == value) return;
  nestedComments_ = value;
  ApplyConfiguredMode();
  Rescan();
}

void PasHighlighter::SetD4syntax(bool value) {
  if (d4syntax_ == value) return;
  d4syntax_ = value;
  Rescan();
}

void PasHighlighter::SetExtendedKeywordsMode(bool value) {
  if (extendedKeywordsMode_ == value) return;
  extendedKeywordsMode_ = value;
  Rescan();
}

void PasHighlighter::SetStringKeywordMode(PasStringMode value) {
  if (stringKeywordMode_ == value) return;
  stringKeywordMode_ = value;
  Rescan();
}

void PasHighlighter::ApplyConfiguredMode() {
  scanMode_ = compilerMode_;
  scanNested_ = nestedComments_;
  Range().Mode = static_cast<std::int32_t>(scanMode_);
  Range().NestedComments = scanNested_;
}

void PasHighlighter::SetScanMode(PascalCompilerMode mode) {
  scanMode_ = mode;
  scanNested_ = mode == pcmObjFPC || mode == pcmFPC;
  Range().Mode = static_cast<std::int32_t>(scanMode_);
  Range().NestedComments = scanNested_;
}

HighlighterAttributes* PasHighlighter::StandardAttribute(AttributeRole role) const {
  switch (role) {
    case RoleComment: return commentAttri_;
    case RoleIdentifier: return identifierAttri_;
    case RoleKeyword: return keyAttri_;
    case RoleString: return stringAttri_;
    case RoleWhitespace: return spaceAttri_;
    case RoleNumber: return numberAttri_;
    case RoleDirective: return directiveAttri_;
    case RoleAsm: return asmAttri_;
    default: return nullptr;
  }
}

CharSet PasHighlighter::WordCharacters() const {
  CharSet set = AlnumUnderscoreChars();
  set.set('&');
  return set;
}

HighlighterCapabilities PasHighlighter::Capabilities() const {
  return static_cast<HighlighterCapabilities>(
      CustomFoldHighlighter::Capabilities() |
      static_cast<HighlighterCapabilities>(HighlighterCapability::UserSettings));
}

bool PasHighlighter::WordIsKeyword(std::string_view word) const {
  std::string lower(word);
  for (char& c : lower) c = Lower(c);
  const auto& words = KeywordWords();
  auto it = std::lower_bound(words.begin(), words.end(), lower,
                             [](const auto& e, const std::string& w) { return e.first < w; });
  if (it == words.end() || it->first != lower) return false;
  switch (compilerMode_) {
    case pcmObjFPC:
    case pcmFPC: return true;
    case pcmDelphi: return it->second == 1 || it->second == 3;
    default: return it->second == 3;
  }
}

// --- folding configuration

std::unique_ptr<CustomFoldConfig> PasHighlighter::NewFoldConfig(int i) {
  if (i < 0 || i >= kPasBlockTypeCount) return CustomFoldHighlighter::NewFoldConfig(i);
  return std::make_unique<CustomFoldConfig>(kAllowedModes[static_cast<size_t>(i)], kEssential[static_cast<size_t>(i)]);
}

std::unique_ptr<CustomFoldConfig> PasHighlighter::SetUpFoldConfig(int i) {
  auto c = CustomFoldHighlighter::SetUpFoldConfig(i);
  FoldConfigModes modes = c->AllowedModes() + FoldConfigModes{fmFold};
  if (i >= 23 && i <= 27) modes = FoldConfigModes{fmFold};
  if (i == 22) modes = modes + FoldConfigModes{fmFold, fmHide};
  modes = modes * c->AllowedModes();
  if (c->AllowedModes().Has(fmOutline)) modes.Include(fmOutline);
  c->SetModes(modes);
  c->SetEnabled(i < 28 && !c->Modes().Empty());
  return c;
}

std::unique_ptr<CustomHighlighterRange> PasHighlighter::CreateRange() const {
  return std::make_unique<PasHighlighterRange>();
}

std::unique_ptr<CustomCodeFoldBlock> PasHighlighter::CreateRootFoldBlock() {
  auto root = CustomFoldHighlighter::CreateRootFoldBlock();
  root->SetBlockType(BlkFile);
  return root;
}

// The Pascal block operations build their own nodes.
void PasHighlighter::CollectNode(bool /*isClose*/, FoldBlockType /*type*/, bool /*levelFlag*/) {}

std::unique_ptr<HighlighterRangeList> PasHighlighter::CreateStateList(TextBuffer& /*text*/) {
  return std::make_unique<PasRangeList>();
}

bool PasHighlighter::StoreLineState(int line) {
  bool changed = CustomFoldHighlighter::StoreLineState(line);
  auto* list = static_cast<PasRangeList*>(CurrentRanges());
  if (!(list->Counters(line) == counters_)) {
    list->SetCounters(line, counters_);
    changed = true;
  }
  return changed;
}

DividerDrawConfig* PasHighlighter::DividerConfig(int i) {
  return i >= 0 && i < static_cast<int>(dividers_.size()) ? dividers_[static_cast<size_t>(i)].get() : nullptr;
}

// --- LineState

PasHighlighterRange& PasHighlighter::Range() const { return *static_cast<PasHighlighterRange*>(CurrentRange()); }

LineState PasHighlighter::SaveLineState() {
  Range().LanguageState = static_cast<std::intptr_t>(flags_);
  return CustomFoldHighlighter::SaveLineState();
}

void PasHighlighter::RestoreLineState(LineState state) {
  CustomFoldHighlighter::RestoreLineState(state);
  if (state == nullptr) {
    ApplyConfiguredMode();
  } else {
    scanMode_ = static_cast<PascalCompilerMode>(Range().Mode);
    scanNested_ = Range().NestedComments;
  }
  flags_ = static_cast<std::uint32_t>(Range().LanguageState);
  const auto* list = static_cast<const PasRangeList*>(CurrentRanges());
  counters_ = list != nullptr ? list->Counters(LineIndex() - 1) : PasLineCounters{};
}

void PasHighlighter::ResetLineState() {
  flags_ = 0;
  lineStartNest_ = lineStartFold_ = 0;
  counters_ = {};
  CustomFoldHighlighter::ResetLineState();
  // A scan from the first line starts in the mode and comment nesting the user configured.
  ApplyConfiguredMode();
}

int PasHighlighter::TopType(int depth) const {
  const CustomCodeFoldBlock* b = CurrentRange()->Top;
  while (b != nullptr && depth > 0) {
    b = b->Parent();
    --depth;
  }
  return b != nullptr ? static_cast<int>(b->BlockType() % kPasBlockTypeCount) : -1;
}

// --- the token contract

void PasHighlighter::StartLine(std::string_view text, int line) {
  CustomFoldHighlighter::StartLine(text, line);
  const void* nul = std::memchr(Line, 0, text.size());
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
  if (atLineStart_ && kind_ != PasTokenKind::Comment && kind_ != PasTokenKind::Space &&
      kind_ != PasTokenKind::IdeDirective) {
    atLineStart_ = false;
  }
}

void PasHighlighter::NormalToken() {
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
  if ((before & AtCaseLabel) != 0 && (flags_ & AtCaseLabel) != 0) {
    isCaseLabel_ = true;
    if (kind_ == PasTokenKind::Key) flags_ &= ~AtCaseLabel;
  }
  if (kind_ == PasTokenKind::Comment || kind_ == PasTokenKind::Space || kind_ == PasTokenKind::Directive ||
      kind_ == PasTokenKind::IdeDirective) {
    flags_ &= ~AfterClassParameters;
    if ((flags_ & AtClassHeader) != 0) flags_ |= AfterClassHeader;
  } else {
    if (Range().BracketLevel == 0 && (flags_ & AfterClassParameters) == 0) flags_ &= ~AfterClassHeader;
    std::uint32_t clear = before & (AfterPropertyAccess | AfterEqualOrColon | AfterIdentifier | AfterClassMemberEnd);
    if (keepAfterEqualOrColon_) clear &= ~AfterEqualOrColon;
    flags_ &= ~clear;
    flags_ &= ~AfterClassParameters;
    if ((flags_ & AtClassHeader) != 0) {
      flags_ |= AfterClassHeader;
      if ((before & (AtClassHeader | AfterClassHeader)) != 0) flags_ &= ~AtClassHeader;
    }
  }
  if (kind_ == PasTokenKind::Identifier || (flags_ & AfterCloseBracket) != 0) {
    flags_ |= AfterIdentifier;
    flags_ &= ~AfterCloseBracket;
  }
}

// --- handlers

void PasHighlighter::EndOfLineProc() {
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
    int hash = 0;
    int p = Run;
    while (IsIdent(Line[p])) hash += kHash[static_cast<unsigned char>(Line[p++])];
    wordLength_ = p - Run;
    if (hash < 192) {
      const int id = gKeywords->Find(hash, Line + Run, wordLength_);
      if (id >= 0) kind_ = KeywordKind(static_cast<KeywordId>(id));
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
  const bool constant =
      (flags_ & AfterIdentifier) == 0 &&
      (In(kCodeBlocks, top) ||
       ((top == BlkSection || top == BlkLocalSection || (top == BlkRoutine && Range().BracketLevel > 0)) &&
        (flags_ & AfterEqual) != 0 && (flags_ & InTypeSection) == 0));
  if (!constant) {
    flags_ |= AfterCloseBracket;
    return;
  }
  if (Line[Run] == '{' && Line[Run + 1] == '$') return;
  if (Run < lineLen_) {
    ++Run;
    kind_ = PasTokenKind::String;
  }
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
    if (EqualsNoCase(word, "region") || EqualsNoCase(word, "endregion")) {
      Run = start + 1;
      wordLength_ = end - Run;
      if (word.size() == 6) {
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
  wordLength_ = end - Run;
  if (EqualsNoCase(word, "if") || EqualsNoCase(word, "ifc") || EqualsNoCase(word, "ifdef") ||
      EqualsNoCase(word, "ifndef") || EqualsNoCase(word, "ifopt")) {
    StartCustomBlock(BlkIfDef);
  } else if (EqualsNoCase(word, "endif") || EqualsNoCase(word, "endc") || EqualsNoCase(word, "ifend")) {
    EndCustomBlock(BlkIfDef);
  } else if (EqualsNoCase(word, "else") || EqualsNoCase(word, "elsec") || EqualsNoCase(word, "elseif") ||
             EqualsNoCase(word, "elifc")) {
    EndCustomBlock(BlkIfDef);
    StartCustomBlock(BlkIfDef);
  } else if (EqualsNoCase(word, "region")) {
    StartCustomBlock(BlkRegion);
  } else if (EqualsNoCase(word, "endregion")) {
    EndCustomBlock(BlkRegion);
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
  if (atLineStart_) {
    flags_ |= InSlashComment;
    wordLength_ = 2;
    if (TopType() != BlkSlashComment) StartPascalBlock(BlkSlashComment);
  }
  Run = lineLen_;
}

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
  if (((top >= BlkSection && top <= BlkClassSection) || top == BlkRecord) && (flags_ & InClassMember) == 0) {
    flags_ |= InDeclaration;
  }
}

void PasHighlighter::SemicolonProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  wordLength_ = 0;
  if (TopType() == BlkUses) EndPascalBlock();
  if (TopType() == BlkClass && (flags_ & AfterClassHeader) != 0) EndPascalBlock(true);
  CloseStatementBlocks();
  const int top = TopType();
  if (top == BlkCase) flags_ |= AtCaseLabel;
  if ((top == BlkClass || top == BlkClassSection) && (flags_ & (InClassMember | InDeclaration)) == InDeclaration) {
    flags_ |= AfterClassMemberEnd;
  }
  if ((flags_ & (InRoutineHeader | InProperty)) != 0 && Range().BracketLevel == 0) {
    flags_ &= ~(InRoutineHeader | InProperty);
  }
  flags_ &= ~(AfterEqual | InDeclaration);
}

void PasHighlighter::LessProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  if (Line[Run] == '=' || Line[Run] == '>') ++Run;
}

void PasHighlighter::EqualProc() {
  ++Run;
  kind_ = PasTokenKind::Symbol;
  flags_ |= AfterEqualOrColon | AfterEqual;
  const int top = TopType();
  if (((top >= BlkSection && top <= BlkClassSection) || top == BlkRecord) && (flags_ & InClassMember) == 0) {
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
  for (auto c = static_cast<unsigned char>(Line[Run]); c >= 127 || c == '|';
       c = static_cast<unsigned char>(Line[Run])) {
    ++Run;
  }
}

// --- keywords

PasTokenKind PasHighlighter::KeywordKind(KeywordId id) {
  constexpr PasTokenKind kKey = PasTokenKind::Key;
  constexpr PasTokenKind kIdent = PasTokenKind::Identifier;
  const int top = TopType();
  const int brackets = Range().BracketLevel;
  auto on = [&](std::uint32_t f) { return (flags_ & f) != 0; };
  switch (id) {
    case KeywordId::Plain: return kKey;
    case KeywordId::RoutineDirective: return In(kRoutineDirectivePlaces, top) ? kKey : kIdent;
    case KeywordId::Read:
      if (on(InProperty) && !on(AfterPropertyAccess | AfterEqualOrColon) && brackets == 0) {
        flags_ |= AfterPropertyAccess;
        return kKey;
      }
      return kIdent;
    case KeywordId::Index:
      return on(InProperty) && !on(AfterPropertyAccess | AfterEqualOrColon) && brackets == 0 ? kKey : kIdent;
    case KeywordId::PropertyOnly: return on(InProperty) ? kKey : kIdent;
    case KeywordId::Implements: return d4syntax_ && on(InProperty) ? kKey : kIdent;
    case KeywordId::D4: return d4syntax_ ? kKey : kIdent;
    case KeywordId::Extended: return extendedKeywordsMode_ ? kKey : kIdent;
    case KeywordId::String: return stringKeywordMode_ != spsmNone ? kKey : kIdent;
    case KeywordId::LongString: return stringKeywordMode_ == spsmDefault ? kKey : kIdent;
    case KeywordId::Enumerator: return top == BlkClassSection ? kKey : kIdent;
    case KeywordId::Default: return In(kClassLike, top) ? kKey : kIdent;
    case KeywordId::MessageFinal:
      return (top == BlkClass || top == BlkClassSection) &&
                     (flags_ & (InProperty | InRoutineHeader | InClassMember)) == InClassMember && brackets == 0
                 ? kKey
                 : kIdent;
    case KeywordId::Static:
      return (top == BlkClass || top == BlkClassSection) && !on(InProperty | AfterEqualOrColon | InRoutineHeader) &&
                     on(InClassMember | AfterClassMemberEnd) && brackets == 0
                 ? kKey
                 : kIdent;
    case KeywordId::Sealed:
      if (on(AfterClassHeader) && brackets == 0 && top == BlkClass) {
        flags_ |= AtClassHeader;
        return kKey;
      }
      return kIdent;
    case KeywordId::Abstract:
      if (top != BlkClass && top != BlkClassSection) return kIdent;
      if (on(AfterClassHeader) && brackets == 0) {
        flags_ |= AtClassHeader;
        return kKey;
      }
      return on(InClassMember) ? kKey : kIdent;
    case KeywordId::Helper: return on(AtClassHeader) && brackets == 0 ? kKey : kIdent;
    case KeywordId::Constref: return on(InRoutineHeader) && brackets == 1 ? kKey : kIdent;
    case KeywordId::PackageItem: return top == BlkPackage ? kKey : kIdent;
    case KeywordId::Hint: {
      const bool place = ((top == BlkSection || top == BlkLocalSection) && on(InDeclaration)) ||
                         (In(kClassLike, top) && on(InDeclaration | InClassMember)) || top == BlkRoutine ||
                         top == BlkUnitPart || top == BlkProgram;
      return place && !on(InProperty | AfterEqualOrColon | InRoutineHeader) && brackets == 0 ? kKey : kIdent;
    }
    case KeywordId::Strict:
      return In(kClassLike, top) && (!SkippingToLineEnd() || IsCollectingNodes()) &&
                     StrictFollowedBySection(Run + wordLength_)
                 ? kKey
                 : kIdent;
    case KeywordId::If: StartPascalBlock(BlkIfThen, top == BlkCase || top == BlkIfThen); return kKey;
    case KeywordId::Then: {
      if (top == BlkIfThen) EndPascalBlock();
      const int now = TopType();
      StartPascalBlock(BlkIfThen, now == BlkCase || now == BlkIfThen);
      return kKey;
    }
    case KeywordId::Do:
      if (top == BlkFor || top == BlkWhile || top == BlkWith) {
        EndPascalBlock();
        StartPascalBlock(top);
      }
      return kKey;
    case KeywordId::For: StartPascalBlock(BlkFor); return kKey;
    case KeywordId::While: StartPascalBlock(BlkWhile); return kKey;
    case KeywordId::With: StartPascalBlock(BlkWith); return kKey;
    case KeywordId::Repeat: StartPascalBlock(BlkRepeat); return kKey;
    case KeywordId::Until:
      CloseStatementBlocks();
      UnwindTo(BlkRepeat);
      if (TopType() == BlkRepeat) EndPascalBlock();
      return kKey;
    case KeywordId::Case:
      if (In(kCodeBlocks, top) || top == BlkUnitPart) StartPascalBlock(BlkCase);
      return kKey;
    case KeywordId::Of:
      if (on(AfterClassHeader) && top == BlkClass && brackets == 0) {
        // «class of»: no class after all. The `;` that ends the declaration closes the stand-in
        // block with the fold level the class block raised. One block takes the place of another,
        // so the line closes nothing: the nest minimum stays where it was.
        const std::int32_t nestMin = Range().NestMinDepth;
        Range().Pop(false);
        Range().Push(BlkUses, false);
        Range().NestMinDepth = nestMin;
      } else if (top == BlkCase) {
        EndPascalBlock();
        StartPascalBlock(BlkCase);
        flags_ |= AtCaseLabel;
      }
      return kKey;
    case KeywordId::Else: {
      for (int t = TopType(); t >= BlkFor && t <= BlkIfElse; t = TopType()) EndPascalBlockLastLine();
      const int now = TopType();
      if (now == BlkIfThen) {
        EndPascalBlock();
        StartPascalBlock(BlkIfElse);
      } else if (now == BlkCase) {
        isCaseLabel_ = true;
        StartPascalBlock(BlkCaseElse);
      }
      return kKey;
    }
    case KeywordId::Otherwise:
      while (In(kStatementBlocks, TopType())) EndPascalBlockLastLine();
      if (TopType() == BlkCase) {
        StartPascalBlock(BlkCaseElse);
        isCaseLabel_ = true;
      }
      return kKey;
    case KeywordId::Try:
      if (In(kCodeBlocks, top) || top == BlkUnitPart) StartPascalBlock(BlkTry);
      return kKey;
    case KeywordId::ExceptFinally:
      CloseStatementBlocks();
      UnwindTo(BlkTry);
      if (TopType() == BlkTry) StartPascalBlock(BlkExcept);
      return kKey;
    case KeywordId::Begin:
      if (!on(InInterfacePart | InImplementationPart)) flags_ |= InImplementationPart;
      Range().BracketLevel = 0;
      EnsureSectionsClosed();
      StartPascalBlock(TopType() == BlkRoutine ? BlkRoutineBegin : BlkBegin);
      return kKey;
    case KeywordId::End: return EndKeyword();
    case KeywordId::Asm:
      flags_ |= InAsm;
      isAsmKeyword_ = true;
      EnsureSectionsClosed();
      StartPascalBlock(BlkAsm);
      return kKey;
    case KeywordId::VarConst:
    case KeywordId::Label:
    case KeywordId::Type:
      if ((id == KeywordId::Label || brackets == 0) && In(kDeclarationPlaces, top) &&
          (id != KeywordId::Type || !on(AfterEqualOrColon))) {
        EnsureSectionsClosed();
        StartPascalBlock(TopType() == BlkRoutine ? BlkLocalSection : BlkSection);
        if (id == KeywordId::Type) flags_ |= InTypeSection;
      }
      return kKey;
    case KeywordId::Resourcestring:
      if (top == BlkSection) EndPascalBlockLastLine();
      StartPascalBlock(BlkSection);
      return kKey;
    case KeywordId::Routine:
    case KeywordId::Operator:
      if (!on(AfterEqualOrColon)) {
        Range().BracketLevel = 0;
        CloseUnfinishedCode();
        EnsureSectionsClosed();
        const int now = TopType();
        if (on(InImplementationPart) && !In(kClassLike, now)) StartPascalBlock(BlkRoutine);
        if (id == KeywordId::Routine && In(kClassLike, now)) flags_ |= InClassMember;
      }
      if (id == KeywordId::Routine) flags_ |= InRoutineHeader;
      return kKey;
    case KeywordId::Forward:
      if (top == BlkRoutine) EndPascalBlock(true);
      return kKey;
    case KeywordId::Property:
      flags_ |= InProperty | AfterPropertyAccess;
      if (In(kClassLike, top)) flags_ |= InClassMember;
      return kKey;
    case KeywordId::Class:
      if (brackets == 0 && on(AfterEqual)) {
        flags_ |= AtClassHeader;
        StartPascalBlock(BlkClass);
        flags_ &= ~(AfterEqual | InDeclaration);
      }
      return kKey;
    case KeywordId::Object:
    case KeywordId::ClassLike:
      if (brackets == 0 && on(AfterEqualOrColon)) {
        flags_ |= AtClassHeader;
        StartPascalBlock(BlkClass);
        if (id == KeywordId::Object) flags_ &= ~(AfterEqual | InDeclaration);
      }
      return kKey;
    case KeywordId::Interface:
      if (brackets == 0 && on(AfterEqualOrColon)) {
        flags_ |= AtClassHeader;
        StartPascalBlock(BlkClass);
      } else if (!on(AfterEqualOrColon | InInterfacePart | InImplementationPart)) {
        CloseUnfinishedCode();
        EnsureSectionsClosed();
        if (TopType() == BlkUnitPart) EndPascalBlockLastLine();
        StartPascalBlock(BlkUnitPart);
        flags_ |= InInterfacePart;
      }
      return kKey;
    case KeywordId::UnitPart:
      Range().BracketLevel = 0;
      CloseUnfinishedCode();
      EnsureSectionsClosed();
      if (TopType() == BlkUnitPart) EndPascalBlockLastLine();
      StartPascalBlock(BlkUnitPart);
      flags_ &= ~InInterfacePart;
      flags_ |= InImplementationPart;
      return kKey;
    case KeywordId::Unit:
      if (top == BlkFile) StartPascalBlock(BlkUnit);
      return kKey;
    case KeywordId::Program:
      flags_ &= ~InInterfacePart;
      flags_ |= InImplementationPart;
      if (top == BlkFile) StartPascalBlock(BlkProgram);
      return kKey;
    case KeywordId::Package:
      if (top != BlkFile) return kIdent;
      StartPascalBlock(BlkPackage);
      return kKey;
    case KeywordId::Uses:
      if (top == BlkUnitPart || top == BlkProgram || top == BlkUnit || top == BlkFile) StartPascalBlock(BlkUses);
      return kKey;
    case KeywordId::Record:
      StartPascalBlock(BlkRecord);
      flags_ &= ~InDeclaration;
      if (scanMode_ == pcmDelphi) {
        flags_ |= AtClassHeader;
        flags_ &= ~AfterEqual;
      }
      return kKey;
    case KeywordId::Packed:
      if (on(AfterEqualOrColon) && !on(InProperty) && brackets == 0) keepAfterEqualOrColon_ = true;
      return kKey;
    case KeywordId::Visibility:
      flags_ &= ~(InClassMember | InDeclaration);
      if (In(kClassLike, top)) {
        if (top == BlkClassSection) EndPascalBlockLastLine();
        StartPascalBlock(BlkClassSection);
      }
      return kKey;
  }
  return kIdent;
}

PasTokenKind PasHighlighter::EndKeyword() {
  if (Run >= 1 && Line[Run - 1] == '@') return PasTokenKind::Key;
  flags_ &= ~(InAsm | InClassMember);
  Range().BracketLevel = 0;
  const int word = wordLength_;
  wordLength_ = 0;
  CloseStatementBlocks();
  wordLength_ = word;
  int top = TopType();
  switch (top) {
    case BlkBegin:
      EndPascalBlock();
      if (TopType() == BlkProgram) EndPascalBlock();
      wordLength_ = 0;
      for (int t = TopType(); t >= BlkFor && t <= BlkIfElse; t = TopType()) EndPascalBlock(true);
      wordLength_ = word;
      break;
    case BlkRoutineBegin:
    case BlkAsm:
      EndPascalBlock();
      if (TopType() == BlkRoutine) EndPascalBlock();
      break;
    case BlkUnitPart:
      EndPascalBlockLastLine();
      if (TopType() == BlkUnit) EndPascalBlock();
      break;
    case BlkUnit:
    case BlkRecord:
    case BlkTry:
    case BlkPackage: EndPascalBlock(); break;
    case BlkExcept:
      EndPascalBlock();
      if (TopType() == BlkTry) EndPascalBlock();
      break;
    case BlkCaseElse:
    case BlkCase:
      if (top == BlkCaseElse) EndPascalBlock();
      if (TopType() == BlkCase) EndPascalBlock();
      flags_ &= ~AtCaseLabel;
      break;
    default:
      if (top == BlkClassSection) EndPascalBlockLastLine();
      top = TopType();
      if (top == BlkClass || top == BlkRecord) EndPascalBlock();
      top = TopType();
      if (top == BlkSection || top == BlkLocalSection) flags_ |= InDeclaration;
      break;
  }
  return PasTokenKind::Key;
}

bool PasHighlighter::StrictFollowedBySection(int from) const {
  const TextBuffer* text = CurrentText();
  std::string_view line(Line, static_cast<size_t>(lineLen_));
  int lineIndex = LineIndex();
  size_t pos = static_cast<size_t>(from);
  int braces = 0;
  int parens = 0;
  for (;;) {
    while (pos < line.size()) {
      const char c = line[pos];
      const char next = pos + 1 < line.size() ? line[pos + 1] : 0;
      if (braces > 0) {
        if (c == '{' && scanNested_) ++braces;
        if (c == '}') --braces;
        ++pos;
        continue;
      }
      if (parens > 0) {
        if (c == '(' && next == '*' && scanNested_) {
          ++parens;
          pos += 2;
        } else if (c == '*' && next == ')') {
          --parens;
          pos += 2;
        } else {
          ++pos;
        }
        continue;
      }
      if (IsBlank1To32(c)) {
        ++pos;
      } else if (c == '{') {
        braces = 1;
        ++pos;
      } else if (c == '(' && next == '*') {
        parens = 1;
        pos += 2;
      } else if (c == '/' && next == '/') {
        pos = line.size();
      } else {
        for (std::string_view w : {std::string_view("private"), std::string_view("protected")}) {
          if (line.size() - pos >= w.size() && EqualsNoCase(line.substr(pos, w.size()), w)) {
            const size_t after = pos + w.size();
            if (after == line.size() || IsBlank1To32(line[after])) return true;
          }
        }
        return false;
      }
    }
    ++lineIndex;
    if (text == nullptr || lineIndex >= text->LineCount()) return false;
    line = text->Line(lineIndex);
    if (size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
    pos = 0;
  }
}

// --- block operations

void PasHighlighter::InitPasNode(FoldNodeInfo& node, bool isClose, int type, FoldActions actions, bool folds) {
  if (!isClose) {
    if (type >= BlkIfThen && type <= BlkIfElse) actions.Include(FaStatementOutline);
    if (type == BlkClassSection || type == BlkExcept) actions.Include(FaSectionOutline);
    if (type == BlkRoutine) actions.Include(FaStatementOutline).Include(FaRoutineOutline);
  }
  actions.Include(FaMultiLine);
  node.Line = LineIndex();
  node.StartColumn = Run;
  node.EndColumn = Run + wordLength_;
  node.BlockType = type;
  node.CompatibleType = CompatibleType(type);
  node.Actions = actions;
  const PasHighlighterRange& r = Range();
  bool pairs = false;
  if (type == BlkIfDef || type == BlkRegion) {
    const int depth = type == BlkIfDef ? counters_.IfDefDepth : counters_.RegionDepth;
    const int min = type == BlkIfDef ? counters_.IfDefMin : counters_.RegionMin;
    node.Group = type == BlkIfDef ? 3 : 2;
    node.FoldLevelBefore = folds ? depth : 0;
    node.NestLevelBefore = depth;
    pairs = min < node.FoldLevelBefore;
  } else {
    node.Group = 1;
    if (folds) {
      node.FoldLevelBefore = r.FoldDepth;
      node.NestLevelBefore = r.NestDepth;
      pairs = r.FoldMinDepth < node.FoldLevelBefore;
    } else {
      node.FoldLevelBefore = node.NestLevelBefore = r.NestDepth;
      pairs = r.NestMinDepth < node.NestLevelBefore;
    }
  }
  const int delta = isClose ? -1 : 1;
  node.NestLevelAfter = node.NestLevelBefore + delta;
  node.FoldLevelAfter = actions.Has(FaFold) ? node.FoldLevelBefore + delta : node.FoldLevelBefore;
  if (isClose && pairs) PairNodes(node);
}

void PasHighlighter::StartPascalBlock(int type, bool force) {
  const CustomFoldConfig* config = FoldConfigAt(type);
  const bool enabled = config->Enabled();
  if (!enabled && !force && !config->Essential()) return;
  const bool folds = config->Folds();
  // Beyond the depth limit the block is not pushed, and so shows no node.
  if (IsCollectingNodes() && !CurrentRange()->AtMaxFoldDepth()) {
    FoldActions actions{FaOpen, FaOpensFold};
    if (enabled) actions += config->ModeActions();
    if (!atLineStart_) actions.Exclude(FaHideable);
    FoldNodeInfo node;
    InitPasNode(node, false, type, actions, folds);
    CollectingList()->Add(node);
  }
  OpenFoldBlock(folds ? type : type + kPasBlockTypeCount, folds, true);
}

void PasHighlighter::EndPascalBlock(bool noMarkup) {
  const CustomCodeFoldBlock* topBlock = CurrentRange()->Top;
  const int t = TopType();
  if (t == BlkSection || t == BlkLocalSection) flags_ &= ~InTypeSection;
  flags_ &= ~AfterEqual;
  if (topBlock == nullptr || topBlock->Parent() == nullptr) return;  // nothing open
  const bool folds = topBlock->BlockType() < kPasBlockTypeCount;
  if (IsCollectingNodes()) {
    FoldActions actions{FaClose, FaClosesFold};
    const CustomFoldConfig* config = FoldConfigAt(t);
    if (config != nullptr && config->Enabled()) {
      actions += config->ModeActions();
      actions -= {FaFoldable, FaHideable};
    }
    if (!folds) actions -= {FaFold, FaFoldable, FaHideable};
    if (noMarkup) actions.Exclude(FaMarkup);
    FoldNodeInfo node;
    InitPasNode(node, true, t, actions, folds);
    CollectingList()->Add(node);
  }
  CloseFoldBlock(folds);
  if (Range().NestDepth < lineStartNest_) closedEarlierBlock_ = true;
}

void PasHighlighter::EndPascalBlockLastLine() {
  FoldNodeInfoList* list = IsCollectingNodes() ? CollectingList() : nullptr;
  const int nodesBefore = list != nullptr ? list->CountAll() : 0;
  // Only comments precede, and none of them ended a block of an earlier line (else the close
  // would cross it).
  const bool movable = atLineStart_ && !closedEarlierBlock_;
  EndPascalBlock(false);
  const bool added = list != nullptr && list->CountAll() > nodesBefore;
  PasHighlighterRange& r = Range();
  if (movable) {
    closedEarlierBlock_ = false;  // this close counts for the line before
    bool nestMoved = false, foldMoved = false;
    if (r.NestDepth < lineStartNest_ && lineStartNest_ > 0) {
      --r.LastLineNestFix;
      --lineStartNest_;
      nestMoved = true;
      if (added) list->RemoveLast();  // the line before shows it (see ScanNodes)
    }
    if (r.FoldDepth < lineStartFold_ && lineStartFold_ > 0) {
      --r.LastLineFoldFix;
      --lineStartFold_;
      foldMoved = true;
    }
    // The nodes already collected on this line (comments before the word) stood inside the block
    // that now counts as closed on the line before: their levels drop with it.
    for (int i = 0; list != nullptr && i < nodesBefore; ++i) {
      FoldNodeInfo& node = list->NodeAt(i);
      if (node.Group != 1) continue;
      const bool nodeFolds = FoldConfigAt(node.BlockType)->Folds();
      const int nestDrop = nestMoved ? 1 : 0;
      const int foldDrop = nodeFolds ? (foldMoved ? 1 : 0) : nestDrop;
      node.NestLevelBefore -= nestDrop;
      node.NestLevelAfter -= nestDrop;
      node.FoldLevelBefore -= foldDrop;
      node.FoldLevelAfter -= foldDrop;
    }
  } else if (added) {
    FoldNodeInfo& node = list->NodeAt(list->CountAll() - 1);
    node.Actions.Exclude(FaMarkup);
    node.EndColumn = 0;
  }
}

void PasHighlighter::StartCustomBlock(int type) {
  // The counters are stored in 16 bits; wrapping would make the levels negative.
  const std::int16_t open = type == BlkIfDef ? counters_.IfDefDepth : counters_.RegionDepth;
  if (open == std::numeric_limits<std::int16_t>::max()) return;
  const CustomFoldConfig* config = FoldConfigAt(type);
  const bool folds = config->Folds();
  if (IsCollectingNodes()) {
    FoldActions actions{FaOpen, FaOpensFold};
    if (config->Enabled()) actions += config->ModeActions();
    if (!atLineStart_) actions.Exclude(FaHideable);
    FoldNodeInfo node;
    InitPasNode(node, false, type, actions, folds);
    FoldNodeInfo& added = CollectingList()->Add(node);
    if (type == BlkRegion && RegionStartsCollapsed(Run)) added.Actions.Include(FaDefaultCollapsed);
  }
  if (type == BlkIfDef) {
    ++counters_.IfDefDepth;
  } else {
    ++counters_.RegionDepth;
  }
}

void PasHighlighter::EndCustomBlock(int type) {
  std::int16_t& depth = type == BlkIfDef ? counters_.IfDefDepth : counters_.RegionDepth;
  std::int16_t& min = type == BlkIfDef ? counters_.IfDefMin : counters_.RegionMin;
  if (depth <= 0) return;  // nothing open
  const CustomFoldConfig* config = FoldConfigAt(type);
  const bool folds = config->Folds();
  if (IsCollectingNodes()) {
    FoldActions actions{FaClose, FaClosesFold};
    if (config->Enabled()) {
      actions += config->ModeActions();
      actions -= {FaFoldable, FaHideable};
    }
    if (!folds) actions -= {FaFold, FaFoldable, FaHideable};
    FoldNodeInfo node;
    InitPasNode(node, true, type, actions, folds);
    CollectingList()->Add(node);
  }
  --depth;
  if (depth < min) min = depth;
}

void PasHighlighter::CloseStatementBlocks() {
  while (In(kStatementBlocks, TopType())) EndPascalBlock(true);
}

void PasHighlighter::EnsureSectionsClosed() {
  const int top = TopType();
  if (top == BlkSection || top == BlkLocalSection) EndPascalBlockLastLine();
}

void PasHighlighter::CloseUnfinishedCode() {
  if (!In(kCodeBlocks, TopType()) && TopType() != BlkAsm) return;
  while (In(kCodeBlocks, TopType()) || TopType() == BlkAsm) EndPascalBlockLastLine();
  if (TopType() == BlkRoutine) EndPascalBlockLastLine();
}

void PasHighlighter::UnwindTo(int type) {
  int depth = -1;
  for (int d = 0; d < 3; ++d) {
    const int t = TopType(d);
    if (t < 0) break;
    if (t == type) {
      depth = d;
      break;
    }
    if (!In(kCodeBlocks, t) && t != BlkAsm) break;
  }
  // Only the root has no parent; a match there is no block.
  if (depth <= 0) return;
  for (int d = 0; d < depth; ++d) EndPascalBlockLastLine();
}

bool PasHighlighter::RegionStartsCollapsed(int from) const {
  bool quoted = false;
  int braces = 0;
  auto scan = [&](std::string_view s) -> int {
    for (size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '\'') {
        if (i + 1 < s.size() && s[i + 1] == '\'') {
          ++i;
        } else {
          quoted = !quoted;
        }
        continue;
      }
      if (quoted) continue;
      if (c == '{') {
        ++braces;
      } else if (c == '}') {
        if (braces == 0) return -1;
        --braces;
      } else if ((c == '/' || c == '-') &&
                 (i == 0 || s[i - 1] == 9 || s[i - 1] == 10 || s[i - 1] == 13 || s[i - 1] == 32)) {
        if (s.size() - i - 1 >= 4 && EqualsNoCase(s.substr(i + 1, 4), "fold")) {
          const size_t after = i + 5;
          if (after == s.size() || s[after] == 9 || s[after] == 10 || s[after] == 13 || s[after] == 32 ||
              s[after] == '}') {
            return 1;
          }
        }
      }
    }
    return 0;
  };
  int r = scan(std::string_view(Line + from, static_cast<size_t>(std::max(lineLen_ - from, 0))));
  const TextBuffer* text = CurrentText();
  for (int l = LineIndex() + 1; r == 0 && text != nullptr && l < text->LineCount(); ++l) r = scan(text->Line(l));
  return r == 1;
}

// --- fold nodes and queries

void PasHighlighter::ScanNodes() {
  wordLength_ = 0;
  SkipToLineEnd();
  wordLength_ = 0;
  const int line = LineIndex();
  const int n = TextLineCount();
  FoldNodeInfoList* list = CollectingList();
  if (line + 1 < n) {
    const auto* next = static_cast<const PasHighlighterRange*>(StoredRange(line + 1));
    const int count = next != nullptr ? -next->LastLineNestFix : 0;
    for (int k = 0; k < count; ++k) {
      const int before = list->CountAll();
      EndPascalBlock(false);
      if (list->CountAll() > before) list->NodeAt(list->CountAll() - 1).Actions.Include(FaCloseForNextLine);
    }
  }
  if (line == n - 1) {
    const int first = list->CountAll();
    while (CurrentRange()->Top != nullptr && CurrentRange()->Top->Parent() != nullptr) EndPascalBlock(true);
    while (counters_.IfDefDepth > 0) EndCustomBlock(BlkIfDef);
    while (counters_.RegionDepth > 0) EndCustomBlock(BlkRegion);
    for (int i = first; i < list->CountAll(); ++i) list->NodeAt(i).Actions.Include(FaLastLineClose);
  }
}

int PasHighlighter::FoldEndLevel(int line, FoldFilter filter) {
  const int n = TextLineCount();
  if (line < 0 || line >= n - 1) return 0;
  const bool nest = (filter.flags & 1) != 0;
  int result = 0;
  if (filter.group == 0 || filter.group == 1) {
    const auto* r = static_cast<const PasHighlighterRange*>(StoredRange(line));
    const auto* next = static_cast<const PasHighlighterRange*>(StoredRange(line + 1));
    if (r != nullptr) {
      result = nest ? r->NestDepth + (next != nullptr ? next->LastLineNestFix : 0)
                    : r->FoldDepth + (next != nullptr ? next->LastLineFoldFix : 0);
    }
  }
  const auto* list = static_cast<const PasRangeList*>(CurrentRanges());
  const PasLineCounters c = list->Counters(line);
  if ((filter.group == 0 || filter.group == 2) && (FoldConfigAt(BlkRegion)->Enabled() || nest)) result += c.RegionDepth;
  if ((filter.group == 0 || filter.group == 3) && (FoldConfigAt(BlkIfDef)->Enabled() || nest)) result += c.IfDefDepth;
  return result;
}

int PasHighlighter::FoldMinLevel(int line, FoldFilter filter) {
  const int n = TextLineCount();
  if (line < 0 || line >= n - 1) return 0;
  const bool nest = (filter.flags & 1) != 0;
  int result = 0;
  if (filter.group == 0 || filter.group == 1) {
    const auto* r = static_cast<const PasHighlighterRange*>(StoredRange(line));
    const auto* next = static_cast<const PasHighlighterRange*>(StoredRange(line + 1));
    if (r != nullptr) {
      // Blocks the next line closes at its start count as closed at the end of this line.
      result = nest ? std::min(r->NestMinDepth, r->NestDepth + (next != nullptr ? next->LastLineNestFix : 0))
                    : std::min<int>(r->FoldMinDepth, r->FoldDepth + (next != nullptr ? next->LastLineFoldFix : 0));
    }
  }
  const auto* list = static_cast<const PasRangeList*>(CurrentRanges());
  const PasLineCounters c = list->Counters(line);
  if ((filter.group == 0 || filter.group == 2) && (FoldConfigAt(BlkRegion)->Enabled() || nest)) result += c.RegionMin;
  if ((filter.group == 0 || filter.group == 3) && (FoldConfigAt(BlkIfDef)->Enabled() || nest)) result += c.IfDefMin;
  return result;
}

std::optional<FoldBlockType> PasHighlighter::NestedFoldType(int line, int index, FoldFilter filter) {
  if (filter.group != 0 && filter.group != 1) return std::nullopt;
  const auto* r = static_cast<const PasHighlighterRange*>(StoredRange(line));
  if (r == nullptr || index < 0) return std::nullopt;
  const auto* next = static_cast<const PasHighlighterRange*>(StoredRange(line + 1));
  const bool nest = (filter.flags & 1) != 0;
  std::vector<int> types;  // from the top down
  for (const CustomCodeFoldBlock* b = r->Top; b != nullptr && b->Parent() != nullptr; b = b->Parent()) {
    if (nest || b->BlockType() < kPasBlockTypeCount)
      types.push_back(static_cast<int>(b->BlockType() % kPasBlockTypeCount));
  }
  const int drop = next == nullptr ? 0 : -(nest ? next->LastLineNestFix : next->LastLineFoldFix);
  const int total = static_cast<int>(types.size()) - std::max(drop, 0);
  if (index >= total) return std::nullopt;
  return types[static_cast<size_t>(std::max(drop, 0) + total - 1 - index)];
}

int PasHighlighter::FoldLastLine(int line, int index, FoldFilter /*filter*/) {
  const FoldNodeInfo node = FoldNodeList(line)->Item(index, {FaFold, FaOpensFold});
  if (node.Actions.Has(FaNone)) return -1;
  if (node.Actions.Has(FaPairOpener)) return line;
  const FoldFilter group{node.Group, 0};
  const int n = TextLineCount();
  for (int l = line + 1; l < n; ++l) {
    if (FoldMinLevel(l, group) < node.FoldLevelAfter) return l;
  }
  return n - 1;
}

int PasHighlighter::FoldSpanLines(int line, int index) {
  const FoldNodeInfo node = FoldNodeList(line)->Item(index, {FaFold, FaOpensFold});
  if (node.Actions.Has(FaNone)) return -1;
  if (node.Actions.Has(FaPairOpener)) return 0;
  int e = FoldLastLine(line, index);
  const FoldFilter group{node.Group, 0};
  if (FoldMinLevel(e, group) < FoldEndLevel(e, group)) --e;
  return e - line;
}

int PasHighlighter::FoldNodeGroup(int line, int index, bool closing) {
  const FoldNodeInfo node =
      FoldNodeList(line)->Item(index, closing ? FoldActions{FaFold, FaClosesFold} : FoldActions{FaFold, FaOpensFold});
  if (node.Actions.Has(FaNone)) return 0;
  if (node.BlockType == BlkIfDef) return 3;
  if (node.BlockType == BlkRegion) return 2;
  return 1;
}

// --- dividers

DividerDrawSetting PasHighlighter::DividerSetting(int line) {
  const int n = TextLineCount();
  if (line <= 0 || line >= n) return {};
  const FoldFilter nest{1, 1};
  const int closed = FoldsClosedAt(line, nest);
  if (closed <= 0 || FoldMinLevel(line, nest) != FoldEndLevel(line, nest)) return {};

  auto typeOf = [](const CustomCodeFoldBlock* b) { return static_cast<int>(b->BlockType() % kPasBlockTypeCount); };
  auto colourOf = [&](const CustomCodeFoldBlock* block) -> Color {
    const int t = typeOf(block);
    auto simple = [&](int cfg) {
      const DividerDrawConfig& c = *dividers_[static_cast<size_t>(cfg)];
      return c.MaxDrawDepth() > 0 ? c.TopColor() : clNone;
    };
    auto byCount = [&](int cfg, int count, int allowance) {
      const DividerDrawConfig& c = *dividers_[static_cast<size_t>(cfg)];
      if (count > c.MaxDrawDepth() - allowance) return clNone;
      return count == 0 ? c.TopColor() : c.NestColor();
    };
    switch (t) {
      case BlkUnitPart: return simple(0);
      case BlkUses: return simple(1);
      case BlkSection: return simple(2);
      case BlkRoutineBegin: return simple(7);
      case BlkRoutine:
      case BlkLocalSection: {
        int count = 0;
        const CustomCodeFoldBlock* b = block->Parent();
        if (t == BlkLocalSection && b != nullptr) b = b->Parent();
        for (; b != nullptr && b->Parent() != nullptr; b = b->Parent()) count += typeOf(b) == BlkRoutine ? 1 : 0;
        return byCount(t == BlkRoutine ? 6 : 3, count, 1);
      }
      case BlkClass:
      case BlkRecord: {
        int count = 0;
        int cfg = 4;
        for (const CustomCodeFoldBlock* b = block->Parent(); b != nullptr && b->Parent() != nullptr; b = b->Parent()) {
          const int bt = typeOf(b);
          if (bt == BlkSection || bt == BlkLocalSection) break;
          if (bt == BlkRoutine) cfg = 5;
          if (bt == BlkClass || bt == BlkRecord) ++count;
        }
        return byCount(cfg, count, 1);
      }
      case BlkTry: {
        int count = 0;
        for (const CustomCodeFoldBlock* b = block->Parent(); b != nullptr && b->Parent() != nullptr; b = b->Parent()) {
          const int bt = typeOf(b);
          if (bt == BlkRoutine) break;
          if (bt == BlkTry) ++count;
        }
        return byCount(8, count, 1);
      }
      case BlkBegin:
      case BlkRepeat:
      case BlkAsm:
      case BlkCase: {
        int count = 0;
        for (const CustomCodeFoldBlock* b = block->Parent(); b != nullptr && b->Parent() != nullptr; b = b->Parent()) {
          const int bt = typeOf(b);
          if (bt == BlkRoutineBegin || bt == BlkRoutine) break;
          if (bt == BlkBegin || bt == BlkRepeat || bt == BlkAsm || bt == BlkCase) ++count;
        }
        const DividerDrawConfig& c = *dividers_[7];
        return count <= c.MaxDrawDepth() - 2 ? c.NestColor() : clNone;
      }
      default: return clNone;
    }
  };
  // The top `count` blocks of a stack after skipping `skip`, outermost first.
  auto topBlocks = [](const PasHighlighterRange* r, int skip, int count) {
    std::vector<const CustomCodeFoldBlock*> blocks;
    if (r == nullptr) return blocks;
    const CustomCodeFoldBlock* b = r->Top;
    for (; skip > 0 && b != nullptr && b->Parent() != nullptr; --skip) b = b->Parent();
    for (; count > 0 && b != nullptr && b->Parent() != nullptr; --count) {
      blocks.push_back(b);
      b = b->Parent();
    }
    std::reverse(blocks.begin(), blocks.end());
    return blocks;
  };

  const auto* r = static_cast<const PasHighlighterRange*>(StoredRange(line));
  const auto* next = static_cast<const PasHighlighterRange*>(StoredRange(line + 1));
  const auto* prev = static_cast<const PasHighlighterRange*>(StoredRange(line - 1));
  const int byNext = next != nullptr ? -next->LastLineNestFix : 0;
  for (const CustomCodeFoldBlock* b : topBlocks(r, 0, byNext)) {
    if (Color c = colourOf(b); c != clNone) return {c};
  }
  const int byThis = r != nullptr ? -r->LastLineNestFix : 0;
  for (const CustomCodeFoldBlock* b : topBlocks(prev, byThis, closed - byNext)) {
    if (Color c = colourOf(b); c != clNone) return {c};
  }
  return {};
}

// --- the window's set-up

std::unique_ptr<CustomHighlighter> CreateWindowPas() {
  auto hl = std::make_unique<PasHighlighter>();
  hl->AsmAttri()->SetForeground(clMoneyGreen);
  hl->CommentAttri()->SetForeground(clGray);
  hl->IdentifierAttri()->SetForeground(clBlack);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->NumberAttri()->SetForeground(clBlue);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->StringAttri()->SetForeground(clPurple);
  hl->SymbolAttri()->SetForeground(clNavy);
  hl->DirectiveAttri()->SetForeground(clTeal);
  hl->SetCompilerMode(pcmFPC);
  hl->SetNestedComments(true);
  hl->SetExtendedKeywordsMode(true);
  hl->SetDefaultFilter("Pascal files (*.pas,*.pp,*.dpr,*.dpk,*.inc)|*.pas;*.pp;*.dpr;*.dpk;*.inc");
  return hl;
}

bool SetPascalModeByName(CustomHighlighter& highlighter, std::string_view name) {
  auto* pas = dynamic_cast<PasHighlighter*>(&highlighter);
  if (pas == nullptr) return false;
  static constexpr std::pair<std::string_view, PascalCompilerMode> kNames[] = {{"fpc", pcmFPC}, {"objfpc", pcmObjFPC},
                                                                               {"tp", pcmTP},   {"delphi", pcmDelphi},
                                                                               {"gpc", pcmGPC}, {"macpas", pcmMacPas}};
  for (const auto& [n, mode] : kNames) {
    if (n != name) continue;
    pas->BeginUpdate();
    pas->SetCompilerMode(mode);
    pas->SetNestedComments(true);  // the mode menu always turns nested comments back on
    pas->EndUpdate();
    return true;
  }
  return false;
}

int PasHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
