/*
 * Checks the Pascal highlighter in four parts: tokens, folding, divider lines and the configured
 * instance from the language registry. Token tests turn a text into Kind«text» strings with
 * Visible. Other queries need a text that stays attached, which Attached provides by attaching,
 * selecting and scanning it in the constructor and detaching it in the destructor. Compiler modes
 * and fold configurations are set before the text is scanned, and an edited text is scanned again
 * before it is queried. The Check functions return an empty string when they find nothing wrong.
 */
#include "highlight/lang/pas.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "highlight/checks.h"
#include "highlight/lang/registry.h"
#include "highlight/test_util.h"

namespace ostrel {
namespace {

using test::ScanLine;
using test::ScanText;
using test::Tok;

// The tokens of a text without the spaces, as "Kind«text»" strings.
std::vector<std::string> Visible(CustomHighlighter& hl, const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  // ScanText gives one token list per line; they are joined into a single list here, so expected
  // values show no line breaks.
  for (const auto& line : ScanText(hl, lines)) {
    for (const Tok& t : line) {
      if (t.kind != "Space") out.push_back(t.kind + "«" + t.text + "»");
    }
  }
  return out;
}

// A text kept attached and scanned, so the fold and divider queries can be asked.
struct Attached {
  // The highlighter is held by reference and must outlive this object, so tests declare it first.
  Attached(PasHighlighter& hl, const std::string& source) : hl(hl), text(TextLines::SplitLines(source)) {
    hl.AttachToText(text);
    hl.SetCurrentText(&text);
    hl.ScanInvalidLines();
  }
  // The destructor body runs before the text member is destroyed, so the text still exists while
  // it is detached.
  ~Attached() { hl.DetachFromText(text); }
  // The kind and attribute of the token that starts at `col` on `line`.
  std::pair<std::string, HighlighterAttributes*> TokenAt(int line, int col) {
    // Walks the line from its start and compares start columns. A column inside a token therefore
    // finds nothing and gives an empty kind and a null attribute.
    hl.StartAtLine(line);
    while (!hl.AtLineEnd()) {
      if (hl.TokenStart() == col) return {std::string(hl.TokenKindName(hl.TokenKind())), hl.TokenAttribute()};
      hl.NextToken();
    }
    return {"", nullptr};
  }
  PasHighlighter& hl;
  TextLines text;
};

TEST(PasScanner, TokensOfTheTrickyPlaces) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> want;
  };
  // Several results depend on context. read is a keyword inside a property and an identifier in a
  // call; ^M after := is a character constant, while ^ after p is a dereference. strict is a
  // keyword when protected follows, even past a line break and a comment, but an identifier before
  // public. A $ or #$ without digits falls back to Symbol.
  const Case cases[] = {
      {"read is a keyword only inside a property",
       {"type T = class", "property X: Integer read FX write FX;", "end;", "begin Read(F, X); end."},
       {"Key«type»",     "Identifier«T»",    "Symbol«=»",           "Key«class»",    "Key«property»",
        "Identifier«X»", "Symbol«:»",        "Identifier«Integer»", "Key«read»",     "Identifier«FX»",
        "Key«write»",    "Identifier«FX»",   "Symbol«;»",           "Key«end»",      "Symbol«;»",
        "Key«begin»",    "Identifier«Read»", "Symbol«(»",           "Identifier«F»", "Symbol«,»",
        "Identifier«X»", "Symbol«)»",        "Symbol«;»",           "Key«end»",      "Symbol«.»"}},
      {"caret: control character in code, dereference after an identifier",
       {"begin x := ^M; p^.x := 1; end"},
       {"Key«begin»", "Identifier«x»", "Symbol«:=»", "String«^M»", "Symbol«;»", "Identifier«p»", "Symbol«^»",
        "Symbol«.»", "Identifier«x»", "Symbol«:=»", "Number«1»", "Symbol«;»", "Key«end»"}},
      {"caret at the line end: still a control-character constant where it makes one",
       {"begin x := ^", "p^", "end;", "const c = ^", ";", "type P = ^", "Integer;"},
       {"Key«begin»", "Identifier«x»", "Symbol«:=»", "String«^»", "Identifier«p»", "Symbol«^»", "Key«end»", "Symbol«;»",
        "Key«const»", "Identifier«c»", "Symbol«=»", "String«^»", "Symbol«;»", "Key«type»", "Identifier«P»", "Symbol«=»",
        "Symbol«^»", "Identifier«Integer»", "Symbol«;»"}},
      {"character constants",
       {"#$41 #65 #%1000001 #&101 #$"},
       {"String«#$41»", "String«#65»", "String«#%1000001»", "String«#&101»", "Symbol«#$»"}},
      {"numbers and the ampersand",
       {"$FF %101 $ &begin &17 1..5 1.5e-3"},
       {"Number«$FF»", "Number«%101»", "Symbol«$»", "Identifier«&begin»", "Number«&17»", "Number«1»", "Symbol«..»",
        "Number«5»", "Number«1.5e-3»"}},
      {"keywords ignore case; digits and underscores make identifiers",
       {"BEGIN Begin begin Begin1 _begin end"},
       {"Key«BEGIN»", "Key«Begin»", "Key«begin»", "Identifier«Begin1»", "Identifier«_begin»", "Key«end»"}},
      {"a word whose hash exceeds the table is an identifier", {"zzzzzzzzzz"}, {"Identifier«zzzzzzzzzz»"}},
      {"strings: doubled quotes stay inside, an open string ends with the line",
       {"'it''s' 'open"},
       {"String«'it''s'»", "String«'open»"}},
      {"asm: everything but comments and spaces is Asm until end",
       {"begin asm mov eax, 1 { c } end; end"},
       {"Key«begin»", "Key«asm»", "Asm«mov»", "Asm«eax»", "Asm«,»", "Asm«1»", "Comment«{ c }»", "Key«end»", "Symbol«;»",
        "Key«end»"}},
      {"strict only before private or protected, also on a later line",
       {"type T = class", "strict", "  { note } protected", "strict public", "end;"},
       {"Key«type»", "Identifier«T»", "Symbol«=»", "Key«class»", "Key«strict»", "Comment«{ note }»", "Key«protected»",
        "Identifier«strict»", "Key«public»", "Key«end»", "Symbol«;»"}},
      {"symbols that join",
       {"a<=b<>c>=d:=e..f(.g.)@@h|\xC3\xA9"},
       {"Identifier«a»", "Symbol«<=»", "Identifier«b»", "Symbol«<>»", "Identifier«c»", "Symbol«>=»", "Identifier«d»",
        "Symbol«:=»", "Identifier«e»", "Symbol«..»", "Identifier«f»", "Symbol«(.»", "Identifier«g»", "Symbol«.)»",
        "Symbol«@@»", "Identifier«h»", "Unknown«|\xC3\xA9»"}},
  };
  for (const Case& c : cases) {
    PasHighlighter hl;
    EXPECT_EQ(Visible(hl, c.lines), c.want) << c.name;
  }
}

