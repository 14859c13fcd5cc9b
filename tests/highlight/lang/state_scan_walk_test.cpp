// The state scan of these languages passes over text that cannot change the state (whole runs of
// tokens, the rest of a comment or a string) without making its tokens; walking every token, as
// painting does, must still end each line in the state the scan stored. The property harness
// checks this on every language; the cases here aim at what each of these scanners skips, with
// the pieces its shortcuts stop at.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "highlight/lang/cpp.h"
#include "highlight/lang/css.h"
#include "highlight/lang/java.h"
#include "highlight/lang/jscript.h"
#include "highlight/lang/lfm.h"
#include "highlight/lang/php.h"
#include "highlight/lang/python.h"
#include "highlight/lang/sql.h"
#include "highlight/property_harness.h"
#include "highlight/test_util.h"

namespace ostrel {
namespace {

struct WalkCase {
  const char* name;
  std::function<std::unique_ptr<CustomHighlighter>()> create;
  // What the lines are made of, besides random bytes: these pieces...
  std::vector<std::string> pieces;
  // ... and pieces of the examples in tests/highlight/examples/<examples> ("": none).
  const char* examples = "";
  int texts = 1;  // texts scanned from scratch
  int lines = 400;
  // When set, each line is checked on its own, behind each of these lines in turn, so that it is
  // scanned from each state they leave open.
  std::vector<std::string> behind = {};
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

template <class H>
std::function<std::unique_ptr<CustomHighlighter>()> Make() {
  return [] { return std::make_unique<H>(); };
}

std::function<std::unique_ptr<CustomHighlighter>()> Sql(SqlDialect dialect) {
  return [dialect] {
    auto hl = std::make_unique<SqlHighlighter>();
    hl->SetSQLDialect(dialect);
    return hl;
  };
}

// Each byte of `bytes` as a piece of its own.
std::vector<std::string> Bytes(std::string_view bytes) {
  std::vector<std::string> pieces;
  for (char c : bytes) pieces.emplace_back(1, c);
  return pieces;
}

const std::vector<std::string> kJsPieces = {"{",   "}",   "/*", "*/",   "//",     "'",     "\"",      "\\",
                                            "/",   "*",   " ",  "x",    "'{'",    "\"}\"", "/* { */", "a/b",
                                            "\\'", "'''", "if", "0x1F", "1.5e+3", "$",     "\xC3\xA9"};
const std::vector<std::string> kLfmPieces = {"object ", "end", "item", "<", ">", "{", "}", "'",      "''",
                                             " ",       "x",   "1",    "e", ".", "$", "#", "inline", "\xC3\xA9"};
const std::vector<std::string> kSqlPieces = {
    "1e-",    "1e", "--", "-", "/*", "*/", "/",  "*",  "'",  "\\", "\"",       "#", ":", "@",   "@@", "rem ",
    "REMARK", "x",  "e",  "5", ".",  " ",  "\t", "\r", "\n", "$",  "\xC3\xA9", "=", "<", "int", "a1e"};
const std::vector<std::string> kBehindSql = {"", "/*", "'"};

std::vector<WalkCase> Cases() {
  std::vector<WalkCase> cases = {
      {"js", Make<JScriptHighlighter>(), kJsPieces},
      {"lfm", Make<LfmHighlighter>(), kLfmPieces},
      {"python", Make<PythonHighlighter>(), Bytes(std::string_view("'\"\\#ru\n\r\0", 9)), "python", 200, 30},
      {"cpp", Make<CppHighlighter>(), Bytes(" \t\"'{};#/*\\asm_19.xeEUL$@\xc3\xbc"), "cpp", 1, 3000},
      {"css", Make<CssHighlighter>(), {}, "css", 30, 80},
      {"java", Make<JavaHighlighter>(), {}, "java", 30, 80},
      {"php", Make<PhpHighlighter>(), {}, "php", 30, 80},
  };
  const std::pair<const char*, SqlDialect> dialects[] = {
      {"sql_standard", sqlStandard}, {"sql_interbase6", sqlInterbase6}, {"sql_mssql7", sqlMSSQL7},
      {"sql_mysql", sqlMySQL},       {"sql_oracle", sqlOracle},         {"sql_sybase", sqlSybase},
      {"sql_ingres", sqlIngres},     {"sql_mssql2k", sqlMSSQL2K},       {"sql_postgres", sqlPostgres},
      {"sql_sqlite", sqlSQLite}};
  for (const auto& [name, dialect] : dialects)
    cases.push_back({name, Sql(dialect), kSqlPieces, "", 1, 1500, kBehindSql});
  return cases;
}

class StateScan : public testing::TestWithParam<WalkCase> {};

TEST_P(StateScan, EndsEachLineWhereItsTokenWalkEnds) {
  const WalkCase& c = GetParam();
  std::vector<std::string> examples;
  if (*c.examples != '\0') {
    examples = test::ExampleFragments(std::string(OSTREL_EXAMPLES_DIR) + "/" + c.examples);
    ASSERT_FALSE(examples.empty()) << c.examples;
  }
  // A line is up to seven parts: now and then a random byte, else a piece, or (where the case has
  // examples) half the time a piece of an example. Each case has lines of its own.
  const std::string_view name(c.name);
  std::seed_seq seed(name.begin(), name.end());
  std::mt19937 rng(seed);
  auto line = [&] {
    std::string s;
    for (int n = static_cast<int>(rng() % 8); n > 0; --n) {
      const unsigned r = rng() % 8;
      if (r == 0) {
        s += static_cast<char>(rng() % 256);
      } else if (c.pieces.empty() || (!examples.empty() && r >= 4)) {
        s += examples[rng() % examples.size()];
      } else {
        s += c.pieces[rng() % c.pieces.size()];
      }
    }
    return s;
  };
  auto hl = c.create();
  for (int t = 0; t < c.texts; ++t) {
    std::vector<std::string> lines;
    for (int i = 0; i < c.lines; ++i) lines.push_back(line());
    if (c.behind.empty()) {
      ASSERT_EQ(test::CheckStateScanAgreesWithWalk(*hl, lines), "") << "text " << t;
      continue;
    }
    for (const std::string& l : lines) {
      for (const std::string& before : c.behind) {
        ASSERT_EQ(test::CheckStateScanAgreesWithWalk(*hl, {before, l}), "") << "behind «" << before << "»";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, StateScan, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel
