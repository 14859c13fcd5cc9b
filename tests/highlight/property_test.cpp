// Runs the property harness for every language in the registry (and each of its variants), so a
// language joins as soon as its registry entry has a factory.
#include <gtest/gtest.h>

#include <cstdlib>

#include "highlight/lang/registry.h"
#include "highlight/property_harness.h"

namespace ostrel {
namespace {

// An empty variant stands for the language as its factory creates it.
struct Subject {
  std::string language;
  std::string variant;
};

// Lists each language that has a factory, followed by its variants, so one with two variants gives
// three subjects.
std::vector<Subject> Subjects() {
  std::vector<Subject> subjects;
  for (const Language& l : Languages()) {
    if (l.create == nullptr) continue;
    subjects.push_back({std::string(l.name), ""});
    for (std::string_view v : l.variants) subjects.push_back({std::string(l.name), std::string(v)});
  }
  return subjects;
}

// GoogleTest finds this through the argument's namespace, so it must stay in the same one as
// Subject.
void PrintTo(const Subject& s, std::ostream* os) { *os << s.language << (s.variant.empty() ? "" : "/") << s.variant; }

class HighlighterProperties : public testing::TestWithParam<Subject> {};

// The environment can replace the seed and the number of rounds without a rebuild; 0 rounds leaves
// out the edits.
TEST_P(HighlighterProperties, CoverageIncrementalRescanAndLineEnds) {
  const Subject& s = GetParam();
  const Language* language = FindLanguage(s.language);
  test::PropertyOptions options;
  if (const char* seed = std::getenv("OSTREL_PROPERTY_SEED")) options.seed = static_cast<std::uint32_t>(std::atoi(seed));
  if (const char* rounds = std::getenv("OSTREL_PROPERTY_ROUNDS")) options.rounds = std::atoi(rounds);
  options.coverage = test::CoverageOptionsFor(s.language);
  // The path uses the language name alone, so variants share its examples.
  auto fragments = test::ExampleFragments(std::string(OSTREL_EXAMPLES_DIR) + "/" + s.language);
  test::CheckHighlighterProperties(
      [&] {
        // EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value.
        auto hl = language->create();
        if (!s.variant.empty()) {
          EXPECT_TRUE(language->setVariant(*hl, s.variant));
        }
        return hl;
      },
      fragments, options);
}

// Test names allow only letters, digits and underscores, so the variant is joined with "_" here
// and not with the "/" of PrintTo.
INSTANTIATE_TEST_SUITE_P(Languages, HighlighterProperties, testing::ValuesIn(Subjects()),
                         [](const testing::TestParamInfo<Subject>& info) {
                           return info.param.language + (info.param.variant.empty() ? "" : "_" + info.param.variant);
                         });

}  // namespace
}  // namespace ostrel
