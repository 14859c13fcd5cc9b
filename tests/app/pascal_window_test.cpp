// A Pascal file in the editor control: the fold levels Scintilla holds follow the fold queries of a
// fresh scan after every edit, folding hides what the highlighter says a fold spans, divider lines
// follow DividerSetting, and modifiers laid over attributes (case labels, IDE directives) show.
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "app/document_file.h"
#include "app/editor_control.h"
#include "app/fold_levels.h"
#include "highlight/fold_highlighter.h"
#include "highlight/lang/pas.h"
#include "highlight/lang/registry.h"
#include "highlight/text_lines.h"
#include "highlight/token_walk.h"

using namespace ostrel;

namespace {

using Sci = QsciScintillaBase;

// The tests locate lines here by their leading text, indentation included, so "begin" finds the
// routine's own block and "  begin" the inner one. Other numbers are tied to the layout as well:
// columns such as 7 for Two in the case label, and the two lines from "case" to its "end".
// Changing this text means rechecking them.
const char kUnit[] =
    "unit U;\n"
    "interface\n"
    "type\n"
    "  TFoo = class\n"
    "    procedure Bar;\n"
    "  end;\n"
    "implementation\n"
    "procedure TFoo.Bar;\n"
    "var i: Integer;\n"
    "begin\n"
    "  if i > 0 then\n"
    "  begin\n"
    "    i := 1;\n"
    "  end else begin\n"
    "    i := 2;\n"
    "  end;\n"
    "  case i of\n"
    "    1, Two: i := 3;\n"
    "  end;\n"
    "  {%H-} Two := 1;\n"
    "  try i := 4; finally end; repeat\n"
    "  until i = 0;\n"
    "end;\n"
    "end.\n";

// The callers downcast the result to PasHighlighter or CustomFoldHighlighter with static_cast, so
// the entry registered as "pas" has to create that type. The lookup result is used unchecked.
std::unique_ptr<CustomHighlighter> NewPas() { return FindLanguage("pas")->create(); }

std::vector<std::string> LinesOf(EditorControl& e) {
  std::vector<std::string> lines;
  for (int i = 0; i < e.LineCount(); ++i) lines.emplace_back(e.Line(i));
  return lines;
}

// The cast on w selects the numeric overload of SendScintilla. A negative argument such as the -1
// for SCI_GETLASTCHILD goes in l, which stays signed.
long Send(EditorControl& e, unsigned msg, long w = 0, long l = 0) {
  return e.SendScintilla(msg, static_cast<unsigned long>(w), l);
}

// Levels, fold spans and dividers of every line against a fresh scan of the same text.
void ExpectFoldsOfFreshScan(EditorControl& e, const QString& step) {
  const int n = e.LineCount();
  // Styling the whole text first brings in the levels of lines below the screen, which would
  // otherwise still be waiting to be computed.
  e.StyleLines(0, n - 1);
  auto fresh = NewPas();
  auto* f = static_cast<PasHighlighter*>(fresh.get());
  // The fresh highlighter reads a copy of the lines and shares no scan state with the one in the
  // control, so a stale range left by an edit shows up as a difference.
  TextLines text(LinesOf(e));
  f->AttachToText(text);
  f->SetCurrentText(&text);
  f->ScanInvalidLines();
  // Sets the bits from the first divider marker to the last. With markers 3 to 5, for example, 63
  // & ~7 gives 56, which is bits 3, 4 and 5.
  constexpr long kDividers =
      ((1L << (EditorControl::kLastDividerMarker + 1)) - 1) & ~((1L << EditorControl::kFirstDividerMarker) - 1);
  for (int line = 0; line < n; ++line) {
    // The line's text is filled in last, because a "%1" inside it would be taken for a placeholder
    // by a later arg call. The messages below format their own part before appending it, for the
    // same reason.
    const QString where = QStringLiteral("%1, line %2 «%3»")
                              .arg(step)
                              .arg(line)
                              .arg(QString::fromStdString(std::string(text.Line(line))));
    const int want = ScintillaFoldLevel(f->FoldEndLevel(line - 1), f->FoldMinLevel(line), f->FoldEndLevel(line));
    // The mask keeps the number and the header flag, so Scintilla's flag for blank lines takes no
    // part in the comparison.
    const long got = Send(e, Sci::SCI_GETFOLDLEVEL, line) & (Sci::SC_FOLDLEVELNUMBERMASK | Sci::SC_FOLDLEVELHEADERFLAG);
    QVERIFY2(got == want, qPrintable(where + QStringLiteral(": level %1, want %2").arg(got, 0, 16).arg(want, 0, 16)));
    if (want & Sci::SC_FOLDLEVELHEADERFLAG) {
      int span = 0;
      // A line can open several folds, while Scintilla keeps one header per line, so the widest
      // span is the one to match. A negative span ends the list of folds.
      for (int k = 0; k < 50; ++k) {
        const int s = f->FoldSpanLines(line, k);
        if (s < 0) break;
        span = std::max(span, s);
      }
      const long last = Send(e, Sci::SCI_GETLASTCHILD, line, -1);
      QVERIFY2(last - line == span,
               qPrintable(where + QStringLiteral(": hides %1 lines, span %2").arg(last - line).arg(span)));
    }
    const bool divider = (Send(e, Sci::SCI_MARKERGET, line) & kDividers) != 0;
    QVERIFY2(divider == (f->DividerSetting(line).color != clNone), qPrintable(where + ": divider"));
  }
  f->DetachFromText(text);
}

// Returns the first line that starts with the given text, or -1 if there is none.
int LineOf(EditorControl& e, std::string_view start) {
  for (int i = 0; i < e.LineCount(); ++i) {
    if (e.Line(i).substr(0, start.size()) == start) return i;
  }
  return -1;
}

// Calls SendScintilla directly because the text needs the overload taking a char pointer, while
// Send passes numbers only.
void InsertAt(EditorControl& e, int line, const char* text) {
  e.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(Send(e, Sci::SCI_POSITIONFROMLINE, line)), text);
}

