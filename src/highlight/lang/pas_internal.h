// What the parts of the Pascal highlighter share and nobody else needs: the character classes,
// the named sets of block types, and the small accessors every part calls on its hot paths (kept
// inline here, so splitting the class over several files costs the scanner no calls).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "highlight/lang/pas.h"

namespace ostrel::pas_internal {

// Letters by their place in the alphabet (either case), '_' 27, digits 28..37, all else 0.
inline constexpr std::array<std::uint8_t, 256> kHash = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<std::uint8_t>(c - 'A' + 1);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<std::uint8_t>(c - 'a' + 1);
  t['_'] = 27;
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<std::uint8_t>(28 + c - '0');
  return t;
}();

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

constexpr std::uint32_t Bits(std::initializer_list<int> types) {
  std::uint32_t b = 0;
  for (int t : types) b |= 1u << t;
  return b;
}
inline constexpr std::uint32_t kStatementBlocks = Bits({23, 24, 25, 26, 27});
inline constexpr std::uint32_t kCodeBlocks = Bits({0, 1, 13, 14, 15, 17, 23, 24, 25, 26, 27, 28});
inline constexpr std::uint32_t kDeclarationPlaces = Bits({3, 5, 6, 9, 10, 11, 30});
inline constexpr std::uint32_t kRoutineDirectivePlaces = Bits({3, 5, 6, 7, 8, 9, 10, 12, 30});
inline constexpr std::uint32_t kClassLike = Bits({7, 8, 12});
constexpr bool In(std::uint32_t set, int type) { return type >= 0 && type < 32 && (set & (1u << type)) != 0; }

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

}  // namespace ostrel
