// SQL: PostgreSQL's extension scripts as installed by Debian (real DDL, PL/pgSQL bodies, comments
// and string literals), repeated to a few megabytes; a generated script where they are missing.
#include <benchmark/benchmark.h>

#include <random>

#include "corpus.h"
#include "highlight/lang/sql.h"

namespace {

std::string GeneratedSql() {
  std::mt19937 rng(7);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text;
  while (text.size() < 8u << 20) {
    switch (rng() % 6) {
      case 0: text += "-- " + pick({"create the lookup tables", "see the upgrade notes", "TODO: index"}) + "\n"; break;
      case 1:
        text += "CREATE TABLE " + pick({"customers", "orders", "pg_temp.items"}) +
                " (\n  id integer NOT NULL,\n  name "
                "varchar(80) DEFAULT 'unknown',\n  price numeric(10, 2) CHECK (price >= 0)\n);\n";
        break;
      case 2:
        text += "SELECT " + pick({"count(*)", "a.id, b.name", "coalesce(x, 0) + 1.5e3"}) + " FROM " +
                pick({"orders a JOIN customers b ON a.id = b.id", "items"}) + " WHERE name <> 'it''s' AND id < " +
                std::to_string(rng() % 100000) + ";\n";
        break;
      case 3: text += "/* " + pick({"block comment", "spanning"}) + "\n   more of it */\n"; break;
      case 4: text += "INSERT INTO orders VALUES (" + std::to_string(rng() % 1000) + ", 'text value', NULL);\n"; break;
      default: text += "\n"; break;
    }
  }
  return text;
}

std::string SqlCorpus() {
  std::string text = ostrel::bench::CorpusFromFiles({"/usr/share/postgresql"}, {".sql"}, 8u << 20);
  return text.empty() ? GeneratedSql() : text;
}

// A dialect change rebuilds the keyword table once; Oracle has the most words (about 1600).
void DialectSwitch(benchmark::State& state) {
  ostrel::SqlHighlighter hl;
  for (auto _ : state) {
    hl.SetSQLDialect(ostrel::sqlOracle);
    hl.SetSQLDialect(ostrel::sqlStandard);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

const bool registered = [] {
  benchmark::RegisterBenchmark("DialectSwitch/sql", DialectSwitch)->Unit(benchmark::kMicrosecond);
  ostrel::bench::RegisterLanguage("sql", "", SqlCorpus);
  ostrel::bench::RegisterLanguage("sql", "postgres", SqlCorpus);
  ostrel::bench::RegisterLanguage("sql", "oracle", SqlCorpus);
  return true;
}();

}  // namespace
