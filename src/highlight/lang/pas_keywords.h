// The Pascal keyword tables: the words the scanner recognises, each with what it does to the
// structure (KeywordId), bucketed by the sum of their characters' hash values; and the word list
// WordIsKeyword answers from.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "highlight/lang/pas_internal.h"

namespace ostrel {

// What KeywordKind does with a word. The members up to Strict decide between keyword and
// identifier, and at most set a flag besides. From If on a word is a keyword wherever it stands,
// Package apart, and these members open or close blocks or steer the flags that later words are
// judged by.
enum class PasHighlighter::KeywordId : std::uint8_t {
  Plain,
  RoutineDirective,
  // Shared by «read» and «write», each of which makes the word after it a name.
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
  // «deprecated», «platform» and the like, which count only behind the declaration they mark.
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
  // Apart from Else because it does not pair with an «if»: open «if» blocks are closed on the way
  // to the «case».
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
  // Also «external» and «weakexternal»: the routine gets no body, so its block is closed at the
  // word.
  Forward,
  Property,
  Class,
  Object,
  Interface,
  // The «dispinterface», Objective-C and C++ class words, which open the same block as «class» but
  // also behind a `:`.
  ClassLike,
  // «implementation», «initialization» and «finalization». «interface» has its own member, as
  // behind `=` it starts a type instead of a part.
  UnitPart,
  Unit,
  // Also «library». With no interface part to come, it puts the scanner in the implementation part
  // at once.
  Program,
  Package,
  Uses,
  Record,
  Packed,
  Visibility
};

namespace pas_internal {

// The view does not own its characters, so a word put in the table has to outlive it; the string
// literals used here do.
struct KeywordEntry {
  std::string_view word;
  // The enum value as an int, the type Find returns so that -1 can stand for no match.
  int id;
};

// The keyword table: candidates by the sum of their characters' hash values.
template <typename Id>
class KeywordTable {
 public:
  explicit KeywordTable(std::initializer_list<std::pair<std::string_view, Id>> words) {
    for (const auto& [w, id] : words) {
      // The sum has to stay within 0 to 191 for each word added, as it picks the bucket directly.
      int sum = 0;
      // The cast makes a byte above 127 index the upper half of kHash instead of going negative
      // where char is signed.
      for (char c : w) sum += kHash[static_cast<unsigned char>(c)];
      buckets_[static_cast<size_t>(sum)].push_back({w, static_cast<int>(id)});
    }
  }
  // The id of the keyword spelled (in any case) by text[0..len), or -1.
  [[nodiscard]] int Find(int hash, const char* text, int len) const {
    // A long identifier can add up to more than a stored word can, so a sum outside the buckets is
    // simply no keyword.
    if (hash < 0 || hash >= 192) return -1;
    // The sum ignores the order of letters, so `ton` lands in the bucket of «Not»: equal sums only
    // make a candidate, and length and letters still have to agree.
    for (const KeywordEntry& e : buckets_[static_cast<size_t>(hash)]) {
      if (static_cast<int>(e.word.size()) != len) continue;
      bool same = true;
      for (int i = 0; i < len && same; ++i) {
        // Letters are compared by hash value, which is what lets `BEGIN` match «Begin»; it needs
        // kHash to give both cases of a letter the same value.
        same = kHash[static_cast<unsigned char>(text[i])] ==
               kHash[static_cast<unsigned char>(e.word[static_cast<size_t>(i)])];
      }
      if (same) return e.id;
    }
    return -1;
  }

 private:
  // Indexed by the sum. The size and the limit in Find have to change together.
  std::array<std::vector<KeywordEntry>, 192> buckets_;
};

template <typename KwId>
const KeywordTable<KwId>& Keywords() {
  // Built at the first call and kept for the life of the program, so a pointer to it stays good.
  // Capitals in the words do not matter to Find. A word goes in once: Find returns the first
  // match, so a second entry would not be reached, and a meaning that depends on place belongs in
  // KeywordKind.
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
inline const KeywordTable<PasHighlighter::KeywordId>* gKeywords = nullptr;

// The words WordIsKeyword knows, with the modes they count in: 3 everywhere, 1 in Delphi and the
// FPC modes, 2 only in the FPC modes.
inline const std::vector<std::pair<std::string_view, int>>& KeywordWords() {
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
    // Pairs sort by word first, so the list can be binary searched for a word that has been put in
    // lower case. Two entries for one word would stand side by side with the lower value first, so
    // a word should appear with one value only.
    std::sort(w.begin(), w.end());
    return w;
  }();
  return words;
}

}  // namespace pas_internal

}  // namespace ostrel