TEST(PasScanner, NestedCommentsFollowTheModeFromTheDirectiveOn) {
  PasHighlighter hl;  // pcmDelphi: comments do not nest
  EXPECT_EQ(Visible(hl, {"{ a { b } c }", "{$mode objfpc}", "{ a { b } c }", "(* a (* b *) c *)"}),
            (std::vector<std::string>{"Comment«{ a { b }»", "Identifier«c»", "Symbol«}»", "Directive«{$mode objfpc}»",
                                      "Comment«{ a { b } c }»", "Comment«(* a (* b *) c *)»"}));
}

TEST(PasScanner, ScanFromTheFirstLineStartsInTheConfiguredMode) {
  PasHighlighter hl;
  hl.SetCompilerMode(pcmFPC);
  EXPECT_EQ(Visible(hl, {"{ a { b } c }"}), std::vector<std::string>{"Comment«{ a { b } c }»"});
  hl.SetCompilerMode(pcmTP);
  EXPECT_EQ(Visible(hl, {"{ a { b } c }"}),
            (std::vector<std::string>{"Comment«{ a { b }»", "Identifier«c»", "Symbol«}»"}));
  // Choosing a mode sets nesting anew, as the switch to Delphi below shows, so this call has to
  // come after SetCompilerMode.
  hl.SetNestedComments(true);  // the mode menu does this after every choice
  EXPECT_EQ(Visible(hl, {"{ a { b } c }"}), std::vector<std::string>{"Comment«{ a { b } c }»"});
  hl.SetCompilerMode(pcmDelphi);
  EXPECT_FALSE(hl.NestedComments());
  EXPECT_EQ(Visible(hl, {"{ a { b } c }"}),
            (std::vector<std::string>{"Comment«{ a { b }»", "Identifier«c»", "Symbol«}»"}));
}