// The range runs to the start of the next line, so the line break goes too and the lines below
// move up by one.
void DeleteLine(EditorControl& e, int line) {
  const long a = Send(e, Sci::SCI_POSITIONFROMLINE, line), b = Send(e, Sci::SCI_POSITIONFROMLINE, line + 1);
  Send(e, Sci::SCI_DELETERANGE, a, b - a);
}

}  // namespace

class PascalWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void FoldLevelsFollowTheQueriesAfterEdits();
  void FoldingHidesTheSpanOfTheFold();
  void ModifiersShowOverTheirAttributes();
  void KeywordUnderTheCaretMarksItsPartner();
};

void PascalWindowTest::FoldLevelsFollowTheQueriesAfterEdits() {
  QTemporaryDir dir;
  const QString path = dir.filePath("u.pas");
  {
    // The inner scope closes the file, and so flushes it, before LoadDocument reads it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kUnit);
  }
  auto hl = NewPas();  // outlives the control that borrows it
  EditorControl e;
  e.resize(500, 300);  // most of the file lies below the screen, where levels come lazily
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  QVERIFY(LoadDocument(path, e));
  e.SetHighlighter(hl.get());
  QCoreApplication::processEvents();
  ExpectFoldsOfFreshScan(e, "loaded");
  // The control folds Pascal through the fold base: some line heads a fold.
  QVERIFY(Send(e, Sci::SCI_GETFOLDLEVEL, LineOf(e, "begin")) & Sci::SC_FOLDLEVELHEADERFLAG);

  struct Edit {
    const char* name;
    std::function<void()> apply;
  };
  // Each edit builds on the text left by the one before, so the order matters. Lines are looked up
  // when an edit runs, not when the table is built, because earlier edits move them.
  const Edit edits[] = {
      {"nested block inserted",
       [&] { InsertAt(e, LineOf(e, "  case i of"), "  while i > 0 do begin\n    Dec(i);\n  end;\n"); }},
      {"opener without closer", [&] { InsertAt(e, LineOf(e, "    i := 2;"), "    begin\n"); }},
      {"closer line deleted", [&] { DeleteLine(e, LineOf(e, "  until")); }},
      {"else line joined",
       [&] {
         // Only the line break is removed. The previous edits left "    begin" on the next line,
         // so the result is "  end else begin    begin", a line with two openers.
         const int l = LineOf(e, "  end else begin");
         const long p = Send(e, Sci::SCI_GETLINEENDPOSITION, l);
         Send(e, Sci::SCI_DELETERANGE, p, Send(e, Sci::SCI_POSITIONFROMLINE, l + 1) - p);
       }},
      {"routine header typed",
       [&] {
         // The caret goes to the start of "end.", so the new routine is typed ahead of the unit's
         // end, one key at a time.
         e.SendScintilla(Sci::SCI_GOTOPOS,
                         static_cast<unsigned long>(Send(e, Sci::SCI_POSITIONFROMLINE, LineOf(e, "end."))));
         e.setFocus();
         QTest::keyClicks(&e, "procedure X;\rbegin\r");
       }},
      {"undo all",
       [&] {
         while (Send(e, Sci::SCI_CANUNDO)) Send(e, Sci::SCI_UNDO);
       }},
      {"redo all",
       [&] {
         while (Send(e, Sci::SCI_CANREDO)) Send(e, Sci::SCI_REDO);
       }},
  };
  for (const Edit& edit : edits) {
    edit.apply();
    e.Settle();
    QCoreApplication::processEvents();
    ExpectFoldsOfFreshScan(e, QString::fromLatin1(edit.name));
  }
  e.SetHighlighter(nullptr);
}

