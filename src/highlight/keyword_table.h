// The keyword table of languages whose keyword sets are fixed: built by the compiler from a list
// of words, each with a value (a token kind or a small id), and asked with a span of the line
// without copying it. A list with two equal words, or whose words the hash spreads too badly,
// does not compile. Keyword sets that change at run time (SQL's dialects) use hash_entries.h.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel {

// How a table compares characters: a word matches a keyword when both fold to the same
// characters. The hash is taken over folded characters, so words that match hash alike.
struct CaseSensitive {
  static constexpr char Fold(char c) { return c; }
};

// ASCII letters without regard to case; every other byte only matches itself. Folding is one
// load from a table: the lookups fold every byte of every word they hash or compare, and the
// arithmetic took five instructions a byte.
struct AsciiCaseFold {
  static constexpr char Fold(char c) { return kLower[static_cast<unsigned char>(c)]; }

 private:
  static constexpr std::array<char, 256> kLower = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return t;
  }();
};

template <typename Value>
struct Keyword {
  std::string_view text;
  Value value;
};

// Why a keyword list cannot become a table.
enum class KeywordListError : std::uint8_t {
  None,
  EmptyWord,  // an empty word would match nothing but the empty span
  TooLong,    // words are at most 255 bytes
  Duplicate,  // two words that fold to the same characters
  LongProbe,  // the hash puts a word too far from its home slot
};

// An open-addressing table with linear probing, filled at most to a quarter so that a word that
// is not listed (the common case: identifiers) mostly meets an empty slot at once. Every keyword
// lies within kMaxProbe slots of its home slot; the build checks it, so a lookup's cost is bounded.
template <typename Fold, typename Value, std::size_t N>
class KeywordTable {
 public:
  static constexpr std::size_t kSlotCount = std::bit_ceil(N * 4 < 8 ? 8 : N * 4);
  static constexpr int kMaxProbe = 8;
  static_assert(N > 0 && N < 0xFFFF, "a table holds 1 to 65534 keywords");

  // The value of the listed word that `word` matches, or none. A word whose length no keyword
  // has is turned away before its bytes are read.
  [[nodiscard]] constexpr std::optional<Value> Find(std::string_view word) const {
    if (!MayHoldLength(word.size())) return std::nullopt;
    std::uint32_t hash = 0;
    for (char c : word) hash = HashStep(hash, c);
    return Probe(word, hash);
  }

  // The same for a scanner that summed HashStep over the word while it measured it, which saves
  // a second pass over the word.
  static constexpr std::uint32_t HashStep(std::uint32_t hash, char c) {
    return hash + static_cast<unsigned char>(Fold::Fold(c));
  }
  [[nodiscard]] constexpr std::optional<Value> FindHashed(std::string_view word, std::uint32_t hash) const {
    if (!MayHoldLength(word.size())) return std::nullopt;
    return Probe(word, hash);
  }

  [[nodiscard]] constexpr bool Contains(std::string_view word) const { return Find(word).has_value(); }

  [[nodiscard]] static constexpr std::size_t size() { return N; }

  // Builds the table; `error` tells why it could not (the table is then unusable).
  static constexpr KeywordTable Build(const std::array<Keyword<Value>, N>& words, KeywordListError& error) {
    KeywordTable t;
    error = KeywordListError::None;
    t.slots_.fill(kEmpty);
    t.minLength_ = 255;
    for (std::size_t i = 0; i < N; ++i) {
      const std::string_view text = words[i].text;
      if (text.empty()) return error = KeywordListError::EmptyWord, t;
      if (text.size() > 255) return error = KeywordListError::TooLong, t;
      std::uint32_t hash = 0;
      for (char c : text) hash = HashStep(hash, c);
      std::size_t at = Home(hash, text.size());
      for (int probe = 0; t.slots_[at] != kEmpty; ++probe, at = (at + 1) & (kSlotCount - 1)) {
        const Entry& e = t.entries_[t.slots_[at]];
        if (e.hash == hash && e.text.size() == text.size() && Same(e.text, text)) {
          return error = KeywordListError::Duplicate, t;
        }
        if (probe == kMaxProbe) return error = KeywordListError::LongProbe, t;
      }
      t.slots_[at] = static_cast<std::uint16_t>(i);
      t.entries_[i] = {text, hash, words[i].value};
      if (text.size() < kMaskedLengths) t.lengths_ |= std::uint64_t{1} << text.size();
      if (text.size() < t.minLength_) t.minLength_ = static_cast<std::uint8_t>(text.size());
      if (text.size() > t.maxLength_) t.maxLength_ = static_cast<std::uint8_t>(text.size());
    }
    return t;
  }

 private:
  static constexpr std::uint16_t kEmpty = 0xFFFF;
  static constexpr std::size_t kMaskedLengths = 64;