TEST(PasScanner, ADirectiveDoesNotChangeTheConfiguredModeAndEditsAgreeWithAFullScan) {
  PasHighlighter hl;
  hl.SetCompilerMode(pcmTP);
  hl.SetNestedComments(true);
  Attached a(hl, "{$mode delphi}\n{ a { b } c }\nx\n");
  EXPECT_EQ(hl.CompilerMode(), pcmTP);
  EXPECT_EQ(a.TokenAt(1, 10).first, "Identifier");  // Delphi below the directive: the comment ended early
  a.text.ChangeLine(0, "{ no directive }");
  hl.ScanInvalidLines();
  EXPECT_EQ(a.TokenAt(1, 10).first, "");  // back to the configured TP with nested comments: one comment
  a.text.ChangeLine(0, "{$mode delphi}");
  hl.ScanInvalidLines();
  EXPECT_EQ(a.TokenAt(1, 10).first, "Identifier");
}

TEST(PasScanner, ChangingTheModeAsksTheEditorToScanAgain) {
  PasHighlighter hl;
  int rescans = 0;
  hl.AddChangeHandler([&](CustomHighlighter* h) { rescans += h->RescanOnChange() ? 1 : 0; });
  hl.SetCompilerMode(pcmFPC);
  hl.SetCompilerMode(pcmFPC);
  hl.SetNestedComments(false);
  hl.SetExtendedKeywordsMode(true);
  hl.SetStringKeywordMode(spsmNone);
  // Five calls but four rescans: the second SetCompilerMode repeats the value.
  // SetNestedComments(false) is a real change, because pcmFPC had turned nesting on.
  EXPECT_EQ(rescans, 4);
}

TEST(PasScanner, KeywordSettings) {
  PasHighlighter hl;
  // These are the defaults. The three settings below turn the results for AnsiString, Exit and
  // overload round, while String stays a keyword until spsmNone.
  EXPECT_EQ(Visible(hl, {"String AnsiString Exit overload"}),
            (std::vector<std::string>{"Key«String»", "Key«AnsiString»", "Identifier«Exit»", "Key«overload»"}));
  hl.SetStringKeywordMode(spsmStringOnly);
  hl.SetExtendedKeywordsMode(true);
  hl.SetD4syntax(false);
  EXPECT_EQ(Visible(hl, {"String AnsiString Exit overload"}),
            (std::vector<std::string>{"Key«String»", "Identifier«AnsiString»", "Key«Exit»", "Identifier«overload»"}));
  hl.SetStringKeywordMode(spsmNone);
  EXPECT_EQ(Visible(hl, {"String"}), std::vector<std::string>{"Identifier«String»"});
}

TEST(PasScanner, WordIsKeywordDependsOnTheMode) {
  PasHighlighter hl;
  hl.SetCompilerMode(pcmTP);
  // The lookup ignores letter case but follows the mode: class is no keyword in TP and is one in
  // Delphi, and true becomes one in ObjFPC.
  EXPECT_TRUE(hl.WordIsKeyword("BEGIN"));
  EXPECT_FALSE(hl.WordIsKeyword("class"));
  EXPECT_FALSE(hl.WordIsKeyword("true"));
  EXPECT_FALSE(hl.WordIsKeyword("writeln"));
  hl.SetCompilerMode(pcmDelphi);
  EXPECT_TRUE(hl.WordIsKeyword("class"));
  EXPECT_FALSE(hl.WordIsKeyword("true"));
  hl.SetCompilerMode(pcmObjFPC);
  EXPECT_TRUE(hl.WordIsKeyword("True"));
}

