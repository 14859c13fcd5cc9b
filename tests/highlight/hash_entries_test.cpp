/*
 * Exercises a list of keyword chains, one per bucket, and the function that cuts a keyword string
 * into words. Add places a word in a bucket the test picks itself, so no hash function takes part,
 * and Chain reads the bucket back in link order. Each entry owns the next through NextEntry, which
 * is why insertion and destruction are also tried on bare entries without a list.
 */
#include "highlight/hash_entries.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// An empty or unknown bucket has a null head and gives an empty result.
std::vector<std::string> Chain(const HashEntryList& list, int bucket) {
  std::vector<std::string> words;
  for (const HashEntry* e = list.Get(bucket); e != nullptr; e = e->NextEntry.get()) words.push_back(e->Keyword);
  return words;
}

void Add(HashEntryList& list, int bucket, const std::string& word, std::int32_t kind = 0) {
  list.Set(bucket, std::make_unique<HashEntry>(word, kind));
}

TEST(HashEntry, NewEntryTakesLengthKeywordAndKind) {
  HashEntry e("Select", 6);
  EXPECT_EQ(e.KeyLength, 6);
  EXPECT_EQ(e.Keyword, "Select");
  EXPECT_EQ(e.Kind, 6);
  EXPECT_EQ(e.NextEntry, nullptr);
}

TEST(HashEntryList, ChainsAreOrderedByLengthWithEqualLengthsOldestFirst) {
  HashEntryList list;
  for (const char* w : {"abc", "ab", "xyz"}) Add(list, 5, w);
  EXPECT_EQ(Chain(list, 5), (std::vector<std::string>{"ab", "abc", "xyz"}));

  // New words go behind those of equal length: "mid" and "qqq" follow "abc" and "xyz" from the
  // first round.
  for (const char* w : {"long_word", "a", "mid", "zz", "qqq", "b"}) Add(list, 5, w);
  EXPECT_EQ(Chain(list, 5), (std::vector<std::string>{"a", "b", "ab", "zz", "abc", "xyz", "mid", "qqq", "long_word"}));
}

TEST(HashEntryList, DuplicateIgnoringCaseIsRefusedAndLeavesTheChainAsItWas) {
  HashEntryList list;
  Add(list, 7, "SELECT", 1);
  try {
    Add(list, 7, "Select", 2);
    FAIL() << "no exception";
  } catch (const HighlightError& e) {
    // The message quotes the stored spelling, not the one just refused.
    EXPECT_STREQ(e.what(), "Keyword \"SELECT\" already in list");
  }
  EXPECT_EQ(Chain(list, 7), std::vector<std::string>{"SELECT"});
  EXPECT_EQ(list.Get(7)->Kind, 1);

  // A duplicate that is not the head, behind shorter and beside equal-length entries.
  for (const char* w : {"a", "ab", "FROM_X", "tables", "longer_word"}) Add(list, 7, w);
  const auto before = Chain(list, 7);
  EXPECT_THROW(Add(list, 7, "TABLES"), HighlightError);
  EXPECT_THROW(Add(list, 7, "A"), HighlightError);
  EXPECT_THROW(Add(list, 7, "LONGER_WORD"), HighlightError);
  EXPECT_EQ(Chain(list, 7), before);
  // Only ASCII letters fold: these differ from the stored words.
  EXPECT_NO_THROW(Add(list, 7, "Ab_"));
  // These two differ only in a byte outside ASCII, so both fit in one chain.
  EXPECT_NO_THROW(Add(list, 7, "\xC3\xA4"));
  EXPECT_NO_THROW(Add(list, 7, "\xC3\x84"));
}

