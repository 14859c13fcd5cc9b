/*
 * Splits SQL into tokens line by line and looks its words up in a hash table built for the chosen
 * dialect. StartLine and NextToken move Run along the zero-terminated Line, leaving the token's
 * start in TokenPos and its kind in kind_. What carries over to the next line is range_: inside a
 * block comment, inside a single-quoted string, or neither. When only that end state is wanted, a
 * shorter path runs through the line and must reach the same range_ as the full scan. A change of
 * dialect or table names rebuilds the keyword table.
 */
#include "highlight/lang/sql.h"

#include <array>
#include <span>

#include "highlight/lang/sql_keywords.h"

namespace ostrel {

// Which bytes belong to an identifier, and the value each adds to the keyword hash.
struct SqlCharTables {
  std::array<bool, 256> ident{};
  // Stays 0 for digits, '#' and '$', which are in ident all the same, so a zero weight does not
  // mean the end of a word.
  std::array<std::uint8_t, 256> hash{};
};

namespace {

using K = SqlTokenKind;

// Gives both cases of a letter one weight, from A = 2 to Z = 27, which is what makes hashing and
// lookup ignore case. The terminating zero stays out of ident, so a loop over ident stops at the
// end of the line at the latest.
constexpr SqlCharTables MakeCharTables(bool atSign) {
  SqlCharTables t;
  for (int c = '0'; c <= '9'; ++c) t.ident[c] = true;
  for (int c = 0; c < 26; ++c) {
    t.ident['A' + c] = t.ident['a' + c] = true;
    t.hash['A' + c] = t.hash['a' + c] = static_cast<std::uint8_t>(2 + c);
  }
  t.ident['_'] = t.ident['#'] = t.ident['$'] = true;
  t.hash['_'] = 1;
  if (atSign) {
    t.ident['@'] = true;
    t.hash['@'] = 28;
  }
  return t;
}

constexpr SqlCharTables kPlainTables = MakeCharTables(false);
constexpr SqlCharTables kAtSignTables = MakeCharTables(true);

// Keeps 2 * h plus a weight within an int however long the word is. The bucket uses only the low
// eight bits, so the mask does not change it.
constexpr int kHashMask = (1 << 24) - 1;

enum class Handler : std::uint8_t {
  LineEnd,
  LineFeed,
  CarriageReturn,
  Space,
  Identifier,
  Number,
  SingleQuote,
  DoubleQuote,
  Minus,
  Slash,
  VariablePrefix,
  Symbol,         // one character
  SymbolEquals,   // with a following '='
  SymbolTwice,    // with a following '=' or the same character again
  EqualsGreater,  // with a following '=' or '>'
  Less,
  Hash,
  Unknown,
};

// Maps a token's first byte to the code that scans it. The order of assignments matters: 1 to 32
// are all set to Space before line feed and carriage return get their own handlers. Bytes not
// named here, such as '$' and those from 128 up, stay Unknown; '$' may continue a word but not
// start one.
constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  for (auto& h : t) h = Handler::Unknown;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t['\n'] = Handler::LineFeed;
  t['\r'] = Handler::CarriageReturn;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = Handler::Identifier;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = Handler::Identifier;
  t['_'] = Handler::Identifier;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::Number;
  t['\''] = Handler::SingleQuote;
  t['"'] = Handler::DoubleQuote;
  t['-'] = Handler::Minus;
  t['/'] = Handler::Slash;
  t[':'] = t['@'] = Handler::VariablePrefix;
  for (unsigned char c : std::string_view("(),.;?[]{}~")) t[c] = Handler::Symbol;
  for (unsigned char c : std::string_view("!%*^")) t[c] = Handler::SymbolEquals;
  for (unsigned char c : std::string_view("&|+")) t[c] = Handler::SymbolTwice;
  t['='] = t['>'] = Handler::EqualsGreater;
  t['<'] = Handler::Less;
  t['#'] = Handler::Hash;
  return t;
}();

// How a state scan treats a character in LineState Normal: the end of the line; a character
// passed on its own (blanks, symbols and unknown bytes: none of them is taken together with a
// following quote, '-', '/', '#' or digit); the start of a word; or the start of a token that
// needs the full scanner.
enum class Skip : std::uint8_t { End, Plain, Word, Token };

constexpr std::array<Skip, 256> kSkip = [] {
  std::array<Skip, 256> t{};
  for (int c = 0; c < 256; ++c) {
    switch (kDispatch[c]) {
      case Handler::LineEnd: t[c] = Skip::End; break;
      case Handler::LineFeed:
      case Handler::CarriageReturn:
      case Handler::Space:
      case Handler::Symbol:
      case Handler::SymbolEquals:
      case Handler::SymbolTwice:
      case Handler::EqualsGreater:
      case Handler::Less:
      case Handler::Unknown: t[c] = Skip::Plain; break;
      case Handler::Identifier: t[c] = Skip::Word; break;
      // Quotes, '-', '/', '#', ':', '@' and digits. Numbers belong here because an exponent takes
      // a sign: in 1e--' the number is 1e-, so the second '-' is a lone symbol and the quote opens
      // a string. Passed one by one, the two dashes would look like a comment and hide the quote.
      default: t[c] = Skip::Token; break;
    }
  }
  return t;
}();

// The cast matters where char is signed: a byte from 128 up would otherwise give a negative index.
constexpr Handler HandlerOf(char c) { return kDispatch[static_cast<unsigned char>(c)]; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Compares ASCII letters without case and other bytes exactly, so T1 and T2 are two different
// table names although they hash to the same bucket.
bool SameUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

struct KeywordList {
  SqlTokenKind kind;
  std::string_view words;
};

namespace kw = sql_keywords;

// The lists of each dialect in the order in which they fill the table: on a clash of two words of
// equal length the one inserted first wins the lookup.
constexpr KeywordList kStandardLists[] = {{K::Key, kw::kStandardKeywords}};
// Data types come first here, so a word that is in two of these lists counts as a data type. Where
// Key comes first, as for MSSQL7, it counts as a keyword.
constexpr KeywordList kInterbase6Lists[] = {{K::DataType, kw::kInterbase6DataTypes},
                                            {K::Function, kw::kInterbase6Functions},
                                            {K::Key, kw::kInterbase6Keywords}};
constexpr KeywordList kMSSQL7Lists[] = {
    {K::Key, kw::kMSSQL7Keywords}, {K::DataType, kw::kMSSQL7DataTypes}, {K::Function, kw::kMSSQL7Functions}};
constexpr KeywordList kMySQLLists[] = {
    {K::Key, kw::kMySQLKeywords}, {K::DataType, kw::kMySQLDataTypes}, {K::Function, kw::kMySQLFunctions}};
// The one dialect with Comment words. Such a word turns itself and the rest of its line into a
// comment, so this list affects scanning and not just colour.
constexpr KeywordList kOracleLists[] = {
    {K::Key, kw::kOracleKeywords},         {K::DataType, kw::kOracleDataTypes},
    {K::Exception, kw::kOracleExceptions}, {K::Function, kw::kOracleFunctions},
    {K::Comment, kw::kOracleCommentWords}, {K::DefaultPackage, kw::kOracleDefaultPackages},
    {K::PLSQL, kw::kOraclePlsqlWords},     {K::SQLPlus, kw::kOracleSqlPlusWords},
};
constexpr KeywordList kSybaseLists[] = {{K::Key, kw::kSybaseKeywords}};
constexpr KeywordList kIngresLists[] = {
    {K::DataType, kw::kIngresDataTypes}, {K::Key, kw::kIngresKeywords}, {K::Function, kw::kIngresFunctions}};
constexpr KeywordList kMSSQL2KLists[] = {
    {K::Key, kw::kMSSQL2KKeywords}, {K::DataType, kw::kMSSQL2KDataTypes}, {K::Function, kw::kMSSQL2KFunctions}};
constexpr KeywordList kPostgresLists[] = {{K::Key, kw::kPostgresKeywords},
                                          {K::DataType, kw::kPostgresDataTypes},
                                          {K::Function, kw::kPostgresFunctions},
                                          {K::Exception, kw::kPostgresExceptions}};
constexpr KeywordList kSQLiteLists[] = {
    {K::DataType, kw::kSQLiteDataTypes}, {K::Function, kw::kSQLiteFunctions}, {K::Key, kw::kSQLiteKeywords}};

// The spans point at constexpr arrays and stay valid. A value outside the enum gives an empty
// span, which leaves the table without dialect words.
std::span<const KeywordList> ListsOf(SqlDialect dialect) {
  switch (dialect) {
    case sqlStandard: return kStandardLists;
    case sqlInterbase6: return kInterbase6Lists;
    case sqlMSSQL7: return kMSSQL7Lists;
    case sqlMySQL: return kMySQLLists;
    case sqlOracle: return kOracleLists;
    case sqlSybase: return kSybaseLists;
    case sqlIngres: return kIngresLists;
    case sqlMSSQL2K: return kMSSQL2KLists;
    case sqlPostgres: return kPostgresLists;
    case sqlSQLite: return kSQLiteLists;
  }
  return {};
}

struct VariantName {
  std::string_view name;
  SqlDialect dialect;
};

// Serves both SqlVariants and SetSqlVariant, so each name that is offered can also be set. A new
// dialect needs a row here as well as its cases in ListsOf and SampleText.
constexpr VariantName kVariantNames[] = {
    {"standard", sqlStandard},     {"mysql", sqlMySQL},   {"sybase", sqlSybase},   {"oracle", sqlOracle},
    {"interbase6", sqlInterbase6}, {"ingres", sqlIngres}, {"mssql2k", sqlMSSQL2K}, {"mssql7", sqlMSSQL7},
    {"postgres", sqlPostgres},     {"sqlite", sqlSQLite},
};

}  // namespace

SqlHighlighter::SqlHighlighter() {
  commentAttri_ = AddAttribute(&str_attrcomment, str_attrcomment.text, RoleComment);
  commentAttri_->SetStyle({fsItalic});
  dataTypeAttri_ = AddAttribute(&str_attrdatatype, str_attrdatatype.text);
  dataTypeAttri_->SetStyle({fsBold});
  defaultPackageAttri_ = AddAttribute(&str_attrdefaultpackage, str_attrdefaultpackage.text);
  defaultPackageAttri_->SetStyle({fsBold});
  exceptionAttri_ = AddAttribute(&str_attrexception, str_attrexception.text);
  exceptionAttri_->SetStyle({fsItalic});
  functionAttri_ = AddAttribute(&str_attrfunction, str_attrfunction.text);
  functionAttri_->SetStyle({fsBold});
  identifierAttri_ = AddAttribute(&str_attridentifier, str_attridentifier.text, RoleIdentifier);
  keyAttri_ = AddAttribute(&str_attrreservedword, str_attrreservedword.text, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  numberAttri_ = AddAttribute(&str_attrnumber, str_attrnumber.text, RoleNumber);
  plsqlAttri_ = AddAttribute(&str_attrplsql, str_attrplsql.text);
  plsqlAttri_->SetStyle({fsBold});
  spaceAttri_ = AddAttribute(&str_attrspace, str_attrspace.text, RoleWhitespace);
  sqlPlusAttri_ = AddAttribute(&str_attrsqlplus, str_attrsqlplus.text);
  sqlPlusAttri_->SetStyle({fsBold});
  stringAttri_ = AddAttribute(&str_attrstring, str_attrstring.text, RoleString);
  symbolAttri_ = AddAttribute(&str_attrsymbol, str_attrsymbol.text, RoleSymbol);
  tableNameAttri_ = AddAttribute(&str_attrtablename, str_attrtablename.text);
  variableAttri_ = AddAttribute(&str_attrvariable, str_attrvariable.text, RoleVariable);
  ConnectAttributes();
  SetDefaultFilter(str_filtersql.text);
  // A new highlighter starts out in Sybase, going through the setter so that the table is built.
  dialect_ = sqlStandard;
  // dialect_ has to differ from the new value at this point, or the setter returns before it
  // builds anything.
  SetSQLDialect(sqlSybase);
}

void SqlHighlighter::SetSQLDialect(SqlDialect value) {
  if (value == dialect_) return;
  dialect_ = value;
  RebuildKeywordTable();
}

// Compares the lists as they stand, so the same names in another order or case also cause a
// rebuild.
void SqlHighlighter::SetTableNames(std::vector<std::string> value) {
  if (value == tableNames_) return;
  tableNames_ = std::move(value);
  RebuildKeywordTable();
}

// The order matters: tables_ must be chosen before the first HashOf, which reads it, and the
// dialect's own words go in before the table names, which give way to them. The comment-word
// filter is reset here and filled again by insert.
void SqlHighlighter::RebuildKeywordTable() {
  keywords_.Clear();
  tables_ = AtSignDialect() ? &kAtSignTables : &kPlainTables;
  CharSet split = WordCharacters();
  // Standard passes '-' on as a word character for its lists, though tables_ does not have it;
  // HashOf therefore stops at a '-' and hashes only the part before it.
  if (dialect_ == sqlStandard) split.set('-');
  commentFirstChars_ = 0;
  commentMinLength_ = 0;
  // With -1 as the maximum no length passes the filter in ScanIdentifier, so a dialect without
  // comment words never does the extra lookup there.
  commentMaxLength_ = -1;
  const KeywordCallback insert = [this](std::string_view word, std::int32_t kind) {
    keywords_.Set(HashOf(word), std::make_unique<HashEntry>(std::string(word), kind));
    if (kind == static_cast<std::int32_t>(K::Comment)) {
      const int length = static_cast<int>(word.size());
      if (commentMaxLength_ < 0 || length < commentMinLength_) commentMinLength_ = length;
      if (length > commentMaxLength_) commentMaxLength_ = length;
      // One bit for each weight a first character can have. The weights run from 0 to 27 and so
      // fit in 32 bits; a word starting with R (weight 19) sets bit 19. The word must not be
      // empty.
      commentFirstChars_ |= 1u << kPlainTables.hash[static_cast<unsigned char>(word[0])];
    }
  };
  for (const KeywordList& list : ListsOf(dialect_)) {
    ForEachKeyword(static_cast<std::int32_t>(list.kind), list.words, split, insert);
  }
  for (const std::string& name : tableNames_) {
    const int bucket = HashOf(name);
    bool present = false;
    // Searches the bucket so that a table name equal to a keyword or to an earlier table name, in
    // whatever case, is left out.
    for (const HashEntry* e = keywords_.Get(bucket); e != nullptr && !present; e = e->NextEntry.get()) {
      present = SameUpper(e->Keyword, name);
    }
    if (!present) keywords_.Set(bucket, std::make_unique<HashEntry>(name, static_cast<std::int32_t>(K::TableName)));
  }
  // The dialect and its comment words can change where strings and comments end, so line states
  // saved under the old settings no longer hold.
  SetRescanOnChange();
  NotifyHighlightChanged();
}

// For each character, doubles the sum and adds the weight, stopping at the first one outside
// ident. For "AS", A gives 2 and S gives 2 * 2 + 20 = 24, so "AS" and "as" both go to bucket 24.
// It must agree with the sum in LookupIdentifier, or inserted words would not be found.
int SqlHighlighter::HashOf(std::string_view word) const {
  int h = 0;
  for (char c : word) {
    const auto u = static_cast<unsigned char>(c);
    if (!tables_->ident[u]) break;
    h = (2 * h + tables_->hash[u]) & kHashMask;
  }
  return h & 0xFF;
}

// Measures and hashes the word in one pass, then searches its bucket. length is set even when
// nothing is found, and is 0 when p does not start with an identifier character.
SqlTokenKind SqlHighlighter::LookupIdentifier(const char* p, int& length) const {
  const SqlCharTables& t = *tables_;
  int h = 0;
  int n = 0;
  for (auto u = static_cast<unsigned char>(p[0]); t.ident[u]; u = static_cast<unsigned char>(p[++n])) {
    h = (2 * h + t.hash[u]) & kHashMask;
  }
  length = n;
  for (const HashEntry* e = keywords_.Get(h & 0xFF); e != nullptr; e = e->NextEntry.get()) {
    // Relies on the entries of a bucket being in order of rising length: the first longer one ends
    // the search.
    if (e->KeyLength > n) break;
    if (e->KeyLength < n) continue;
    // Letters compare without case; digits, '#', '$' and '@' all weigh 0 and so match each other.
    const char* k = e->Keyword.data();
    int i = 0;
    while (i < n &&
           kPlainTables.hash[static_cast<unsigned char>(k[i])] == kPlainTables.hash[static_cast<unsigned char>(p[i])]) {
      ++i;
    }
    if (i == n) return static_cast<SqlTokenKind>(e->Kind);
  }
  return K::Identifier;
}

// Comment words, SQL*Plus words and table names can be in the table too but do not count as
// keywords here.
bool SqlHighlighter::WordIsKeyword(std::string_view word) const {
  const std::string text(word);  // zero-terminated for the scan
  int length = 0;
  switch (LookupIdentifier(text.c_str(), length)) {
    case K::DataType:
    case K::DefaultPackage:
    case K::Exception:
    case K::Function:
    case K::Key:
    case K::PLSQL: return true;
    default: return false;
  }
}

// Takes over the dialect only from another SQL highlighter; the setter then rebuilds the table if
// the dialect differs.
void SqlHighlighter::Assign(const CustomHighlighter* source) {
  CustomHighlighter::Assign(source);
  if (const auto* sql = dynamic_cast<const SqlHighlighter*>(source)) SetSQLDialect(sql->SQLDialect());
}

// RebuildKeywordTable passes this set to ForEachKeyword, so a change here reaches the keyword
// table as well. The scanner itself goes by tables_ instead.
CharSet SqlHighlighter::WordCharacters() const {
  CharSet set = AlnumUnderscoreHighChars();
  if (AtSignDialect()) set.set('@');
  if (dialect_ == sqlOracle) {
    set.set('#');
    set.set('$');
  }
  return set;
}

std::string SqlHighlighter::SampleText() const {
  switch (dialect_) {
    case sqlStandard: return std::string(kw::kStandardSample);
    case sqlInterbase6: return std::string(kw::kInterbase6Sample);
    case sqlMSSQL7: return std::string(kw::kMSSQL7Sample);
    case sqlMySQL: return std::string(kw::kMySQLSample);
    case sqlOracle: return std::string(kw::kOracleSample);
    case sqlSybase: return std::string(kw::kSybaseSample);
    case sqlIngres: return std::string(kw::kIngresSample);
    case sqlMSSQL2K: return std::string(kw::kMSSQL2KSample);
    case sqlPostgres: return std::string(kw::kPostgresSample);
    case sqlSQLite: return std::string(kw::kSQLiteSample);
  }
  return {};
}

// The numeric value of the kind is the index, so the names must keep the order of SqlTokenKind. A
// number outside the list gives an empty view.
std::string_view SqlHighlighter::TokenKindName(int kind) const {
  static constexpr std::string_view kNames[] = {
      "Comment", "DataType", "DefaultPackage", "Exception", "Function", "Identifier", "Key",     "Null",    "Number",
      "Space",   "PLSQL",    "SQLPlus",        "String",    "Symbol",   "TableName",  "Unknown", "Variable"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

// Unknown shares the identifier's attribute. Null, the end of the line, has none, so callers must
// be ready for a null pointer.
HighlighterAttributes* SqlHighlighter::TokenAttribute() const {
  switch (kind_) {
    case K::Comment: return commentAttri_;
    case K::DataType: return dataTypeAttri_;
    case K::DefaultPackage: return defaultPackageAttri_;
    case K::Exception: return exceptionAttri_;
    case K::Function: return functionAttri_;
    case K::Identifier: return identifierAttri_;
    case K::Key: return keyAttri_;
    case K::Null: return nullptr;
    case K::Number: return numberAttri_;
    case K::Space: return spaceAttri_;
    case K::PLSQL: return plsqlAttri_;
    case K::SQLPlus: return sqlPlusAttri_;
    case K::String: return stringAttri_;
    case K::Symbol: return symbolAttri_;
    case K::TableName: return tableNameAttri_;
    case K::Unknown: return identifierAttri_;
    case K::Variable: return variableAttri_;
  }
  return nullptr;
}

// Takes 1 as an open comment and 2 as an open string; any other value starts the line in Normal.
void SqlHighlighter::RestoreLineState(LineState state) {
  const std::intptr_t v = StateToInt(state);
  range_ = v == 1 ? Range::InComment : v == 2 ? Range::InString : Range::Normal;
}

// Scans the first token at once, so kind_ is set when this returns. That token already depends on
// range_, so the line's state must be restored before the call.
void SqlHighlighter::StartLine(std::string_view text, int line) {
  CustomHighlighter::StartLine(text, line);
  NextToken();
}

void SqlHighlighter::NextToken() {
  if (SkippingToLineEnd()) {
    SkipRestOfLine();
  } else {
    ScanToken();
  }
}

// A state scan wants only the line's end state, and nobody looks at the tokens on the way: so the
// rest of the line is run through in one call, and characters that neither start nor end a string
// or comment, nor belong to a token that could swallow such a start, are passed one by one.
void SqlHighlighter::SkipRestOfLine() {
  for (;;) {
    // An open comment or string is finished by the full scanner, and once it closes the loop goes
    // on in Normal. If it does not close, the next ScanToken finds the line end and sets Null,
    // with range_ still open.
    if (range_ != Range::Normal) {
      ScanToken();
      if (kind_ == K::Null) return;
      continue;
    }
    switch (kSkip[static_cast<unsigned char>(Line[Run])]) {
      case Skip::End:
        TokenPos = Run;
        kind_ = K::Null;
        return;
      // A symbol of two characters is passed in two steps, which changes no state.
      case Skip::Plain: ++Run; break;
      // Words are taken whole so that a comment word is not found in the middle of a longer word.
      case Skip::Word:
        TokenPos = Run;
        ScanIdentifier();
        break;
      case Skip::Token: ScanToken(); break;
    }
  }
}

// Sets TokenPos and kind_ and moves Run past the token. An open range goes before the dispatch,
// since inside a comment or string a character does not have its usual meaning. Line[Run + 1] may
// be read wherever Line[Run] is not zero, because the terminator is there at the latest.
void SqlHighlighter::ScanToken() {
  TokenPos = Run;
  if (range_ == Range::InComment) {
    ContinueBlockComment();
    return;
  }
  if (range_ == Range::InString) {
    ScanSingleQuoted();
    return;
  }
  const char c = Line[Run];
  switch (HandlerOf(c)) {
    case Handler::LineEnd: kind_ = K::Null; break;
    case Handler::LineFeed:
      kind_ = K::Space;
      ++Run;
      break;
    case Handler::CarriageReturn:
      kind_ = K::Space;
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      break;
    case Handler::Space:
      kind_ = K::Space;
      ++Run;
      while (HandlerOf(Line[Run]) == Handler::Space) ++Run;
      break;
    case Handler::Identifier: ScanIdentifier(); break;
    case Handler::Number: ScanNumber(); break;
    case Handler::SingleQuote: ScanSingleQuoted(); break;
    case Handler::DoubleQuote: ScanDoubleQuoted(); break;
    case Handler::Minus:
      if (Line[Run + 1] == '-') {
        ScanToLineEnd(K::Comment);
      } else {
        kind_ = K::Symbol;
        ++Run;
      }
      break;
    case Handler::Slash:
      if (Line[Run + 1] == '*') {
        ScanBlockComment();
      } else {
        kind_ = K::Symbol;
        Run += Line[Run + 1] == '=' ? 2 : 1;
      }
      break;
    case Handler::VariablePrefix: ScanVariablePrefix(); break;
    case Handler::Symbol:
      kind_ = K::Symbol;
      ++Run;
      break;
    case Handler::SymbolEquals:
      kind_ = K::Symbol;
      Run += Line[Run + 1] == '=' ? 2 : 1;
      break;
    case Handler::SymbolTwice:
      kind_ = K::Symbol;
      Run += Line[Run + 1] == '=' || Line[Run + 1] == c ? 2 : 1;
      break;
    // Takes ==, =>, >= and >> as one token each.
    case Handler::EqualsGreater:
      kind_ = K::Symbol;
      Run += Line[Run + 1] == '=' || Line[Run + 1] == '>' ? 2 : 1;
      break;
    case Handler::Less:
      kind_ = K::Symbol;
      ++Run;
      // Takes <=, << and <<= as one token each. A '>' is not joined, so <> comes out as two
      // symbols.
      if (Line[Run] == '=') {
        ++Run;
      } else if (Line[Run] == '<') {
        ++Run;
        if (Line[Run] == '=') ++Run;
      }
      break;
    case Handler::Hash:
      if (dialect_ == sqlMySQL && Run == 0) {
        ScanToLineEnd(K::Comment);
      } else {
        ScanUnknown();
      }
      break;
    case Handler::Unknown: ScanUnknown(); break;
  }
}

// Leaves range_ alone, so a line comment does not carry over to the next line.
void SqlHighlighter::ScanToLineEnd(SqlTokenKind kind) {
  kind_ = kind;
  while (Line[Run] != 0) ++Run;
}

void SqlHighlighter::ScanIdentifier() {
  if (SkippingToLineEnd()) {
    // Only the extent matters for the line's end state, unless the word is a comment word that
    // turns the rest of the line into a comment.
    kind_ = K::Identifier;
    // The same table as in LookupIdentifier, so both paths end a word at the same place.
    const auto& ident = tables_->ident;
    const int start = Run;
    while (ident[static_cast<unsigned char>(Line[Run])]) ++Run;
    const int length = Run - start;
    // The length and first character are tested first because they are cheap; the lookup runs only
    // for a word that could be a comment word.
    if (length >= commentMinLength_ && length <= commentMaxLength_ &&
        (commentFirstChars_ >> kPlainTables.hash[static_cast<unsigned char>(Line[start])] & 1u) != 0) {
      int measured = 0;
      if (LookupIdentifier(Line + start, measured) == K::Comment) ScanToLineEnd(K::Comment);
    }
    return;
  }
  int length = 0;
  kind_ = LookupIdentifier(Line + Run, length);
  Run += length;
  // TokenPos still marks the start of the word, so the comment word itself is part of the comment
  // token.
  if (kind_ == K::Comment) ScanToLineEnd(K::Comment);
}

// A '.' is taken only when no second '.' follows: 1.5e-3 is one number, while 1..10 gives the
// number 1, two symbols and the number 10.
void SqlHighlighter::ScanNumber() {
  kind_ = K::Number;
  while (IsDigit(Line[Run])) ++Run;
  if (Line[Run] == '.' && Line[Run + 1] != '.') {
    ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
  if (Line[Run] == 'e' || Line[Run] == 'E') {
    ++Run;
    if (Line[Run] == '+' || Line[Run] == '-') ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
}

// Serves both an opening quote and a string continued from the line before. range_ is set to
// InString before the search and goes back to Normal only at a closing quote, so a string that
// reaches the line end stays open. At the end of the line the result is Null and range_ is kept.
void SqlHighlighter::ScanSingleQuoted() {
  if (Line[Run] == 0) {
    kind_ = K::Null;
    return;
  }
  kind_ = K::String;
  // A continued line may start with the closing quote. It must not be stepped over like an opening
  // one, or the string would run on to the next quote.
  const bool closesAtOnce = range_ == Range::InString && Run == 0 && Line[0] == '\'';
  if (dialect_ == sqlMySQL) {
    // A backslash escapes the next character, so \' does not end the string.
    if (!closesAtOnce) {
      range_ = Range::InString;
      while (Line[Run] != 0) {
        // Stops at a quote that follows a character other than a backslash. In 'a\'b' the quote at
        // index 3 is passed because index 2 is a backslash, and Run stops at the closing quote,
        // index 5.
        if (Line[Run] != '\\' && Line[Run + 1] == '\'') {
          ++Run;
          break;
        }
        ++Run;
      }
    }
    // Run == 0 is tested first so that Line[Run - 1] is not read before the start of the line.
    if (Line[Run] == '\'' && (Run == 0 || Line[Run - 1] != '\\')) {
      ++Run;
      range_ = Range::Normal;
    }
    return;
  }
  if (!closesAtOnce) {
    range_ = Range::InString;
    // Steps over the opening quote, or over the first character of a continued line, which is
    // known not to be a quote. A doubled quote needs no case of its own: 'it''s' is read as two
    // strings side by side, 'it' and 's', and ends in Normal.
    ++Run;
    while (Line[Run] != 0 && Line[Run] != '\'') ++Run;
  }
  if (Line[Run] == '\'') {
    ++Run;
    range_ = Range::Normal;
  }
}

// Does not touch range_, so an unclosed double quote ends with its line. In "a""b" the pair at
// index 2 moves Run to 4, and the quote at index 5 closes a single token of six characters.
void SqlHighlighter::ScanDoubleQuoted() {
  kind_ = K::String;
  ++Run;
  while (Line[Run] != 0) {
    const char c = Line[Run];
    if ((c == '\\' || c == '"') && Line[Run + 1] == '"') {
      Run += 2;  // \" and "" stay inside
    } else if (c == '"') {
      ++Run;
      return;
    } else {
      ++Run;
    }
  }
}

void SqlHighlighter::ScanBlockComment() {
  kind_ = K::Comment;
  range_ = Range::InComment;
  Run += 2;
  while (Line[Run] != 0) {
    if (Line[Run] == '*' && Line[Run + 1] == '/') {
      Run += 2;
      range_ = Range::Normal;
      return;
    }
    ++Run;
  }
}

// Called while range_ is InComment. An empty line gives Null and leaves the comment open for the
// next line.
void SqlHighlighter::ContinueBlockComment() {
  switch (Line[Run]) {
    case 0: kind_ = K::Null; return;
    case '\n':
      kind_ = K::Space;
      ++Run;
      return;
    case '\r':
      kind_ = K::Space;
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      return;
    case '#':
      if (dialect_ == sqlMySQL) {
        // MySQL ends an open block comment at a '#' line comment.
        ScanToLineEnd(K::Comment);
        range_ = Range::Normal;
        return;
      }
      break;
    default: break;
  }
  kind_ = K::Comment;
  while (Line[Run] != 0) {
    if (Line[Run] == '*' && Line[Run + 1] == '/') {
      Run += 2;
      range_ = Range::Normal;
      return;
    }
    ++Run;
  }
}

// Decides by dialect what '@' and ':' mean. A single '@' is a symbol in MySQL and Oracle, and ':'
// is a symbol except in Oracle and Ingres; otherwise the prefix and the name after it form one
// variable.
void SqlHighlighter::ScanVariablePrefix() {
  const char c = Line[Run];
  // Needs the tables in which '@' is an identifier character, so that the lookup measures at least
  // two characters. With the plain tables it would measure 0 and Run would not move.
  if (c == '@' && Line[Run + 1] == '@' && AtSignDialect()) {
    int length = 0;
    kind_ = LookupIdentifier(Line + Run, length);
    Run += length;
    if (kind_ == K::Comment) ScanToLineEnd(K::Comment);
    return;
  }
  if ((c == '@' && (dialect_ == sqlMySQL || dialect_ == sqlOracle)) ||
      (c == ':' && dialect_ != sqlOracle && dialect_ != sqlIngres)) {
    kind_ = K::Symbol;
    ++Run;
    return;
  }
  // The name is not looked up, so in Oracle :date is one Variable token even if the word is in the
  // keyword table.
  kind_ = K::Variable;
  ++Run;
  const auto& ident = tables_->ident;
  while (ident[static_cast<unsigned char>(Line[Run])]) ++Run;
}

// Takes a run of such bytes as one token, so a letter that UTF-8 writes in several bytes is not
// cut apart. A '#' may continue the run.
void SqlHighlighter::ScanUnknown() {
  kind_ = K::Unknown;
  ++Run;
  for (Handler h = HandlerOf(Line[Run]); h == Handler::Unknown || h == Handler::Hash; h = HandlerOf(Line[Run])) ++Run;
}

std::unique_ptr<CustomHighlighter> CreateWindowSql() {
  auto hl = std::make_unique<SqlHighlighter>();
  hl->CommentAttri()->SetForeground(clGray);
  hl->DataTypeAttri()->SetForeground(clSkyBlue);
  hl->DefaultPackageAttri()->SetForeground(clNavy);
  hl->ExceptionAttri()->SetForeground(clYellow);
  hl->FunctionAttri()->SetForeground(0x4080FF);
  hl->IdentifierAttri()->SetForeground(clGreen);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->NumberAttri()->SetForeground(clBlue);
  hl->PLSQLAttri()->SetForeground(clLime);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->SQLPlusAttri()->SetForeground(clSkyBlue);
  hl->StringAttri()->SetForeground(clPurple);
  hl->SymbolAttri()->SetForeground(clNavy);
  hl->TableNameAttri()->SetForeground(clFuchsia);
  hl->VariableAttri()->SetForeground(0x64C8);
  // The constructor leaves the dialect at Sybase, so this call does change it and builds the table
  // for Standard.
  hl->SetSQLDialect(sqlStandard);
  return hl;
}

// Built once from kVariantNames; the views point at literals and stay valid.
const std::vector<std::string_view>& SqlVariants() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const VariantName& n : kVariantNames) v.push_back(n.name);
    return v;
  }();
  return names;
}

// Answers false and changes nothing for another kind of highlighter or an unknown name. Case
// counts: "mysql" is known, "MySQL" is not.
bool SetSqlVariant(CustomHighlighter& highlighter, std::string_view variant) {
  auto* sql = dynamic_cast<SqlHighlighter*>(&highlighter);
  if (sql == nullptr) return false;
  for (const VariantName& n : kVariantNames) {
    if (n.name == variant) {
      sql->SetSQLDialect(n.dialect);
      return true;
    }
  }
  return false;
}

int SqlHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