TEST(PasScanner, CaseLabelsAndIdeDirectivesGetTheOverlay) {
  PasHighlighter hl;
  hl.CaseLabelAttri()->SetForeground(clRed);
  hl.IDEDirectiveAttri()->SetForeground(clBlue);
  hl.IDEDirectiveAttri()->SetStyle({fsBold});
  hl.IDEDirectiveAttri()->SetStyleMask({fsBold});
  hl.KeyAttri()->SetForeground(clNavy);
  Attached a(hl,
             "begin\n"
             "  case x of\n"
             "    1: y;\n"
             "    A, B: z;\n"
             "  else w;\n"
             "  end;\n"
             "  {%Something}\n"
             "end.\n");
  // The places are the labels 1, A and B and the word else. The token kind stays what it would be
  // elsewhere; the overlay shows in the attribute.
  for (auto [line, col, kind] :
       {std::tuple{2, 4, "Number"}, {3, 4, "Identifier"}, {3, 7, "Identifier"}, {4, 2, "Key"}}) {
    auto [k, attr] = a.TokenAt(line, col);
    EXPECT_EQ(k, kind) << line << ":" << col;
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(attr->StorageName(), "Case label") << line << ":" << col;
    EXPECT_EQ(attr->Foreground(), clRed);
  }
  // The else label keeps the keyword's bold style under the modifier's colour.
  EXPECT_TRUE(a.TokenAt(4, 2).second->Style().Has(fsBold));
  EXPECT_EQ(a.TokenAt(2, 7).second, hl.IdentifierAttri());  // the statement after the label
  auto [kind, ide] = a.TokenAt(6, 2);
  EXPECT_EQ(kind, "IdeDirective");
  EXPECT_EQ(ide->StorageName(), "IDE Directive");
  EXPECT_EQ(ide->Foreground(), clBlue);
  EXPECT_TRUE(ide->Style().Has(fsBold));
  EXPECT_TRUE(ide->Style().Has(fsItalic));  // from the comment below it
}

// A caret that ends the line takes nothing from the next one: it is a constant on its own (in a
// case label with the label's overlay), and walking the tokens ends each line in the state the
// scan stored.
TEST(PasScanner, CaretAtTheLineEndIsAConstantAndTheWalkAgreesWithTheScan) {
  PasHighlighter hl;
  Attached a(hl, "begin\n  case c of\n    ^\n    : x := ^\n  end;\nend.\n");
  const auto [label, labelAttri] = a.TokenAt(2, 4);
  EXPECT_EQ(label, "String");
  ASSERT_NE(labelAttri, nullptr);
  EXPECT_EQ(labelAttri->StorageName(), "Case label");
  EXPECT_EQ(a.TokenAt(3, 11), std::pair(std::string("String"), hl.StringAttri()));
  EXPECT_EQ(test::CheckWalkEndsInStoredStates(hl, a.text), "");
}

TEST(PasScanner, LineEndAttributeInsideComments) {
  PasHighlighter hl;
  Attached a(hl, "x { open\nclosed } y (* open\n*)\n");
  auto endAttr = [&](int line) {
    hl.StartAtLine(line);
    while (!hl.AtLineEnd()) hl.NextToken();
    return hl.LineEndAttribute();
  };
  EXPECT_EQ(endAttr(0), hl.CommentAttri());
  EXPECT_EQ(endAttr(1), hl.CommentAttri());
  EXPECT_EQ(endAttr(2), nullptr);
}

// --- folding

std::vector<int> Levels(PasHighlighter& hl, int n, bool min, FoldFilter f = {}) {
  // The empty filter counts the groups together; in the tests below 1 selects code, 2 regions and
  // 3 conditionals. With 0 as the second value just the blocks that fold are counted, with 1 also
  // those that merely nest.
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(min ? hl.FoldMinLevel(i, f) : hl.FoldEndLevel(i, f));
  return v;
}