void PascalWindowTest::FoldingHidesTheSpanOfTheFold() {
  auto hl = NewPas();  // outlives the control that borrows it
  EditorControl e;
  e.resize(500, 900);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  e.SetBytes(kUnit);
  e.SetHighlighter(hl.get());
  e.StyleLines(0, e.LineCount() - 1);
  auto* f = static_cast<CustomFoldHighlighter*>(hl.get());
  f->SetCurrentText(&e);
  // «end else begin» heads a fold of its own; the "begin" before it hides only the line between.
  const int inner = LineOf(e, "  begin");
  const int elseLine = LineOf(e, "  end else begin");
  // With the sample text this is 13 - 11 - 1 = 1.
  QCOMPARE(f->FoldSpanLines(inner, 0), elseLine - inner - 1);
  for (int header : {inner, elseLine, LineOf(e, "begin"), LineOf(e, "procedure TFoo.Bar")}) {
    f->SetCurrentText(&e);
    const int span = f->FoldSpanLines(header, 0);
    // A span of zero would leave nothing to hide, and the visibility check below would prove
    // nothing about folding.
    QVERIFY(span > 0);
    // Emitting the signal stands in for a click in the fold margin. The second click opens the
    // fold again, so the next header starts with every line visible.
    emit e.marginClicked(EditorControl::kFoldMargin, header, Qt::NoModifier);
    for (int line = 0; line < e.LineCount(); ++line) {
      const bool hidden = line > header && line <= header + span;
      QVERIFY2((Send(e, Sci::SCI_GETLINEVISIBLE, line) == 0) == hidden,
               qPrintable(QStringLiteral("fold at %1, line %2").arg(header).arg(line)));
    }
    emit e.marginClicked(EditorControl::kFoldMargin, header, Qt::NoModifier);
    for (int line = 0; line < e.LineCount(); ++line) QVERIFY(Send(e, Sci::SCI_GETLINEVISIBLE, line) != 0);
  }
  e.SetHighlighter(nullptr);
}

void PascalWindowTest::ModifiersShowOverTheirAttributes() {
  auto hl = NewPas();  // outlives the control that borrows it
  EditorControl e;
  e.resize(600, 900);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  e.SetBytes(kUnit);
  auto* pas = static_cast<PasHighlighter*>(hl.get());
  pas->CaseLabelAttri()->SetForeground(clRed);
  pas->CaseLabelAttri()->SetStyle(FontStyles{fsItalic});
  pas->IDEDirectiveAttri()->SetForeground(clFuchsia);
  e.SetHighlighter(pas);
  e.StyleLines(0, e.LineCount() - 1);

  // Every token shows the look TokenAttribute gave it, overlaid or not.
  const auto lookAt = [&](long pos) {
    const long style = Send(e, Sci::SCI_GETSTYLEAT, pos);
    return std::make_pair(Send(e, Sci::SCI_STYLEGETFORE, style), Send(e, Sci::SCI_STYLEGETITALIC, style) != 0);
  };
  int overlaid = 0;
  pas->SetCurrentText(&e);
  for (int line = 0; line < e.LineCount(); ++line) {
    // Tokens are gathered first and compared after the walk, because a failing QCOMPARE returns
    // from the function it is in, and inside the callback that would be the lambda, not the test.
    std::vector<std::tuple<int, int, Color, bool>> tokens;
    ForEachToken(*pas, line, [&](const TokenInfo& t) {
      if (t.attribute == nullptr || t.text.empty()) return;
      tokens.emplace_back(t.start, static_cast<int>(t.text.size()), t.attribute->Foreground(),
                          t.attribute->Style().Has(fsItalic));
    });
    const long start = Send(e, Sci::SCI_POSITIONFROMLINE, line);
    for (auto [col, len, fore, italic] : tokens) {
      if (fore == clNone || (fore & 0x80000000u) != 0) continue;
      // Each byte of the token is checked, so a style that covers just part of it fails.
      for (int k = 0; k < len; ++k) {
        const auto [gotFore, gotItalic] = lookAt(start + col + k);
        QCOMPARE(static_cast<Color>(gotFore), fore);
        QCOMPARE(gotItalic, italic);
      }
      if (fore == clRed || fore == clFuchsia) ++overlaid;
    }
  }
  // Case labels «1» and «Two» and the directive «{%H-}» were overlaid.
  QVERIFY(overlaid >= 3);
  const int caseLine = LineOf(e, "    1, Two");
  // Column 7 is the T of Two, after four spaces, "1," and a space.
  const long two = Send(e, Sci::SCI_POSITIONFROMLINE, caseLine) + 7;
  QCOMPARE(lookAt(two), std::make_pair(static_cast<long>(clRed), true));
  // Column 8 is the same identifier in a plain assignment, where the case label colour must not
  // appear. Column 3, used below, lies inside the directive.
  const long twoOutside = Send(e, Sci::SCI_POSITIONFROMLINE, LineOf(e, "  {%H-}")) + 8;
  QVERIFY(lookAt(twoOutside).first != static_cast<long>(clRed));
  QCOMPARE(lookAt(Send(e, Sci::SCI_POSITIONFROMLINE, LineOf(e, "  {%H-}")) + 3).first, static_cast<long>(clFuchsia));

  // A changed modifier restyles with its new look.
  pas->CaseLabelAttri()->SetForeground(clGreen);
  e.StyleLines(0, e.LineCount() - 1);
  QCOMPARE(lookAt(two).first, static_cast<long>(clGreen));
  e.SetHighlighter(nullptr);
}

