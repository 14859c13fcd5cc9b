/*
 * Checks the SQL highlighter, whose dialect selects the keyword table, the word characters, the
 * comment and string rules and the sample text. Token tests set a dialect, scan lines and compare
 * kinds; multi-line ones also read the state stored per line, which tells the next line whether a
 * comment or string is still open. Others look into the keyword table itself, since a change of
 * dialect or of the table names alters it and notifies the registered handlers. The last test goes
 * through the language registry and its named variants.
 */
#include "highlight/lang/sql.h"

#include <gtest/gtest.h>

#include <map>

#include "highlight/lang/registry.h"
#include "highlight/test_util.h"

namespace ostrel {
namespace {

using test::Tok;
using Lines = std::vector<std::vector<Tok>>;

std::unique_ptr<SqlHighlighter> Make(SqlDialect dialect) {
  auto hl = std::make_unique<SqlHighlighter>();
  // A new highlighter starts as Sybase, so for sqlSybase this call has no effect and the case
  // tests the initial setup.
  hl->SetSQLDialect(dialect);
  return hl;
}

// The dialect is part of the case because the same word can scan differently: REMARK starts a
// comment in Oracle and is an Identifier in the standard dialect.
struct LineCase {
  SqlDialect dialect;
  const char* line;
  std::vector<Tok> tokens;
};

// Prefix characters depend on the dialect: Oracle takes : but not @, MySQL neither, Ingres both.
// In MSSQL7 a word starting with @@ is looked up whole, so @@ERROR is a Function and the unlisted
// @@nosuch an Identifier. The standard dialect reads @@x as the two variables @ and @x.
TEST(SqlHighlighter, ScansLinesIntoTheirTokens) {
  // A point joins a number unless a second point follows, so 1..2 gives 1, two symbols and 2,
  // while 5. keeps its point. Symbols are joined from the left: ===>>-=** becomes ==, =>, > and
  // then single characters, because -= and ** are not joined. In the standard dialect a backslash
  // does not protect a quote, so 'it\'s' closes after the backslash, whereas MySQL reads on in
  // 'a\'b'. Words end at a point, which splits dbms_output.put_line into a package, a symbol and
  // an identifier.
  const LineCase cases[] = {
      // Comment words of Oracle take the rest of the line; a longer word is no comment word.
      {sqlOracle, "REMARK it's /* here", {{"Comment", "REMARK it's /* here"}}},
      {sqlOracle, "rem x", {{"Comment", "rem x"}}},
      {sqlOracle, "REMARKS x", {{"Identifier", "REMARKS"}, {"Space", " "}, {"Identifier", "x"}}},
      {sqlStandard, "REMARK x", {{"Identifier", "REMARK"}, {"Space", " "}, {"Identifier", "x"}}},
      // Variable prefixes.
      {sqlMSSQL7,
       "@@ERROR @x @@nosuch",
       {{"Function", "@@ERROR"}, {"Space", " "}, {"Variable", "@x"}, {"Space", " "}, {"Identifier", "@@nosuch"}}},
      {sqlMSSQL2K, "@@rowcount+@a@b", {{"Function", "@@rowcount"}, {"Symbol", "+"}, {"Variable", "@a@b"}}},
      {sqlMSSQL7, ":x", {{"Symbol", ":"}, {"Identifier", "x"}}},
      {sqlMySQL, "@x :y", {{"Symbol", "@"}, {"Identifier", "x"}, {"Space", " "}, {"Symbol", ":"}, {"Identifier", "y"}}},
      {sqlOracle, ":x @y", {{"Variable", ":x"}, {"Space", " "}, {"Symbol", "@"}, {"Identifier", "y"}}},
      {sqlIngres, ":x @y", {{"Variable", ":x"}, {"Space", " "}, {"Variable", "@y"}}},
      {sqlStandard, ":x @x", {{"Symbol", ":"}, {"Identifier", "x"}, {"Space", " "}, {"Variable", "@x"}}},
      {sqlStandard, "@@x", {{"Variable", "@"}, {"Variable", "@x"}}},
      {sqlOracle, ":a#$1", {{"Variable", ":a#$1"}}},
      // Numbers.
      {sqlStandard, "1.5e-3", {{"Number", "1.5e-3"}}},
      {sqlStandard, "1..2", {{"Number", "1"}, {"Symbol", "."}, {"Symbol", "."}, {"Number", "2"}}},
      {sqlStandard,
       "12abc 3e 4E+ 5.",
       {{"Number", "12"},
        {"Identifier", "abc"},
        {"Space", " "},
        {"Number", "3e"},
        {"Space", " "},
        {"Number", "4E+"},
        {"Space", " "},
        {"Number", "5."}}},
      {sqlStandard, "7.x", {{"Number", "7."}, {"Identifier", "x"}}},
      // Symbols.
      {sqlStandard, "<>", {{"Symbol", "<"}, {"Symbol", ">"}}},
      {sqlStandard,
       "<<= >= => || && ++ != <= << /= %= ^ ~",
       {{"Symbol", "<<="}, {"Space", " "},   {"Symbol", ">="}, {"Space", " "},   {"Symbol", "=>"},
        {"Space", " "},    {"Symbol", "||"}, {"Space", " "},   {"Symbol", "&&"}, {"Space", " "},
        {"Symbol", "++"},  {"Space", " "},   {"Symbol", "!="}, {"Space", " "},   {"Symbol", "<="},
        {"Space", " "},    {"Symbol", "<<"}, {"Space", " "},   {"Symbol", "/="}, {"Space", " "},
        {"Symbol", "%="},  {"Space", " "},   {"Symbol", "^"},  {"Space", " "},   {"Symbol", "~"}}},
      {sqlStandard,
       "===>>-=**",
       {{"Symbol", "=="},
        {"Symbol", "=>"},
        {"Symbol", ">"},
        {"Symbol", "-"},
        {"Symbol", "="},
        {"Symbol", "*"},
        {"Symbol", "*"}}},
      {sqlStandard, "a-b--c", {{"Identifier", "a"}, {"Symbol", "-"}, {"Identifier", "b"}, {"Comment", "--c"}}},
      {sqlStandard,
       "(x);?[]{},",
       {{"Symbol", "("},
        {"Identifier", "x"},
        {"Symbol", ")"},
        {"Symbol", ";"},
        {"Symbol", "?"},
        {"Symbol", "["},
        {"Symbol", "]"},
        {"Symbol", "{"},
        {"Symbol", "}"},
        {"Symbol", ","}}},
      // Unknown runs keep UTF-8 sequences and runs of odd characters together.
      {sqlStandard, "$#\\`x", {{"Unknown", "$#\\`"}, {"Identifier", "x"}}},
      {sqlStandard,
       "caf\xC3\xA9 \xE2\x82\xAC!",
       {{"Identifier", "caf"}, {"Unknown", "\xC3\xA9"}, {"Space", " "}, {"Unknown", "\xE2\x82\xAC"}, {"Symbol", "!"}}},
      {sqlStandard, "\t \x01x\x7F", {{"Space", "\t \x01"}, {"Identifier", "x"}, {"Unknown", "\x7F"}}},
      // '#' is a comment only at the start of a MySQL line.
      {sqlMySQL, "# note 'x", {{"Comment", "# note 'x"}}},
      {sqlMySQL, "a # b", {{"Identifier", "a"}, {"Space", " "}, {"Unknown", "#"}, {"Space", " "}, {"Identifier", "b"}}},
      {sqlStandard, "# note", {{"Unknown", "#"}, {"Space", " "}, {"Identifier", "note"}}},
      {sqlOracle, "#x", {{"Unknown", "#"}, {"Identifier", "x"}}},
      // Double-quoted strings never continue on the next line.
      {sqlStandard, "\"a\"\"b\\\"c\" x", {{"String", "\"a\"\"b\\\"c\""}, {"Space", " "}, {"Identifier", "x"}}},
      {sqlStandard, "\"\"x", {{"String", "\"\""}, {"Identifier", "x"}}},
      {sqlStandard, "\"open 'x", {{"String", "\"open 'x"}}},
      // Single-quoted strings: a doubled quote closes one string and opens the next.
      {sqlStandard, "'a''b' x", {{"String", "'a'"}, {"String", "'b'"}, {"Space", " "}, {"Identifier", "x"}}},
      {sqlStandard, "'it\\'s'", {{"String", "'it\\'"}, {"Identifier", "s"}, {"String", "'"}}},
      {sqlMySQL, "'a\\'b' x", {{"String", "'a\\'b'"}, {"Space", " "}, {"Identifier", "x"}}},
      {sqlMySQL, "''x", {{"String", "''"}, {"Identifier", "x"}}},
      // Keywords of the table, whatever their case; '_' matches only '_'.
      {sqlStandard, "SeLeCt end_exec", {{"Key", "SeLeCt"}, {"Space", " "}, {"Identifier", "end_exec"}}},
      {sqlStandard, "end-exec", {{"Key", "end"}, {"Symbol", "-"}, {"Identifier", "exec"}}},
      {sqlSQLite,
       "int9 int2 inta",
       {{"DataType", "int9"}, {"Space", " "}, {"DataType", "int2"}, {"Space", " "}, {"Identifier", "inta"}}},
      {sqlPostgres,
       "LOCAL LOCATION rename INTERVAL body",
       {{"Key", "LOCAL"},
        {"Space", " "},
        {"Key", "LOCATION"},
        {"Space", " "},
        {"Key", "rename"},
        {"Space", " "},
        {"DataType", "INTERVAL"},
        {"Space", " "},
        {"Exception", "body"}}},
      {sqlOracle,
       "dbms_output.put_line(x);",
       {{"DefaultPackage", "dbms_output"},
        {"Symbol", "."},
        {"Identifier", "put_line"},
        {"Symbol", "("},
        {"Identifier", "x"},
        {"Symbol", ")"},
        {"Symbol", ";"}}},
      {sqlOracle,
       "varchar2 others aq$_agent",
       {{"DataType", "varchar2"}, {"Space", " "}, {"Exception", "others"}, {"Space", " "}, {"SQLPlus", "aq$_agent"}}},
      {sqlInterbase6,
       "gen_id blob Select",
       {{"Function", "gen_id"}, {"Space", " "}, {"DataType", "blob"}, {"Space", " "}, {"Key", "Select"}}},
      {sqlSybase, "select x", {{"Key", "select"}, {"Space", " "}, {"Identifier", "x"}}},
  };
  for (const LineCase& c : cases) {
    auto hl = Make(c.dialect);
    EXPECT_EQ(test::ScanLine(*hl, c.line), c.tokens) << "dialect " << static_cast<int>(c.dialect) << ": " << c.line;
  }
}

struct TextCase {
  SqlDialect dialect;
  std::vector<std::string> lines;
  Lines tokens;
  // 0 means nothing is open, 1 an open block comment, 2 an open single-quoted string.
  std::vector<int> states;  // LineState at the end of each line
};

TEST(SqlHighlighter, CarriesOpenCommentsAndStringsToTheNextLine) {
  // The MySQL case of five short lines goes as follows: the first ' opens (2), the second closes
  // (0). Next, \' stands outside a string, so the backslash is Unknown and the quote opens (2).
  // The same text on the line after is inside the string, where the backslash protects the quote
  // (still 2), and x' closes it (0).
  const TextCase cases[] = {
      {sqlStandard,
       {"/*", "x */ y"},
       {{{"Comment", "/*"}}, {{"Comment", "x */"}, {"Space", " "}, {"Identifier", "y"}}},
       {1, 0}},
      {sqlStandard,
       {"a /* b", "", "c", "*/d /*/"},
       {{{"Identifier", "a"}, {"Space", " "}, {"Comment", "/* b"}},
        {},
        {{"Comment", "c"}},
        {{"Comment", "*/"}, {"Identifier", "d"}, {"Space", " "}, {"Comment", "/*/"}}},
       {1, 1, 1, 1}},
      // MySQL ends an open block comment at a '#' line; other dialects do not.
      {sqlMySQL,
       {"/* open", "# here */ x", "y"},
       {{{"Comment", "/* open"}}, {{"Comment", "# here */ x"}}, {{"Identifier", "y"}}},
       {1, 0, 0}},
      {sqlStandard,
       {"/* open", "# here */ x", "y"},
       {{{"Comment", "/* open"}},
        {{"Comment", "# here */"}, {"Space", " "}, {"Identifier", "x"}},
        {{"Identifier", "y"}}},
       {1, 0, 0}},
      // A quote in column 0 closes a continued string at once.
      {sqlStandard,
       {"x 'abc", "'y", "def", "g' h"},
       {{{"Identifier", "x"}, {"Space", " "}, {"String", "'abc"}},
        {{"String", "'"}, {"Identifier", "y"}},
        {{"Identifier", "def"}},
        {{"Identifier", "g"}, {"String", "' h"}}},
       {2, 0, 0, 2}},
      {sqlOracle, {"'a", "", "b'c"}, {{{"String", "'a"}}, {}, {{"String", "b'"}, {"Identifier", "c"}}}, {2, 2, 0}},
      // MySQL: a quote after a backslash does not close; two backslashes before it leave it open.
      {sqlMySQL,
       {"'a\\\\'", "x\\'y'z", "'"},
       {{{"String", "'a\\\\'"}}, {{"String", "x\\'y'"}, {"Identifier", "z"}}, {{"String", "'"}}},
       {2, 0, 2}},
      {sqlMySQL,
       {"'", "'", "\\'", "\\'", "x'"},
       {{{"String", "'"}},
        {{"String", "'"}},
        {{"Unknown", "\\"}, {"String", "'"}},
        {{"String", "\\'"}},
        {{"String", "x'"}}},
       {2, 0, 2, 2, 0}},
      // The comment words of Oracle hide what follows them on the line, also from the state.
      {sqlOracle, {"rem don't", "x"}, {{{"Comment", "rem don't"}}, {{"Identifier", "x"}}}, {0, 0}},
  };
  // A case is scanned twice: ScanText gives the tokens, then the same lines are attached as a
  // separate text to read the stored states.
  for (const TextCase& c : cases) {
    auto hl = Make(c.dialect);
    EXPECT_EQ(test::ScanText(*hl, c.lines), c.tokens) << c.lines[0];
    TextLines text(c.lines);
    hl->AttachToText(text);
    hl->SetCurrentText(&text);
    hl->ScanInvalidLines();
    std::vector<int> states;
    for (int i = 0; i < text.LineCount(); ++i)
      states.push_back(static_cast<int>(StateToInt(hl->CurrentRanges()->Slot(i))));
    EXPECT_EQ(states, c.states) << c.lines[0];
    // text is destroyed at the end of this pass, before hl, so the link is cut here.
    hl->DetachFromText(text);
  }
}

TEST(SqlHighlighter, NewInstanceIsSybaseAndSettingTheSameDialectChangesNothing) {
  SqlHighlighter hl;
  EXPECT_EQ(hl.SQLDialect(), sqlSybase);
  int notifications = 0;
  bool rescan = false;
  // The handler copies RescanOnChange during the call, so the flag is checked as a listener sees
  // it.
  hl.AddChangeHandler([&](CustomHighlighter* sender) {
    ++notifications;
    rescan = sender->RescanOnChange();
  });
  // Keeps the address of the first entry in the first filled slot, to be compared after the call
  // that should leave the table alone.
  const HashEntry* anyHead = nullptr;
  for (int i = 0; i < 256 && anyHead == nullptr; ++i) anyHead = hl.KeywordTable().Get(i);
  hl.SetSQLDialect(sqlSybase);
  EXPECT_EQ(notifications, 0);
  // The table was not rebuilt: its entries are the very same objects.
  const HashEntry* sameHead = nullptr;
  for (int i = 0; i < 256 && sameHead == nullptr; ++i) sameHead = hl.KeywordTable().Get(i);
  EXPECT_EQ(sameHead, anyHead);

  hl.SetSQLDialect(sqlMySQL);
  EXPECT_EQ(notifications, 1);
  EXPECT_TRUE(rescan) << "a dialect changes line states, so the editor must scan again";
}

TEST(SqlHighlighter, TableNamesJoinTheTableUnlessAlreadyKeywords) {
  SqlHighlighter hl;
  hl.SetSQLDialect(sqlStandard);
  int notifications = 0;
  hl.AddChangeHandler([&](CustomHighlighter*) { ++notifications; });
  // Of the five names three are added: select is already a keyword of the standard dialect, and
  // Customers equals CUSTOMERS because case is ignored.
  hl.SetTableNames({"CUSTOMERS", "select", "Customers", "dbo.orders", "x"});
  EXPECT_EQ(notifications, 1);
  // A word ends at the point, so dbo is looked up alone and the entry dbo.orders cannot match.
  // customers and X match names given in the other case.
  EXPECT_EQ(test::ScanLine(hl, "select customers from dbo.orders, X"), (std::vector<Tok>{{"Key", "select"},
                                                                                         {"Space", " "},
                                                                                         {"TableName", "customers"},
                                                                                         {"Space", " "},
                                                                                         {"Key", "from"},
                                                                                         {"Space", " "},
                                                                                         {"Identifier", "dbo"},
                                                                                         {"Symbol", "."},
                                                                                         {"Identifier", "orders"},
                                                                                         {"Symbol", ","},
                                                                                         {"Space", " "},
                                                                                         {"TableName", "X"}}));
  int tableNames = 0;
  for (int i = 0; i < hl.KeywordTable().Count(); ++i) {
    // Words that share a slot are linked through NextEntry, so counting has to follow the chain
    // and not just look at its head.
    for (const HashEntry* e = hl.KeywordTable().Get(i); e != nullptr; e = e->NextEntry.get()) {
      if (e->Kind == static_cast<int>(SqlTokenKind::TableName)) ++tableNames;
    }
  }
  EXPECT_EQ(tableNames, 3);  // CUSTOMERS, dbo.orders (never matches), x
  // A table name is coloured from the table but is no word of the language.
  EXPECT_FALSE(hl.WordIsKeyword("customers"));

  // The names survive a change of dialect; an unchanged list does not rebuild.
  hl.SetTableNames(hl.TableNames());
  EXPECT_EQ(notifications, 1);
  // The new dialect brings its own keyword table, so the names have to be entered there again.
  hl.SetSQLDialect(sqlMySQL);
  EXPECT_EQ(test::ScanLine(hl, "customers")[0].kind, "TableName");
  hl.SetTableNames({});
  EXPECT_EQ(test::ScanLine(hl, "customers")[0].kind, "Identifier");
}

// The counts guard the word lists: adding or dropping a word, or moving it to another kind, must
// be matched here. No table names are set, so the table holds only words of the dialect.
TEST(SqlHighlighter, EveryDialectFillsItsTableWithTheListedNumberOfWordsPerKind) {
  using K = SqlTokenKind;
  const std::map<SqlDialect, std::map<K, int>> expected = {
      {sqlStandard, {{K::Key, 306}}},
      {sqlInterbase6, {{K::DataType, 13}, {K::Function, 8}, {K::Key, 251}}},
      {sqlMSSQL7, {{K::Key, 197}, {K::DataType, 24}, {K::Function, 139}}},
      {sqlMySQL, {{K::Key, 181}, {K::DataType, 29}, {K::Function, 149}}},
      {sqlOracle,
       {{K::Key, 615},
        {K::DataType, 46},
        {K::Exception, 20},
        {K::Function, 371},
        {K::Comment, 4},
        {K::DefaultPackage, 181},
        {K::PLSQL, 163},
        {K::SQLPlus, 184}}},
      {sqlSybase, {{K::Key, 373}}},
      {sqlIngres, {{K::DataType, 23}, {K::Key, 315}, {K::Function, 102}}},
      {sqlMSSQL2K, {{K::Key, 171}, {K::DataType, 29}, {K::Function, 168}}},
      {sqlPostgres, {{K::Key, 467}, {K::DataType, 58}, {K::Function, 172}, {K::Exception, 178}}},
      {sqlSQLite, {{K::DataType, 23}, {K::Function, 37}, {K::Key, 121}}},
  };
  for (const auto& [dialect, counts] : expected) {
    auto hl = Make(dialect);
    // found gets an entry only for kinds that occur, and comparing the maps checks the keys as
    // well as the counts. A kind that expected does not list therefore fails too, even with a
    // single word.
    std::map<K, int> found;
    const HashEntryList& table = hl->KeywordTable();
    EXPECT_LE(table.Count(), 256);
    for (int i = 0; i < table.Count(); ++i) {
      // -1 lets the first entry of a slot pass. Entries further down a chain must not get shorter,
      // so a lookup can stop at the first one longer than the word it wants.
      int lastLength = -1;
      for (const HashEntry* e = table.Get(i); e != nullptr; e = e->NextEntry.get()) {
        ++found[static_cast<K>(e->Kind)];
        EXPECT_FALSE(e->Keyword.empty());
        EXPECT_GE(e->KeyLength, lastLength) << e->Keyword;
        lastLength = e->KeyLength;
      }
    }
    EXPECT_EQ(found, counts) << "dialect " << static_cast<int>(dialect);
  }
}

// Being in the table is not enough, the kind decides: reserved words, functions and packages
// count, while comment words, SQL*Plus words and table names do not.
TEST(SqlHighlighter, WordIsKeywordCountsOnlyLanguageWords) {
  auto oracle = Make(sqlOracle);
  EXPECT_TRUE(oracle->WordIsKeyword("select"));
  EXPECT_TRUE(oracle->WordIsKeyword("NUMBER"));
  EXPECT_TRUE(oracle->WordIsKeyword("dbms_output.put_line"));  // measured up to the dot
  EXPECT_FALSE(oracle->WordIsKeyword("REMARK"));               // a comment word
  EXPECT_FALSE(oracle->WordIsKeyword("aq$_agent"));            // an SQL*Plus word
  EXPECT_FALSE(oracle->WordIsKeyword("nosuchword"));
  EXPECT_FALSE(oracle->WordIsKeyword(""));
  auto mssql = Make(sqlMSSQL7);
  EXPECT_TRUE(mssql->WordIsKeyword("@@error"));
}

TEST(SqlHighlighter, AttributesSettingsAndSampleTexts) {
  SqlHighlighter hl;
  const std::vector<std::pair<HighlighterAttributes*, std::string>> attributes = {
      {hl.CommentAttri(), "Comment"},
      {hl.DataTypeAttri(), "Data type"},
      {hl.DefaultPackageAttri(), "Default packages"},
      {hl.ExceptionAttri(), "Exception"},
      {hl.FunctionAttri(), "Function"},
      {hl.IdentifierAttri(), "Identifier"},
      {hl.KeyAttri(), "Reserved word"},
      {hl.NumberAttri(), "Number"},
      {hl.PLSQLAttri(), "Reserved word (PL/SQL)"},
      {hl.SpaceAttri(), "Space"},
      {hl.SQLPlusAttri(), "SQL*Plus command"},
      {hl.StringAttri(), "String"},
      {hl.SymbolAttri(), "Symbol"},
      {hl.TableNameAttri(), "Table Name"},
      {hl.VariableAttri(), "Variable"},
  };
  // 15 is also the length of the list above, so an attribute added to the highlighter must be
  // added there. Unknown tokens have no attribute of their own in it.
  EXPECT_EQ(hl.AttributeCount(), 15);
  for (const auto& [attr, name] : attributes) {
    EXPECT_EQ(attr->StorageName(), name);
    // A plain highlighter sets styles but no foreground colours; those come with the window
    // settings tested last.
    EXPECT_EQ(attr->Foreground(), clNone) << name;
  }
  EXPECT_EQ(hl.CommentAttri()->Style(), FontStyles{fsItalic});
  EXPECT_EQ(hl.ExceptionAttri()->Style(), FontStyles{fsItalic});
  for (auto* bold : {hl.DataTypeAttri(), hl.DefaultPackageAttri(), hl.FunctionAttri(), hl.KeyAttri(), hl.PLSQLAttri(),
                     hl.SQLPlusAttri()}) {
    EXPECT_EQ(bold->Style(), FontStyles{fsBold}) << bold->StorageName();
  }
  EXPECT_TRUE(hl.IdentifierAttri()->Style().Empty());
  EXPECT_EQ(hl.StandardAttribute(RoleVariable), hl.VariableAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleIdentifier), hl.IdentifierAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleDirective), nullptr);
  EXPECT_EQ(hl.DefaultFilter(), "SQL Files (*.sql)|*.sql");
  EXPECT_EQ(hl.LanguageTitle(), "SQL");