TEST(PasFolding, VarSectionEndsOnTheLineBeforeBegin) {
  PasHighlighter hl;
  // Routines open blocks only in an implementation part. "end." closes the part on the line before.
  Attached a(hl, "implementation\nprocedure P;\nvar\n  i: Integer;\nbegin\n  i := 1;\nend;\nend.\n");
  EXPECT_EQ(Levels(hl, 8, false), (std::vector<int>{1, 2, 3, 2, 3, 3, 0, 0}));
  EXPECT_EQ(hl.FoldLastLine(2, 0), 3);
  EXPECT_EQ(hl.FoldSpanLines(2, 0), 1);
  EXPECT_EQ(hl.FoldsClosedAt(3), 1);
  EXPECT_EQ(hl.FoldsClosedAt(4), 0);  // the begin line closes nothing
  auto nodes = hl.FoldNodeList(3);
  ASSERT_EQ(nodes->Count(), 1);
  EXPECT_TRUE(nodes->Item(0).Actions.Has(FaCloseForNextLine));
  EXPECT_EQ(nodes->Item(0).BlockType, BlkLocalSection);
  EXPECT_EQ(hl.FoldNodeList(4)->Count(), 1);  // only the begin
}

TEST(PasFolding, BeginEndOnOneLineIsNoFold) {
  PasHighlighter hl;
  Attached a(hl, "begin end;\nx\n");
  EXPECT_EQ(hl.FoldsOpenedAt(0), 0);
  auto nodes = hl.FoldNodeList(0);
  ASSERT_EQ(nodes->Count(), 2);
  EXPECT_TRUE(nodes->Item(0).Actions.Has(FaSingleLine));
  EXPECT_TRUE(nodes->Item(0).Actions.Has(FaPairOpener));
  EXPECT_TRUE(nodes->Item(1).Actions.Has(FaPairCloser));
  EXPECT_FALSE(nodes->Item(0).Actions.Has(FaFold));
  // A line without a fold answers -1, not 0.
  EXPECT_EQ(hl.FoldSpanLines(0, 0), -1);
}