void PascalWindowTest::KeywordUnderTheCaretMarksItsPartner() {
  auto hl = NewPas();  // outlives the control that borrows it
  EditorControl e;
  e.resize(600, 900);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  e.SetBytes(kUnit);
  e.SetHighlighter(hl.get());
  // The marked runs as "line:column+length".
  const auto marked = [&] {
    QStringList runs;
    const long length = Send(e, Sci::SCI_GETLENGTH);
    for (long pos = 0; pos < length;) {
      if (Send(e, Sci::SCI_INDICATORVALUEAT, EditorControl::kPairIndicator, pos) == 0) {
        ++pos;
        continue;
      }
      const long end = Send(e, Sci::SCI_INDICATOREND, EditorControl::kPairIndicator, pos);
      const long line = Send(e, Sci::SCI_LINEFROMPOSITION, pos);
      runs << QStringLiteral("%1:%2+%3").arg(line).arg(pos - Send(e, Sci::SCI_POSITIONFROMLINE, line)).arg(end - pos);
      // Moves at least one position on, so the loop ends even if the reported end is not past pos.
      pos = std::max(end, pos + 1);
    }
    return runs.join(' ');
  };
  // Updates the markup right after moving the caret, so the marks can be read without running the
  // event loop.
  const auto caretAt = [&](int line, int column) {
    Send(e, Sci::SCI_GOTOPOS, Send(e, Sci::SCI_POSITIONFROMLINE, line) + column);
    e.UpdatePairMarkup();
  };
  const int routineBegin = LineOf(e, "begin"), routineEnd = LineOf(e, "end;");
  const int inner = LineOf(e, "  begin"), elseLine = LineOf(e, "  end else begin");
  // The case block has one line between its head and its "end", as does the else block, hence + 2
  // for both.
  const int caseLine = LineOf(e, "  case i of"), caseEnd = caseLine + 2;
  const int elseEnd = elseLine + 2;
  struct Case {
    int line;
    int column;
    QString want;
  };
  const Case cases[] = {
      {routineBegin, 2, QStringLiteral("%1:0+5 %2:0+3").arg(routineBegin).arg(routineEnd)},
      {routineEnd, 3, QStringLiteral("%1:0+5 %2:0+3").arg(routineBegin).arg(routineEnd)},  // at the word's end
      {inner, 2, QStringLiteral("%1:2+5 %2:2+3").arg(inner).arg(elseLine)},
      {elseLine, 3, QStringLiteral("%1:2+5 %2:2+3").arg(inner).arg(elseLine)},
      {elseLine, 12, QStringLiteral("%1:11+5 %2:2+3").arg(elseLine).arg(elseEnd)},
      // «of» closes the block «case» opened and opens the one «end» closes.
      {caseLine, 3, QStringLiteral("%1:2+4 %1:9+2").arg(caseLine)},
      {caseEnd, 2, QStringLiteral("%1:9+2 %2:2+3").arg(caseLine).arg(caseEnd)},
      {LineOf(e, "  if i > 0"), 9, QString()},  // no keyword under the caret
  };
  for (const Case& c : cases) {
    caretAt(c.line, c.column);
    QCOMPARE(marked(), c.want);
  }
  // Without a folding highlighter nothing is marked.
  e.SetHighlighter(nullptr);
  e.UpdatePairMarkup();
  QCOMPARE(marked(), QString());
}

// The test class is declared in this source file, so the moc output has to be included here, after
// the class.
QTEST_MAIN(PascalWindowTest)
#include "pascal_window_test.moc"
