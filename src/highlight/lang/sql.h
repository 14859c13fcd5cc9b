// SQL in ten dialects: keywords, data types, functions, exceptions, Oracle's PL/SQL, SQL*Plus and
// default-package words, user table names, variables, strings, numbers and comments. The dialect
// chooses the keyword lists, the identifier characters and a few scanning rules; the only state
// carried between lines is an open block comment or single-quoted string.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/hash_entries.h"
#include "highlight/highlighter.h"

namespace ostrel {

struct SqlCharTables;

enum class SqlDialect : std::uint8_t {
  sqlStandard,
  sqlInterbase6,
  sqlMSSQL7,
  sqlMySQL,
  sqlOracle,
  sqlSybase,
  sqlIngres,
  sqlMSSQL2K,
  sqlPostgres,
  sqlSQLite,
};
using enum SqlDialect;

enum class SqlTokenKind : std::uint8_t {
  Comment,
  DataType,
  DefaultPackage,
  Exception,
  Function,
  Identifier,
  Key,
  Null,
  Number,
  Space,
  PLSQL,
  SQLPlus,
  String,
  Symbol,
  TableName,
  Unknown,
  Variable,
};

class SqlHighlighter : public CustomHighlighter {
 public:
  SqlHighlighter();

  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributes* DataTypeAttri() const { return dataTypeAttri_; }
  [[nodiscard]] HighlighterAttributes* DefaultPackageAttri() const { return defaultPackageAttri_; }
  [[nodiscard]] HighlighterAttributes* ExceptionAttri() const { return exceptionAttri_; }
  [[nodiscard]] HighlighterAttributes* FunctionAttri() const { return functionAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* PLSQLAttri() const { return plsqlAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* SQLPlusAttri() const { return sqlPlusAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
  [[nodiscard]] HighlighterAttributes* TableNameAttri() const { return tableNameAttri_; }
  [[nodiscard]] HighlighterAttributes* VariableAttri() const { return variableAttri_; }

  [[nodiscard]] SqlDialect SQLDialect() const { return dialect_; }
  // A different dialect rebuilds the keyword table; the current one changes nothing.
  void SetSQLDialect(SqlDialect value);
  [[nodiscard]] const std::vector<std::string>& TableNames() const { return tableNames_; }
  // Names shown with TableNameAttri; a changed list rebuilds the keyword table.
  void SetTableNames(std::vector<std::string> value);
  [[nodiscard]] const HashEntryList& KeywordTable() const { return keywords_; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string SampleText() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "SQL"; }
  [[nodiscard]] bool WordIsKeyword(std::string_view word) const override;
  void Assign(const CustomHighlighter* source) override;

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == SqlTokenKind::Null; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(kind_); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;

  [[nodiscard]] LineState SaveLineState() override { return StateFromInt(static_cast<std::intptr_t>(range_)); }
  void RestoreLineState(LineState state) override;
  void ResetLineState() override { range_ = Range::Normal; }

 private:
  enum class Range : std::uint8_t { Normal, InComment, InString };

  void RebuildKeywordTable();
  [[nodiscard]] int HashOf(std::string_view word) const;
  // The kind of the identifier at `p` (zero-terminated) and, in `length`, its length.
  [[nodiscard]] SqlTokenKind LookupIdentifier(const char* p, int& length) const;
  [[nodiscard]] bool AtSignDialect() const { return dialect_ == sqlMSSQL7 || dialect_ == sqlMSSQL2K; }

  void ScanToken();
  void SkipRestOfLine();
  void ScanIdentifier();
  void ScanNumber();
  void ScanSingleQuoted();
  void ScanDoubleQuoted();
  void ScanBlockComment();
  void ContinueBlockComment();
  void ScanVariablePrefix();
  void ScanUnknown();
  void ScanToLineEnd(SqlTokenKind kind);

  SqlDialect dialect_ = sqlStandard;
  std::vector<std::string> tableNames_;
  HashEntryList keywords_;
  const SqlCharTables* tables_ = nullptr;
  // What a word must look like to be a comment word (first letter and length), so that a state
  // scan looks up only those few words.
  std::uint32_t commentFirstChars_ = 0;
  int commentMinLength_ = 0;
  int commentMaxLength_ = -1;
  Range range_ = Range::Normal;
  SqlTokenKind kind_ = SqlTokenKind::Null;

  HighlighterAttributes* commentAttri_;
  HighlighterAttributes* dataTypeAttri_;
  HighlighterAttributes* defaultPackageAttri_;
  HighlighterAttributes* exceptionAttri_;
  HighlighterAttributes* functionAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* plsqlAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* sqlPlusAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* symbolAttri_;
  HighlighterAttributes* tableNameAttri_;
  HighlighterAttributes* variableAttri_;
};

// The SQL highlighter with the colours and the dialect the main window gives it.
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowSql();
// The dialects by their command-line names, in menu order followed by the two without a menu item.
[[nodiscard]] const std::vector<std::string_view>& SqlVariants();
// Sets the dialect named `variant` on an SQL highlighter; false for an unknown name.
bool SetSqlVariant(CustomHighlighter& highlighter, std::string_view variant);

}  // namespace ostrel