TEST(PasFolding, ConditionalDirectivesFoldInTheirOwnGroup) {
  PasHighlighter hl;
  Attached a(hl,
             "begin\n"
             "{$ifdef A}\n"
             "  x;\n"
             "{$else}\n"
             "  y;\n"
             "end;\n"
             "{$endif}\n"
             "z\n");
  EXPECT_EQ(Levels(hl, 8, false, {3, 0}), (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(Levels(hl, 8, true, {3, 0}), (std::vector<int>{0, 0, 1, 0, 1, 1, 0, 0}));
  EXPECT_EQ(Levels(hl, 8, false, {1, 0}), (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(Levels(hl, 8, false), (std::vector<int>{1, 2, 2, 2, 2, 1, 0, 0}));
  EXPECT_EQ(hl.FoldGroupCount(), 3);
  auto nodes = hl.FoldNodeList(3);
  ASSERT_EQ(nodes->Count(), 2);
  EXPECT_TRUE(nodes->Item(0).Actions.Has(FaClose));
  EXPECT_TRUE(nodes->Item(1).Actions.Has(FaOpen));
  EXPECT_EQ(nodes->Item(1).Group, 3);
  EXPECT_EQ(hl.FoldNodeGroup(1, 0, false), 3);
  EXPECT_EQ(hl.FoldLastLine(1, 0), 3);
  EXPECT_EQ(hl.FoldSpanLines(1, 0), 1);
  EXPECT_EQ(hl.FoldLastLine(3, 0), 6);
}

TEST(PasFolding, RegionAskingToStartFolded) {
  PasHighlighter hl;
  Attached a(hl, "{%region /fold}\nx\n{%endregion}\n{%region}\ny\n{%endregion}\n{$region 'a' -FOLD}\n{$endregion}\n");
  // The wish to start folded is read from the directive's text: /fold and -FOLD both count, in the
  // {% and the {$ form.
  EXPECT_TRUE(hl.FoldNodeList(0)->Item(0).Actions.Has(FaDefaultCollapsed));
  EXPECT_FALSE(hl.FoldNodeList(3)->Item(0).Actions.Has(FaDefaultCollapsed));
  EXPECT_TRUE(hl.FoldNodeList(6)->Item(0).Actions.Has(FaDefaultCollapsed));
  EXPECT_EQ(hl.FoldNodeList(0)->Item(0).Group, 2);
  EXPECT_EQ(hl.FoldLastLine(0, 0), 2);
}

TEST(PasFolding, StatementBlocksNeverChangeTheFoldLevel) {
  PasHighlighter hl;
  Attached a(hl,
             "begin\n  if a then\n    while b do\n      with c do\n        for i := 1 to 2 do\n          x;\nend;\n\n");
  EXPECT_EQ(Levels(hl, 7, false), (std::vector<int>{1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(hl.FoldEndLevel(4, {1, 1}), 5);  // but they nest
  EXPECT_EQ(hl.NestedFoldType(4, 0, {1, 1}), FoldBlockType{BlkBegin});
  EXPECT_EQ(hl.NestedFoldType(4, 4, {1, 1}), FoldBlockType{BlkFor});
  EXPECT_EQ(hl.NestedFoldType(4, 0, {1, 0}), FoldBlockType{BlkBegin});
  EXPECT_EQ(hl.NestedFoldType(4, 1, {1, 0}), std::nullopt);
}

TEST(PasFolding, EveryBlockStillOpenClosesOnTheLastLine) {
  PasHighlighter hl;
  Attached a(hl, "unit U;\ninterface\n{$ifdef X}\ntype\n  T = record\n    a: Integer;");
  auto nodes = hl.FoldNodeList(5);
  std::vector<FoldBlockType> closed;
  for (const FoldNodeInfo& n : nodes->Nodes()) {
    EXPECT_TRUE(n.Actions.Has(FaLastLineClose));
    EXPECT_TRUE(n.Actions.Has(FaClose));
    closed.push_back(n.BlockType);
  }
  // The code blocks close from the inside out. The {$ifdef} comes after them, although it was
  // opened before the type section, because it belongs to another group.
  EXPECT_EQ(closed, (std::vector<FoldBlockType>{BlkRecord, BlkSection, BlkUnitPart, BlkUnit, BlkIfDef}));
  EXPECT_EQ(hl.FoldEndLevel(5), 0);
}

// Blocks nested past the depth limit are not pushed; their openers must not show nodes, or the
// fold end search and the gutter would disagree about every fold below.
TEST(PasFolding, BlocksBeyondTheDepthLimitShowNoNodes) {
  std::string source = "begin\n";
  for (int i = 0; i < 105; ++i) source += "if a then begin\n";
  source += "x;\nend;\n";
  PasHighlighter hl;
  Attached a(hl, source);
  EXPECT_EQ(test::CheckNodeListsMatchLevels(hl, a.text), "");
  EXPECT_EQ(hl.FoldNodeList(104)->Count({FaOpen}), 0);
  EXPECT_EQ(hl.FoldEndLevel(104, {1, 0}), 100);
  EXPECT_EQ(hl.FoldEndLevel(104, {1, 1}), 199);  // the statement blocks nest without folding
}

// The conditional and region counters are 16 bits: a file opening more than that many stops
// counting instead of wrapping to negative levels.
TEST(PasFolding, RegionCounterStopsAtItsLimit) {
  std::string source;
  for (int i = 0; i < 32770; ++i) source += "{$region}\n";
  source += "x\n";
  PasHighlighter hl;
  Attached a(hl, source);
  EXPECT_EQ(hl.FoldEndLevel(32768, {2, 1}), 32767);
  EXPECT_EQ(test::CheckFoldLevelsNotNegative(hl, a.text), "");
  EXPECT_EQ(hl.FoldNodeList(32768)->Count(), 0);
}

// A block closed by the first word of a line counts as closed on the line before; the nodes of
// comments in front of that word move down with it, and a comment that began on an earlier line
// keeps the close on its own line (moving it would cross the comment's end).
TEST(PasFolding, ClosesCountedForTheLineBeforeKeepNodesAndLevelsInStep) {
  struct Case {
    const char* source;
    std::vector<int> levels;
  } cases[] = {
      {"const\n{}begin\n ", {0, 1, 0}},
      {"const\n  {a} (*b*) begin\n  end;\n", {0, 1, 0, 0}},
      {"const\n  {comment\n   more}  begin\n  end;\n", {1, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    PasHighlighter hl;
    Attached a(hl, c.source);
    EXPECT_EQ(test::CheckNodeListsMatchLevels(hl, a.text), "") << c.source;
    EXPECT_EQ(Levels(hl, static_cast<int>(c.levels.size()), false), c.levels) << c.source;
  }
}

TEST(PasFolding, ClassOfClosesWithTheDeclaration) {
  PasHighlighter hl;
  Attached a(hl, "type\n  TC = class of TObject;\n  TD = class\n  end;\nvar x;\n");
  // "var" closes the type section on the line before it.
  EXPECT_EQ(Levels(hl, 4, false), (std::vector<int>{1, 1, 2, 0}));
  EXPECT_EQ(Levels(hl, 4, true), (std::vector<int>{0, 1, 1, 0}));
  // The class block that turns out to be «class of» is swapped for the stand-in without closing
  // anything on that line, also when «of» stands on a line of its own.
  PasHighlighter other;
  Attached b(other, "=class\nof\n ");
  EXPECT_EQ(other.FoldMinLevel(1, {1, 1}), 1);
  EXPECT_EQ(test::CheckNodeListsMatchLevels(other, b.text), "");
}

TEST(PasFolding, CommentsFoldAndHide) {
  PasHighlighter hl;
  Attached a(hl, "{ one\n  two }\n// a\n// b\nx\n");
  EXPECT_EQ(Levels(hl, 5, false), (std::vector<int>{1, 0, 1, 0, 0}));
  EXPECT_TRUE(hl.FoldNodeList(0)->Item(0).Actions.Has(FaHideable));
  EXPECT_EQ(hl.FoldNodeList(2)->Item(0).BlockType, BlkSlashComment);
  EXPECT_EQ(hl.FoldLastLine(2, 0), 3);
}

TEST(PasFolding, ConfigurationsAfterConstruction) {
  PasHighlighter hl;
  EXPECT_EQ(hl.FoldConfigCount(), 29);
  EXPECT_EQ(hl.FoldConfigInternalCount(), 31);
  // type serves as block type and as index for FoldConfigAt, so the configurations must stand in
  // the order of the block types.
  struct Row {
    int type;
    FoldConfigModes modes;
    bool enabled;
    bool essential;
  };
  for (const Row& r :
       {Row{BlkBegin, {fmFold, fmMarkup, fmOutline}, true, false}, Row{BlkSection, {fmFold}, true, true},
        Row{BlkRegion, {fmFold, fmHide, fmMarkup}, true, false}, Row{BlkSlashComment, {fmFold, fmHide}, true, true},
        Row{BlkIfThen, {fmOutline}, true, false}, Row{BlkCaseElse, {}, false, false},
        Row{BlkPackage, {fmOutline}, false, true}, Row{BlkFile, {fmOutline}, false, true}}) {
    const CustomFoldConfig* c = hl.FoldConfigAt(r.type);
    EXPECT_EQ(c->Modes(), r.modes) << r.type;
    EXPECT_EQ(c->Enabled(), r.enabled) << r.type;
    EXPECT_EQ(c->Essential(), r.essential) << r.type;
  }
}

TEST(PasFolding, DisablingBeginFoldsLeavesItOnTheStackWithoutALevel) {
  PasHighlighter hl;
  hl.FoldConfigAt(BlkBegin)->SetEnabled(false);
  Attached a(hl, "begin\n  x;\nend;\n\n");
  EXPECT_EQ(Levels(hl, 3, false), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(hl.FoldEndLevel(0, {1, 1}), 0);  // not essential: never pushed
  hl.FoldConfigAt(BlkTry)->SetEnabled(false);
  // A second text on the same highlighter while the first is still attached. The constructor makes
  // the new one current, so the query below reads it; b is destroyed first and detaches its own
  // text.
  Attached b(hl, "try\n  x;\nfinally\nend;\n\n");
  EXPECT_EQ(hl.FoldEndLevel(0, {1, 1}), 0);  // try is opened only inside code or a unit part
}

// --- dividers

TEST(PasDividers, AfterUnitPartsSectionsClassesAndRoutines) {
  PasHighlighter hl;
  // Distinct colours show which configuration drew a line: 0x10 + i is configuration i at top
  // level, 0x20 + i the same one nested.
  for (int i = 0; i < hl.DividerConfigCount(); ++i) {
    hl.DividerConfig(i)->SetTopColor(static_cast<Color>(0x10 + i));
    hl.DividerConfig(i)->SetNestColor(static_cast<Color>(0x20 + i));
  }
  Attached a(hl,
             "unit Dividers;\n"      // 0
             "\n"                    // 1
             "interface\n"           // 2
             "\n"                    // 3
             "type\n"                // 4
             "  TA = class\n"        // 5
             "  private\n"           // 6
             "    X: Integer;\n"     // 7
             "  end;\n"              // 8  top-level class
             "\n"                    // 9  type section (closed by var)
             "var\n"                 // 10
             "  G: Integer;\n"       // 11
             "\n"                    // 12 interface part (closed by implementation)
             "implementation\n"      // 13
             "\n"                    // 14
             "procedure Outer;\n"    // 15
             "  procedure Inner;\n"  // 16
             "  begin\n"             // 17
             "  end;\n"              // 18 nested routine
             "var\n"                 // 19
             "  L: Integer;\n"       // 20 local section: depth 0 draws nothing
             "begin\n"               // 21
             "  L := 1;\n"           // 22
             "end;\n"                // 23 top-level routine
             "\n"                    // 24 implementation part (closed by end.)
             "end.\n");              // 25
  std::map<int, Color> drawn;
  for (int i = 0; i < a.text.LineCount(); ++i) {
    const Color c = hl.DividerSetting(i).color;
    if (c != clNone) drawn[i] = c;
  }
  EXPECT_EQ(drawn, (std::map<int, Color>{{8, 0x14}, {9, 0x12}, {12, 0x10}, {18, 0x26}, {23, 0x16}, {24, 0x10}}));
  // With a depth of 1 the local var section draws too, in its top colour 0x10 + 3 = 0x13, and no
  // new scan is needed.
  hl.DividerConfig(3)->SetMaxDrawDepth(1);
  EXPECT_EQ(hl.DividerSetting(20).color, Color{0x13});
}

TEST(PasDividers, ChangingADividerNotifiesWithoutARescan) {
  PasHighlighter hl;
  int calls = 0;
  // Starts as true, so the false expected below can come only from the handler.
  bool rescan = true;
  hl.AddChangeHandler([&](CustomHighlighter* h) {
    ++calls;
    rescan = h->RescanOnChange();
  });
  hl.DividerConfig(6)->SetTopColor(clRed);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(rescan);
  EXPECT_EQ(hl.DividerConfig(9), nullptr);
}

// --- the window's instance

TEST(PasWindow, FactoryCarriesTheWindowSettings) {
  const Language* pas = FindLanguage("pas");
  ASSERT_NE(pas, nullptr);
  auto created = pas->create();
  auto* hl = dynamic_cast<PasHighlighter*>(created.get());
  ASSERT_NE(hl, nullptr);
  EXPECT_EQ(hl->CompilerMode(), pcmFPC);
  EXPECT_TRUE(hl->NestedComments());
  EXPECT_TRUE(hl->ExtendedKeywordsMode());
  EXPECT_EQ(hl->KeyAttri()->Foreground(), clNavy);
  EXPECT_EQ(hl->DirectiveAttri()->Foreground(), clTeal);
  EXPECT_EQ(hl->AttributeCount(), 11);
  ASSERT_TRUE(pas->setVariant(*hl, "tp"));
  EXPECT_EQ(hl->CompilerMode(), pcmTP);
  // Choosing TP by itself would turn nested comments off, as an earlier test shows, so setVariant
  // has to turn them on again after the mode.
  EXPECT_TRUE(hl->NestedComments());
  EXPECT_FALSE(pas->setVariant(*hl, "pascal"));
  EXPECT_EQ(LanguageForFileName("x.DPR"), pas);
}

}  // namespace
}  // namespace ostrel
