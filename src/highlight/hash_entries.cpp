/*
 * Keeps keywords in hash buckets, each a chain sorted by length, and cuts keyword lists into
 * single words. HashEntryList::Set grows the bucket vector and hands a filled bucket to its head's
 * InsertEntry, whose result becomes the new head. The caller computes the bucket index, and
 * duplicates are detected only within one bucket.
 */
#include "highlight/hash_entries.h"

namespace ostrel {

namespace {

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

// KeyLength is declared before Keyword, so the size is read before the string is moved away.
HashEntry::HashEntry(std::string keyword, std::int32_t kind)
    : KeyLength(static_cast<std::int32_t>(keyword.size())), Keyword(std::move(keyword)), Kind(kind) {}

HashEntry::~HashEntry() {
  // Unlink the chain one entry at a time: a long bucket must not recurse once per entry.
  std::unique_ptr<HashEntry> next = std::move(NextEntry);
  while (next) next = std::move(next->NextEntry);
}

std::unique_ptr<HashEntry> HashEntry::InsertEntry(std::unique_ptr<HashEntry>&& self,
                                                  std::unique_ptr<HashEntry> newEntry) {
  if (!newEntry) return std::move(self);
  // Every entry the insertion passes is compared first, so a duplicate throws before anything moves.
  for (const HashEntry* e = this; e != nullptr && e->KeyLength <= newEntry->KeyLength; e = e->NextEntry.get()) {
    if (SameIgnoringAsciiCase(e->Keyword, newEntry->Keyword)) {
      throw HighlightError("Keyword \"" + e->Keyword + "\" already in list");
    }
  }
  if (newEntry->KeyLength < KeyLength) {
    newEntry->NextEntry = std::move(self);
    return newEntry;
  }
  // Passing equal lengths keeps the oldest first: a new 4 in a chain of lengths 2, 4, 7 lands
  // between 4 and 7.
  HashEntry* at = this;
  while (at->NextEntry && at->NextEntry->KeyLength <= newEntry->KeyLength) at = at->NextEntry.get();
  newEntry->NextEntry = std::move(at->NextEntry);
  at->NextEntry = std::move(newEntry);
  return std::move(self);
}

void HashEntryList::Set(int index, std::unique_ptr<HashEntry> entry) {
  if (index < 0) return;
  const auto i = static_cast<size_t>(index);
  if (i >= buckets_.size()) buckets_.resize(i + 1);
  std::unique_ptr<HashEntry>& head = buckets_[i];
  if (head) {
    // InsertEntry takes the head by reference, so when it throws on a duplicate the bucket still
    // owns its chain.
    head = head->InsertEntry(std::move(head), std::move(entry));
  } else {
    head = std::move(entry);
  }
}

void HashEntryList::Clear() { buckets_.clear(); }

void ForEachKeyword(std::int32_t kind, std::string_view keywordList, const CharSet& identifierChars,
                    const KeywordCallback& callback) {
  if (!callback || keywordList.empty()) return;
  const auto inSet = [&](char c) { return identifierChars.test(static_cast<unsigned char>(c)); };
  size_t p = 0;
  const size_t n = keywordList.size();
  while (true) {
    while (p < n && !inSet(keywordList[p])) ++p;
    if (p == n) return;
    const size_t start = p;
    while (p < n && inSet(keywordList[p])) ++p;
    // The view points into keywordList, so a callback that keeps the keyword beyond the list's
    // lifetime must copy it.
    callback(keywordList.substr(start, p - start), kind);
    // The separator that ended the keyword is passed over with it.
    if (p == n || p + 1 == n) return;
    ++p;
  }
}

}  // namespace ostrel