  // The set follows the dialect. Still Sybase here, it lacks @; MSSQL2K has @, which lets
  // @@rowcount be one word, and Oracle has $ and #, which fits aq$_agent and :a#$1 staying whole.
  EXPECT_FALSE(hl.WordCharacters().test('@'));
  hl.SetSQLDialect(sqlMSSQL2K);
  EXPECT_TRUE(hl.WordCharacters().test('@'));
  EXPECT_FALSE(hl.WordCharacters().test('$'));
  hl.SetSQLDialect(sqlOracle);
  EXPECT_TRUE(hl.WordCharacters().test('$') && hl.WordCharacters().test('#') && hl.WordCharacters().test(0xE9));
  EXPECT_FALSE(hl.WordCharacters().test('@') || hl.WordCharacters().test('-'));

  hl.SetSQLDialect(sqlPostgres);
  EXPECT_EQ(hl.SampleText(),
            "-- PostgreSQL SQL sample source\r\nSELECT datname\r\nFROM pg_database\r\nWHERE datname = 'postgres';");
  hl.SetSQLDialect(sqlStandard);
  EXPECT_EQ(
      hl.SampleText(),
      "-- ansi sql sample source\r\nselect name , region\r\nfrom cia\r\nwhere area < 2000\r\nand gdp > 5000000000");
  hl.SetSQLDialect(sqlSQLite);
  // SQLite has no sample, so callers must be ready for an empty text.
  EXPECT_EQ(hl.SampleText(), "");
  hl.SetSQLDialect(sqlMySQL);
  // Only a part of the MySQL sample is looked for, including the CRLF between its two lines, so
  // the rest may change without failing here.
  EXPECT_NE(hl.SampleText().find("SELECT DATE_ADD(\"1997-12-31 23:59:59\",\r\n        INTERVAL 1 SECOND);"),
            std::string::npos);
}