TEST(HashEntry, InsertEntryReturnsTheNewHead) {
  auto head = std::make_unique<HashEntry>("abc", 0);
  HashEntry* abc = head.get();
  // A null entry leaves the chain as it is. The call takes the chain over and returns its head, so
  // the result has to be assigned back.
  head = head->InsertEntry(std::move(head), nullptr);
  EXPECT_EQ(head.get(), abc);
  head = head->InsertEntry(std::move(head), std::make_unique<HashEntry>("ab", 0));
  EXPECT_EQ(head->Keyword, "ab");
  EXPECT_EQ(head->NextEntry.get(), abc);
  head = head->InsertEntry(std::move(head), std::make_unique<HashEntry>("xy", 0));
  EXPECT_EQ(head->Keyword, "ab");
  EXPECT_EQ(head->NextEntry->Keyword, "xy");
  EXPECT_THROW(head = head->InsertEntry(std::move(head), std::make_unique<HashEntry>("ABC", 0)), HighlightError);
  // A refused duplicate must leave the chain with the caller, although it was passed with
  // std::move.
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->NextEntry->NextEntry.get(), abc);
}

TEST(HashEntryList, WritingGrowsTheListAndReadingNeverDoes) {
  HashEntryList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Get(0), nullptr);
  Add(list, 200, "x");
  // Writing to bucket 200 makes room for 0 to 200, hence 201.
  EXPECT_EQ(list.Count(), 201);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(list.Get(i), nullptr) << i;
  EXPECT_EQ(list.Get(300), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
  EXPECT_EQ(list.Get(201), nullptr);
  EXPECT_EQ(list.Count(), 201);
  Add(list, 3, "y");
  EXPECT_EQ(list.Count(), 201);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Get(200), nullptr);
}

// Plain nested unique_ptr destruction would go one call deeper per entry and run out of stack at a
// million. Getting to SUCCEED is the whole check.
TEST(HashEntry, DestroyingAVeryLongChainDoesNotRecursePerEntry) {
  auto head = std::make_unique<HashEntry>("k", 0);
  HashEntry* tail = head.get();
  for (int i = 0; i < 1'000'000; ++i) {
    // Linked by hand, since InsertEntry refuses equal words.
    tail->NextEntry = std::make_unique<HashEntry>("k", 0);
    tail = tail->NextEntry.get();
  }
  head.reset();
  SUCCEED();
}

// extraChars joins letters, digits and underscore as characters that belong to a word.
struct SplitCase {
  const char* list;
  const char* extraChars;
  std::vector<std::string> words;
};

// A character outside the set ends a word, and empty pieces are dropped: "x,,y,z" gives three
// words.
TEST(ForEachKeyword, SplitsAtEveryCharacterOutsideTheSet) {
  const SplitCase cases[] = {
      {",,A,,B,", "", {"A", "B"}},
      {"end-exec", "", {"end", "exec"}},
      {"end-exec", "-", {"end-exec"}},
      {"LOCAL LOCATION", "", {"LOCAL", "LOCATION"}},
      {" interval ,date", "", {"interval", "date"}},
      {"$BODY$,WARNING", "", {"BODY", "WARNING"}},
      {"AQ$_AGENT,X#", "$#", {"AQ$_AGENT", "X#"}},
      {"@@ERROR,ABS", "@", {"@@ERROR", "ABS"}},
      {"last", "", {"last"}},
      {"a,b", "", {"a", "b"}},
      {"a,", "", {"a"}},
      {",,,", "", {}},
      {"x,,y,z", "", {"x", "y", "z"}},
  };
  for (const SplitCase& c : cases) {
    CharSet set = AlnumUnderscoreChars() | MakeCharSet(c.extraChars);
    std::vector<std::string> words;
    ForEachKeyword(4, c.list, set, [&](std::string_view w, std::int32_t kind) {
      EXPECT_EQ(kind, 4);
      words.emplace_back(w);
    });
    EXPECT_EQ(words, c.words) << c.list;
  }
}

TEST(ForEachKeyword, DoesNothingWithoutCallbackOrText) {
  int calls = 0;
  ForEachKeyword(0, "", AlnumUnderscoreChars(), [&](std::string_view, std::int32_t) { ++calls; });
  EXPECT_EQ(calls, 0);
  // An empty callback must be skipped rather than called.
  EXPECT_NO_THROW(ForEachKeyword(0, "a,b", AlnumUnderscoreChars(), KeywordCallback{}));
}

}  // namespace
}  // namespace ostrel