  // Whether some keyword has `length` bytes: exactly for the lengths the mask holds, within the
  // shortest and the longest keyword beyond. Most identifiers fail here for a sparse list (a
  // handful of keywords of a few lengths), which saves hashing them.
  [[nodiscard]] constexpr bool MayHoldLength(std::size_t length) const {
    if (length < kMaskedLengths) return ((lengths_ >> length) & 1) != 0;
    return length - minLength_ <= static_cast<std::size_t>(maxLength_ - minLength_);
  }

  [[nodiscard]] constexpr std::optional<Value> Probe(std::string_view word, std::uint32_t hash) const {
    for (std::size_t at = Home(hash, word.size());; at = (at + 1) & (kSlotCount - 1)) {
      const std::uint16_t index = slots_[at];
      if (index == kEmpty) return std::nullopt;
      const Entry& e = entries_[index];
      if (e.hash == hash && e.text.size() == word.size() && Same(e.text, word)) return e.value;
    }
  }

  struct Entry {
    std::string_view text;
    std::uint32_t hash = 0;
    Value value{};
  };

  // The hash is the sum of the folded bytes (one add per byte, so a scanner can keep it as it
  // goes); mixed with the length, the top bits of a multiplicative mix pick the slot.
  static constexpr std::size_t Home(std::uint32_t hash, std::size_t length) {
    const std::uint32_t mixed = (hash ^ (static_cast<std::uint32_t>(length) << 16)) * 0x9E3779B1u;
    return static_cast<std::size_t>(mixed >> (32 - std::countr_zero(kSlotCount)));
  }

  static constexpr bool Same(std::string_view listed, std::string_view word) {
    for (std::size_t i = 0; i < listed.size(); ++i) {
      if (Fold::Fold(listed[i]) != Fold::Fold(word[i])) return false;
    }
    return true;
  }

  std::array<std::uint16_t, kSlotCount> slots_{};
  std::array<Entry, N> entries_{};
  std::uint64_t lengths_ = 0;  // bit n: a keyword of n bytes, for n below kMaskedLengths
  std::uint8_t minLength_ = 0;
  std::uint8_t maxLength_ = 0;
};

// Whether `words` would make a table, and if not why: the same check the builders below make.
template <typename Fold, typename Value, std::size_t N>
constexpr KeywordListError CheckKeywords(const std::array<Keyword<Value>, N>& words) {
  KeywordListError error{};
  (void)KeywordTable<Fold, Value, N>::Build(words, error);
  return error;
}

// The table of `words`; a faulty list stops the compilation.
template <typename Fold, typename Value, std::size_t N>
consteval KeywordTable<Fold, Value, N> MakeKeywordTable(const std::array<Keyword<Value>, N>& words) {
  KeywordListError error{};
  const auto table = KeywordTable<Fold, Value, N>::Build(words, error);
  if (error == KeywordListError::EmptyWord) throw "a keyword list holds an empty word";
  if (error == KeywordListError::TooLong) throw "a keyword is longer than 255 bytes";
  if (error == KeywordListError::Duplicate) throw "a keyword list holds a word twice";
  if (error == KeywordListError::LongProbe) throw "the keyword hash spreads this list too badly";
  return table;
}

template <typename Fold, typename Value, std::size_t N>
consteval KeywordTable<Fold, Value, N> MakeKeywordTable(const Keyword<Value> (&words)[N]) {
  return MakeKeywordTable<Fold>(std::to_array(words));
}

// The words of one list, each valued by its index in the list.
template <std::size_t N>
constexpr std::array<Keyword<std::uint16_t>, N> IndexedKeywords(const std::string_view (&words)[N]) {
  std::array<Keyword<std::uint16_t>, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = {words[i], static_cast<std::uint16_t>(i)};
  return out;
}

// The words of one list, all with the same value.
template <typename Value, std::size_t N>
constexpr std::array<Keyword<Value>, N> KeywordsOf(const std::string_view (&words)[N], Value value) {
  std::array<Keyword<Value>, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = {words[i], value};
  return out;
}

// Several lists as one, in order.
template <typename Value, std::size_t... Ns>
constexpr std::array<Keyword<Value>, (Ns + ...)> JoinKeywords(const std::array<Keyword<Value>, Ns>&... lists) {
  std::array<Keyword<Value>, (Ns + ...)> out{};
  std::size_t i = 0;
  ((std::ranges::copy(lists, out.begin() + static_cast<std::ptrdiff_t>(i)), i += Ns), ...);
  return out;
}

// A table whose value is the index of the word in `words`.
template <typename Fold, std::size_t N>
consteval KeywordTable<Fold, std::uint16_t, N> MakeKeywordSet(const std::string_view (&words)[N]) {
  return MakeKeywordTable<Fold>(IndexedKeywords(words));
}

}  // namespace ostrel