TEST(SqlHighlighter, WindowSettingsAndVariants) {
  const Language* language = FindLanguage("sql");
  // ASSERT leaves the test at once, which matters because the pointer is followed on the next
  // lines; EXPECT would go on with a null pointer.
  ASSERT_NE(language, nullptr);
  ASSERT_NE(language->create, nullptr);
  auto base = language->create();
  // base keeps ownership and hl only points into the same object, so base must outlive its use. A
  // highlighter of another class would give null here.
  auto* hl = dynamic_cast<SqlHighlighter*>(base.get());
  ASSERT_NE(hl, nullptr);
  // The factory picks the standard dialect, unlike the constructor, which starts with Sybase.
  EXPECT_EQ(hl->SQLDialect(), sqlStandard);
  EXPECT_EQ(hl->FunctionAttri()->Foreground(), 0x4080FFu);
  EXPECT_EQ(hl->VariableAttri()->Foreground(), 25800u);
  EXPECT_EQ(hl->TableNameAttri()->Foreground(), clFuchsia);
  EXPECT_EQ(hl->SQLPlusAttri()->Foreground(), clSkyBlue);
  EXPECT_EQ(hl->CommentAttri()->Style(), FontStyles{fsItalic});  // the window keeps the styles

  const std::pair<const char*, SqlDialect> variants[] = {
      {"standard", sqlStandard},     {"mysql", sqlMySQL},   {"sybase", sqlSybase},   {"oracle", sqlOracle},
      {"interbase6", sqlInterbase6}, {"ingres", sqlIngres}, {"mssql2k", sqlMSSQL2K}, {"mssql7", sqlMSSQL7},
      {"postgres", sqlPostgres},     {"sqlite", sqlSQLite},
  };
  // Equal sizes together with the loop below make the list complete: a new variant must be added
  // here as well.
  ASSERT_EQ(language->variants.size(), std::size(variants));
  for (const auto& [name, dialect] : variants) {
    EXPECT_TRUE(language->setVariant(*hl, name));
    EXPECT_EQ(hl->SQLDialect(), dialect) << name;
  }
  // An unknown name is refused and leaves the dialect alone: the copy made below still gets
  // SQLite, the last one set by the loop.
  EXPECT_FALSE(language->setVariant(*hl, "db2"));

  SqlHighlighter copy;
  // Assign carries over the dialect as well as the colours, so the copy does not stay at its
  // initial Sybase.
  copy.Assign(hl);
  EXPECT_EQ(copy.SQLDialect(), sqlSQLite);
  EXPECT_EQ(copy.FunctionAttri()->Foreground(), 0x4080FFu);
}

}  // namespace
}  // namespace ostrel
