#include "highlight/keyword_table.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

enum class Kind : std::uint8_t { Key, Type };

constexpr std::string_view kKeys[] = {"if", "else", "while", "do", "_x1", "a"};
constexpr std::string_view kTypes[] = {"int", "Int", "doublE"};
constexpr auto kSensitive =
    MakeKeywordTable<CaseSensitive>(JoinKeywords(KeywordsOf(kKeys, Kind::Key), KeywordsOf(kTypes, Kind::Type)));

constexpr std::string_view kFolded[] = {"begin", "END", "x-Y", "@media"};
constexpr auto kFolding = MakeKeywordSet<AsciiCaseFold>(kFolded);

// The table answers at compile time, so the languages' tables cost nothing at start-up.
static_assert(kSensitive.Find("while") == Kind::Key);
static_assert(!kSensitive.Contains("While"));
static_assert(kFolding.Find("BeGiN") == 0);

// A list with a word twice does not build; the checks the builder makes say why.
static_assert(CheckKeywords<CaseSensitive>(KeywordsOf(kKeys, 0)) == KeywordListError::None);
static_assert(CheckKeywords<CaseSensitive>(IndexedKeywords({"if", "If"})) == KeywordListError::None);
static_assert(CheckKeywords<AsciiCaseFold>(IndexedKeywords({"if", "If"})) == KeywordListError::Duplicate);
static_assert(CheckKeywords<CaseSensitive>(IndexedKeywords({"do", "if", "do"})) == KeywordListError::Duplicate);
static_assert(CheckKeywords<CaseSensitive>(IndexedKeywords({"do", ""})) == KeywordListError::EmptyWord);

// And MakeKeywordTable stops the compilation on such a list: a constant that needs it is no
// constant expression.
template <auto Words>
concept BuildsTable = requires {
  typename std::integral_constant<std::size_t, MakeKeywordTable<AsciiCaseFold>(Words()).size()>;
};
static_assert(BuildsTable<[] { return IndexedKeywords({"if", "then"}); }>);
static_assert(!BuildsTable<[] { return IndexedKeywords({"if", "then", "IF"}); }>);

TEST(KeywordTable, CaseSensitiveTableMatchesExactSpellingOnly) {
  struct Case {
    std::string_view word;
    std::optional<Kind> kind;
  };
  const Case cases[] = {
      {"if", Kind::Key},        {"IF", std::nullopt},   {"int", Kind::Type},         {"Int", Kind::Type},
      {"INT", std::nullopt},    {"doublE", Kind::Type}, {"double", std::nullopt},    {"a", Kind::Key},
      {"_x1", Kind::Key},       {"_x2", std::nullopt},  {"", std::nullopt},          {"whil", std::nullopt},
      {"whilee", std::nullopt}, {"i", std::nullopt},    {"elsewhere", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(kSensitive.Find(c.word), c.kind) << c.word;
}

TEST(KeywordTable, FoldingTableIgnoresAsciiLetterCaseOnly) {
  struct Case {
    std::string_view word;
    std::optional<std::uint16_t> index;
  };
  const Case cases[] = {
      {"begin", 0},
      {"BEGIN", 0},
      {"bEgIn", 0},
      {"end", 1},
      {"End", 1},
      {"X-y", 2},
      {"x-y", 2},
      {"x_y", std::nullopt},
      {"x\x0dy", std::nullopt},
      {"@MEDIA", 3},
      // '@' and '`' differ from each other only in the bit that folds letters.
      {"`media", std::nullopt},
      {"beg\xc9n", std::nullopt},
      {"begi", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(kFolding.Find(c.word), c.index) << c.word;
}

// The word is read in place: a span in the middle of a line matches without its neighbours.
TEST(KeywordTable, LooksUpASpanOfALine) {
  const std::string line = "xwhiley";
  EXPECT_EQ(kSensitive.Find(std::string_view(line).substr(1, 5)), Kind::Key);
  EXPECT_FALSE(kSensitive.Contains(std::string_view(line).substr(0, 6)));
}

// Bytes above 127 take part like any other: a word of them is found, and not by its ASCII case.
TEST(KeywordTable, BytesAbove127MatchThemselves) {
  static constexpr std::string_view words[] = {"caf\xc3\xa9", "\xff"};
  constexpr auto table = MakeKeywordSet<AsciiCaseFold>(words);
  EXPECT_EQ(table.Find("CAF\xc3\xa9"), 0);
  EXPECT_FALSE(table.Contains("caf\xc3\x89"));
  EXPECT_EQ(table.Find("\xff"), 1);
  EXPECT_FALSE(table.Contains("\xdf"));
}

// Words are turned away by their length before they are read; keywords on both sides of the
// lengths that check knows one by one must still be found, and only they.
TEST(KeywordTable, FindsKeywordsOfEveryLengthAndNoWordOfAnotherLength) {
  const std::string k63(63, 'a'), k64(64, 'b'), k100(100, 'c');
  const std::string_view words[] = {"x", "abc", k63, k64, k100};
  KeywordListError error{};
  const auto table = KeywordTable<CaseSensitive, std::uint16_t, 5>::Build(IndexedKeywords(words), error);
  ASSERT_EQ(error, KeywordListError::None);
  for (std::uint16_t i = 0; i < 5; ++i) EXPECT_EQ(table.Find(words[i]), i) << words[i].size();
  for (const std::string& absent :
       {std::string(), std::string("ab"), std::string(62, 'a'), std::string(64, 'a'), std::string(63, 'b'),
        std::string(65, 'b'), std::string(99, 'c'), std::string(101, 'c'), std::string(300, 'c')}) {
    EXPECT_FALSE(table.Contains(absent)) << absent.size();
  }
}

}  // namespace
}  // namespace ostrel
