/*
 * Checks UnixShellScriptHighlighter: its two word lists, its tokens for variables, strings,
 * comments, numbers and symbols, and its attributes. ExpectLines runs most of the line tables
 * through ScanLine on a highlighter that the test owns, so settings made before the call take
 * effect in the scan. The word tests rely on case being ignored and on the first list winning over
 * the second. The last test also compares the colours of a directly made highlighter with those of
 * the window's.
 */
#include "highlight/lang/unix_shell.h"

#include <gtest/gtest.h>

#include "highlight/test_util.h"

namespace ostrel {
namespace {

using test::Tok;

struct LineCase {
  const char* line;
  std::vector<Tok> tokens;
};

// Takes the caller's highlighter instead of making one for each line, because a changed second
// word list has to be in force while the lines are scanned.
void ExpectLines(UnixShellScriptHighlighter& hl, const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) EXPECT_EQ(test::ScanLine(hl, c.line), c.tokens) << "line: " << c.line;
}

// Every listed word is found in any letter case, including those the printed lists have out of
// order (HASH after HEAD, OD after PWD, LC_MESSAGES after LC_TYPE ...).
TEST(UnixShellScriptHighlighter, FindsEveryListedWordInAnyCase) {
  UnixShellScriptHighlighter hl;
  const char* keys[] = {"AWK",  "BANNER", "DF",  "DIFF", "HASH", "HEAD", "OD",       "PWD",   "PERL", "PING",
                        "THEN", "TIMES",  "ZIP", "ZCAT", "if",   "If",   "uudecode", "Xtern", "esac", "true"};
  for (const char* k : keys) {
    EXPECT_TRUE(hl.WordIsKeyword(k)) << k;
    // The word must come back as a single token with its letters as typed, so the lookup may
    // ignore case but must not alter the text.
    EXPECT_EQ(test::ScanLine(hl, k), (std::vector<Tok>{{"Key", k}})) << k;
  }
  // "lsof" begins with the listed word "ls"; only a match of the whole word counts.
  EXPECT_FALSE(hl.WordIsKeyword("lsof"));
  EXPECT_FALSE(hl.WordIsKeyword("G"));
  const char* second[] = {"CDPATH", "LC_MESSAGES", "lc_type", "Ld_Library_Path", "TZ", "termcap", "PS1"};
  for (const char* w : second) EXPECT_EQ(test::ScanLine(hl, w), (std::vector<Tok>{{"SecondKey", w}})) << w;
  // A word in both lists is a Key.
  EXPECT_EQ(test::ScanLine(hl, "pwd"), (std::vector<Tok>{{"Key", "pwd"}}));
  ExpectLines(hl, {
                      {"ls lsof", {{"Key", "ls"}, {"Space", " "}, {"Identifier", "lsof"}}},
                      {"g++", {{"Identifier", "g"}, {"Unknown", "++"}}},
                  });
}

TEST(UnixShellScriptHighlighter, SettingSecondKeyWordsUpperCasesTheGivenList) {
  UnixShellScriptHighlighter hl;
  // The handler captures this counter by reference, so the counter has to outlive each call that
  // can send a notification.
  int notifications = 0;
  hl.AddChangeHandler([&](CustomHighlighter*) { ++notifications; });
  std::vector<std::string> words = {"foo", "Bar"};
  hl.SetSecondKeyWords(words);
  // The caller's vector is changed in place: its words become upper case but keep their order,
  // Foo's before Bar's. The highlighter's own list, checked next, is sorted.
  EXPECT_EQ(words, (std::vector<std::string>{"FOO", "BAR"}));
  EXPECT_EQ(hl.SecondKeyWords(), (std::vector<std::string>{"BAR", "FOO"}));
  EXPECT_EQ(notifications, 1);
  // The new list replaces the former one instead of adding to it, so only the two given words are
  // second keys, in any case.
  ExpectLines(hl, {
                      {"foo bar", {{"SecondKey", "foo"}, {"Space", " "}, {"SecondKey", "bar"}}},
                      {"PATH", {{"Identifier", "PATH"}}},
                  });
  // Order and letter case do not make a list different: BAR and foo come down to the stored BAR,
  // FOO, so the count stays at 1.
  hl.SetSecondKeyWords({"BAR", "foo"});
  EXPECT_EQ(notifications, 1) << "an unchanged list sends nothing";
  hl.SetSecondKeyWords({});
  EXPECT_EQ(test::ScanLine(hl, "foo"), (std::vector<Tok>{{"Identifier", "foo"}}));
}

TEST(UnixShellScriptHighlighter, VariablesStringsAndComments) {
  UnixShellScriptHighlighter hl;
  // A `$` takes the next character whatever it is and then goes on through word characters:
  // `$1abc` is one token, `$?` stops at the blank, and `$ x` even takes the blank. With `${` the
  // token runs to the closing brace or the end of the line. Two quotes straight after an opening
  // double quote belong to the string, so `"""a"" b"` splits into `"""a"` and `" b"`. A backslash
  // does not protect a quote: `'it\'` is already a complete string.
  ExpectLines(hl, {
                      {"echo \"$PATH\"", {{"Key", "echo"}, {"Space", " "}, {"String", "\"$PATH\""}}},
                      {"${PATH}x", {{"Variable", "${PATH}"}, {"Identifier", "x"}}},
                      {"${PATH", {{"Variable", "${PATH"}}},
                      {"$1abc $? $$ $# $",
                       {{"Variable", "$1abc"},
                        {"Space", " "},
                        {"Variable", "$?"},
                        {"Space", " "},
                        {"Variable", "$$"},
                        {"Space", " "},
                        {"Variable", "$#"},
                        {"Space", " "},
                        {"Variable", "$"}}},
                      {"$ x", {{"Variable", "$ x"}}},
                      {"'a \"b' \"open", {{"String", "'a \"b'"}, {"Space", " "}, {"String", "\"open"}}},
                      {"\"\"\"a\"\" b\"", {{"String", "\"\"\"a\""}, {"String", "\" b\""}}},
                      {"'it\\'s'", {{"String", "'it\\'"}, {"Identifier", "s"}, {"String", "'"}}},
                      {"done#x 'y", {{"Key", "done"}, {"Comment", "#x 'y"}}},
                  });
}

TEST(UnixShellScriptHighlighter, NumbersDotsSymbolsAndUnknownRuns) {
  UnixShellScriptHighlighter hl;
  // A number runs through digits, dots, `e` and `E` in any order, as in `1.5e3E.2`, but stops
  // before two dots, so `1..5` keeps its ends apart. A dot followed by a letter starts an
  // identifier, while one before a slash is a symbol. Characters with no kind of their own join
  // into one Unknown run, such as `>&` or `é|ü`.
  ExpectLines(hl,
              {
                  {"1..5", {{"Number", "1"}, {"Symbol", "."}, {"Symbol", "."}, {"Number", "5"}}},
                  {".profile ./x",
                   {{"Identifier", ".profile"}, {"Space", " "}, {"Symbol", "."}, {"Symbol", "/"}, {"Identifier", "x"}}},
                  {"1.5e3E.2x", {{"Number", "1.5e3E.2"}, {"Identifier", "x"}}},
                  {"(a);{b}",
                   {{"Symbol", "("},
                    {"Identifier", "a"},
                    {"Unknown", ")"},
                    {"Symbol", ";"},
                    {"Symbol", "{"},
                    {"Identifier", "b"},
                    {"Unknown", "}"}}},
                  {"a&&b 2>&1",
                   {{"Identifier", "a"},
                    {"Unknown", "&&"},
                    {"Identifier", "b"},
                    {"Space", " "},
                    {"Number", "2"},
                    {"Unknown", ">&"},
                    {"Number", "1"}}},
                  {"é|ü", {{"Unknown", "é|ü"}}},
              });
}

TEST(UnixShellScriptHighlighter, AttributesAndWindowSettings) {
  UnixShellScriptHighlighter hl;
  EXPECT_EQ(hl.KeyAttri()->Foreground(), clNavy);
  EXPECT_EQ(hl.KeyAttri()->Style(), FontStyles{fsBold});
  EXPECT_EQ(hl.StringAttri()->Foreground(), clMaroon);
  EXPECT_EQ(hl.SecondKeyAttri()->StorageName(), "Second reserved word");
  EXPECT_EQ(hl.DefaultFilter(), "UNIX Shell Scripts (*.sh)|*.sh");
  EXPECT_EQ(hl.LanguageTitle(), "UNIX Shell Script");
  EXPECT_EQ(hl.StandardAttribute(RoleVariable), hl.VarAttri());
  EXPECT_EQ(hl.StandardAttribute(RoleSymbol), nullptr);
  EXPECT_EQ(hl.SecondKeyWords().size(), 23u);
  EXPECT_FALSE(hl.WordCharacters().test(0xE9));
  test::ScanLine(hl, "é");
  EXPECT_EQ(hl.SaveLineState(), nullptr);

  auto window = CreateWindowUnixShell();
  // The cast is unchecked and relies on the factory making this exact type. The reference is valid
  // only while `window` holds the object.
  auto& sh = static_cast<UnixShellScriptHighlighter&>(*window);
  EXPECT_EQ(sh.VarAttri()->Foreground(), clMaroon);
  EXPECT_EQ(sh.SymbolAttri()->Foreground(), clNavy);
  EXPECT_EQ(sh.SecondKeyAttri()->Foreground(), clTeal);
  EXPECT_EQ(sh.KeyAttri()->Foreground(), clNavy);
}

}  // namespace
}  // namespace ostrel
