// What the parts of the Pascal highlighter share and nobody else needs: the character classes,
// the named sets of block types, and the few small members the scanner calls for most tokens
// (kept inline here, so that spreading the class over several files costs the scanner no calls).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "highlight/lang/pas.h"

namespace ostrel::pas_internal {

inline constexpr std::array<bool, 256> kIdentChar = [] {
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
inline bool StartsWithNoCase(const char* text, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (text[i] == 0 || Lower(text[i]) != word[i]) return false;
  }
  return true;
}

inline bool EqualsNoCase(std::string_view a, std::string_view lowerWord) {
  if (a.size() != lowerWord.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != lowerWord[i]) return false;
  }
  return true;
}

// A set of block types, one bit for each.
using BlockTypeSet = std::uint32_t;
static_assert(kPasBlockTypeCount <= 32);

constexpr BlockTypeSet Blocks(std::initializer_list<PascalBlockType> types) {
  BlockTypeSet b = 0;
  for (PascalBlockType t : types) b |= 1u << t;
  return b;
}
// Whether `type` (a top type, -1 for none) is in `set`.
constexpr bool In(BlockTypeSet set, int type) { return type >= 0 && type < 32 && (set & (1u << type)) != 0; }

// Statements that a `;` ends: «if», and «for», «while», «with» and «else» with their bodies.
inline constexpr BlockTypeSet kStatementBlocks = Blocks({BlkIfThen, BlkFor, BlkWhile, BlkWith, BlkIfElse});
// The statements of those whose body is under way; an «else» or an «end» ends them.
inline constexpr BlockTypeSet kBodyStatements = Blocks({BlkFor, BlkWhile, BlkWith, BlkIfElse});
// Blocks that hold statements.
inline constexpr BlockTypeSet kCodeBlocks = Blocks({BlkBegin, BlkRoutineBegin, BlkTry, BlkExcept, BlkRepeat, BlkCase,
                                                    BlkIfThen, BlkFor, BlkWhile, BlkWith, BlkIfElse, BlkCaseElse});
// Code a routine, a unit part or an «until»/«except» closes when it is still open.
inline constexpr BlockTypeSet kCodeAndAsmBlocks = kCodeBlocks | Blocks({BlkAsm});
// Where «var», «const», «type» and «label» open a declaration section.
inline constexpr BlockTypeSet kDeclarationPlaces =
    Blocks({BlkRoutine, BlkSection, BlkLocalSection, BlkUnitPart, BlkProgram, BlkUnit, BlkFile});
// Where a calling convention («cdecl», «stdcall» ...) is a keyword.
inline constexpr BlockTypeSet kRoutineDirectivePlaces = Blocks(
    {BlkRoutine, BlkSection, BlkLocalSection, BlkClass, BlkClassSection, BlkUnitPart, BlkProgram, BlkRecord, BlkFile});
inline constexpr BlockTypeSet kClassLike = Blocks({BlkClass, BlkClassSection, BlkRecord});
inline constexpr BlockTypeSet kSections = Blocks({BlkSection, BlkLocalSection});
// Where `:` and `=` start a declaration that runs to the next `;`.
inline constexpr BlockTypeSet kDeclarationBlocks =
    Blocks({BlkSection, BlkLocalSection, BlkClass, BlkClassSection, BlkRecord});
// Where «uses» opens a clause.
inline constexpr BlockTypeSet kUsesPlaces = Blocks({BlkUnitPart, BlkProgram, BlkUnit, BlkFile});

}  // namespace ostrel::pas_internal

namespace ostrel {

inline PasHighlighterRange& PasHighlighter::Range() const { return *static_cast<PasHighlighterRange*>(CurrentRange()); }

inline int PasHighlighter::TopType(int depth) const {
  const CustomCodeFoldBlock* b = CurrentRange()->Top;
  while (b != nullptr && depth > 0) {
    b = b->Parent();
    --depth;
  }
  return b != nullptr ? static_cast<int>(b->BlockType() % kPasBlockTypeCount) : -1;
}

inline void PasHighlighter::CloseStatementBlocks() {
  while (pas_internal::In(pas_internal::kStatementBlocks, TopType())) EndPascalBlock(true);
}

}  // namespace ostrel
