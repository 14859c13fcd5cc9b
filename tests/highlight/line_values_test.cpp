#include "highlight/line_values.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// Inserting, erasing and setting lines anywhere, held in memory or not, reads back as a plain
// vector of values does.
TEST(LineValues, BehaveAsAPlainVector) {
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    LineValues<std::string> values;
    std::vector<std::string> model;
    for (int op = 0; op < 60; ++op) {
      const size_t at = model.empty() ? 0 : rng() % (model.size() + 1);
      switch (rng() % 4) {
        case 0: {
          const size_t n = rng() % (rng() % 8 == 0 ? 3000 : 5);
          values.Insert(at, n);
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), n, std::string());
          break;
        }
        case 1: {
          const size_t n = std::min<size_t>(rng() % 4, model.size() - std::min(at, model.size()));
          values.Erase(at, n);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                      model.begin() + static_cast<std::ptrdiff_t>(at + n));
          break;
        }
        default:
          if (model.empty()) break;
          const size_t line = std::min(at, model.size() - 1);
          const std::string value = rng() % 3 == 0 ? std::string() : std::to_string(rng() % 100);
          values.Set(line, value);
          model[line] = value;
      }
      ASSERT_EQ(values.Count(), model.size()) << "round " << round << " op " << op;
      for (size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(values.Get(i), model[i]) << "round " << round << " op " << op << " line " << i;
        const std::string* found = values.Find(i);
        if (found != nullptr) {
          ASSERT_EQ(*found, model[i]);
        }
      }
    }
  }
}

// A text whose lines are never set holds none of them, however long it is; setting a default
// value does not bring a line in either.
TEST(LineValues, UnsetLinesAreNotHeld) {
  LineValues<const void*> values;
  values.Insert(0, 1'000'000);
  values.Set(999'999, nullptr);
  EXPECT_EQ(values.Find(0), nullptr);
  EXPECT_EQ(values.Find(999'999), nullptr);
  EXPECT_EQ(values.Get(999'999), nullptr);
  static int marker;
  values.Set(10, &marker);
  ASSERT_NE(values.Find(10), nullptr);
  EXPECT_EQ(values.Get(10), &marker);
  EXPECT_EQ(values.Find(999'999), nullptr);
  values.Insert(0, 5);  // moves the held line down
  EXPECT_EQ(values.Get(15), &marker);
  EXPECT_EQ(values.Get(10), nullptr);
  EXPECT_EQ(values.Count(), 1'000'005u);
}

}  // namespace
}  // namespace ostrel
