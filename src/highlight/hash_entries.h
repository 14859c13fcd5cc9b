// The keyword table of highlighters whose keyword sets change at run time: buckets indexed by a
// hash the highlighter computes itself, each bucket a chain of keywords ordered by length, and the
// routine that splits a comma-separated keyword list into single keywords.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/highlighter.h"

namespace ostrel {

// One keyword; it owns the rest of its chain.
class HashEntry {
 public:
  HashEntry(std::string keyword, std::int32_t kind);
  HashEntry(const HashEntry&) = delete;
  HashEntry& operator=(const HashEntry&) = delete;
  virtual ~HashEntry();

  // Links `newEntry` into the chain that begins with this entry (owned by `self`) so that the chain
  // stays ordered by length, equal lengths oldest first, and returns the chain's new head, which
  // takes over `self`. A keyword already in the chain (ignoring ASCII case) raises
  // "Keyword "%s" already in list" and leaves `self` and its chain untouched; `newEntry` is then
  // discarded.
  [[nodiscard]] virtual std::unique_ptr<HashEntry> InsertEntry(std::unique_ptr<HashEntry>&& self,
                                                               std::unique_ptr<HashEntry> newEntry);

  std::unique_ptr<HashEntry> NextEntry;
  std::int32_t KeyLength;
  std::string Keyword;
  std::int32_t Kind;
};

// The buckets; element i is the head of the chain of keywords whose hash is i, or null.
class HashEntryList {
 public:
  HashEntryList() = default;
  HashEntryList(const HashEntryList&) = delete;
  HashEntryList& operator=(const HashEntryList&) = delete;
  ~HashEntryList() { Clear(); }

  [[nodiscard]] int Count() const { return static_cast<int>(buckets_.size()); }
  // The head of bucket `index`; null outside the list. Never grows the list.
  [[nodiscard]] HashEntry* Get(int index) const {
    return index >= 0 && index < Count() ? buckets_[static_cast<size_t>(index)].get() : nullptr;
  }
  // Adds `entry` to bucket `index` (0 or more), growing the list as needed.
  void Set(int index, std::unique_ptr<HashEntry> entry);
  void Clear();

 private:
  std::vector<std::unique_ptr<HashEntry>> buckets_;
};

using KeywordCallback = std::function<void(std::string_view keyword, std::int32_t kind)>;

// Calls `callback` with each keyword of `keywordList` in order: a keyword is a longest run of
// characters in `identifierChars`; every other character separates keywords.
void ForEachKeyword(std::int32_t kind, std::string_view keywordList, const CharSet& identifierChars,
                    const KeywordCallback& callback);

}  // namespace ostrel
