// Find, Replace and Go to line through the real widgets of the window (offscreen): the bar's
// keys, the search options, regular expressions across line ends, Replace All as one undo step,
// invalid expressions, and Esc closing the bar before it reaches the window's Exit.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include "app/editor_control.h"
#include "app/find_bar.h"
#include "app/main_window.h"
#include "scripted_toolkit.h"

using namespace ostrel;
using ostrel::test::ScriptedToolkit;
using Answer = Toolkit::Answer;

namespace {

struct Window {
  ScriptedToolkit tk;
  std::unique_ptr<MainWindow> w;
  explicit Window(const std::string& text) {
    w = std::make_unique<MainWindow>(tk);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) qWarning("window not exposed");
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) qWarning("window not active");
    w->mText()->SetBytes(text);
  }
  FindBar* Bar() const { return w->FindBarWidget(); }
  EditorControl* Editor() const { return w->mText(); }
  std::pair<long, long> Selection() const {
    return {Editor()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
            Editor()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)};
  }
  void Find(const char* pattern) {
    w->Item("msFind")->trigger();
    Bar()->FindEdit()->clear();
    QTest::keyClicks(Bar()->FindEdit(), QString::fromUtf8(pattern));
  }
  int Highlights() {
    QCoreApplication::processEvents();
    return Bar()->HighlightCount();
  }
};

using Sel = std::pair<long, long>;

}  // namespace

class FindBarTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void DecodedOffsetsMapBothWays();
  void FindNextAndPreviousWrap();
  void CaseAndWholeWordToggles_data();
  void CaseAndWholeWordToggles();
  void RegularExpressionSpansLineEnds();
  void BytesBeyondAsciiKeepTheirPositions();
  void PreviousFindsMatchFarBehind();
  void ReplaceOneThenNext();
  void ReplaceAllIsOneUndoStep();
  void ReplaceAllMarksOnlyTheLinesItChanges();
  void InvalidExpressionIsShownInTheBar();
  void EscClosesTheBarBeforeExit();
  void GoToLine();
};

void FindBarTest::DecodedOffsetsMapBothWays() {
  // ASCII, two-, three- and four-byte sequences, a stray continuation byte, a cut-off sequence.
  const std::string bytes = "a\xC3\xA9z\xE2\x82\xAC\xF0\x9F\x98\x80\x80q\xE2\x82";
  const DecodedText text(bytes);
  QCOMPARE(text.Text(), QString::fromUtf8("a\xC3\xA9z\xE2\x82\xAC\xF0\x9F\x98\x80") + QChar(0xFFFD) + "q" +
                            QChar(0xFFFD) + QChar(0xFFFD));
  const std::vector<std::pair<long, qsizetype>> starts = {{0, 0},  {1, 1},  {3, 2},  {4, 3},  {7, 4},
                                                          {11, 6}, {12, 7}, {13, 8}, {14, 9}, {15, 10}};
  for (const auto& [byte, unit] : starts) {
    QCOMPARE(text.ToUnit(byte), unit);
    QCOMPARE(text.ToByte(unit), byte);
  }
  QCOMPARE(text.ToUnit(2), qsizetype{1});  // inside "é": its start
  QCOMPARE(text.ToByte(5), 11L);           // inside the surrogate pair: past it
  // Long texts go through the marks of the map.
  std::string longer;
  for (int i = 0; i < 1000; ++i) longer += i % 3 == 0 ? "\xC3\xA9" : "x";
  const DecodedText big(longer);
  long byte = 0;
  for (qsizetype u = 0; u < big.Text().size(); ++u) {
    QCOMPARE(big.ToByte(u), byte);
    QCOMPARE(big.ToUnit(byte), u);
    byte += u % 3 == 0 ? 2 : 1;
  }
}

void FindBarTest::FindNextAndPreviousWrap() {
  Window t("one two one\nthree one\n");
  t.Find("one");
  QVERIFY(t.Bar()->isVisible());
  QVERIFY(t.Bar()->FindEdit()->hasFocus());
  QCOMPARE(t.Selection(), Sel(0, 3));
  QCOMPARE(t.Highlights(), 3);
  QTest::keyClick(t.Bar()->FindEdit(), Qt::Key_Return);
  QCOMPARE(t.Selection(), Sel(8, 11));
  QTest::keyClick(t.Bar()->FindEdit(), Qt::Key_F3);
  QCOMPARE(t.Selection(), Sel(18, 21));
  QTest::keyClick(t.Bar()->FindEdit(), Qt::Key_Enter);
  QCOMPARE(t.Selection(), Sel(0, 3));
  QCOMPARE(t.w->StatusText(), QStringLiteral("Passed the end of the text, continued from the top"));
  QTest::keyClick(t.Bar()->FindEdit(), Qt::Key_Return, Qt::ShiftModifier);
  QCOMPARE(t.Selection(), Sel(18, 21));
  QCOMPARE(t.w->StatusText(), QStringLiteral("Passed the top of the text, continued from the end"));
  QTest::keyClick(t.Bar()->FindEdit(), Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(t.Selection(), Sel(8, 11));
  // F3 from the editor keeps going; the buttons do the same.
  t.Editor()->setFocus();
  QTest::keyClick(t.Editor(), Qt::Key_F3);
  QCOMPARE(t.Selection(), Sel(18, 21));
  t.Bar()->findChild<QToolButton*>("findPrevious")->click();
  QCOMPARE(t.Selection(), Sel(8, 11));
  // Not there at all: said in the bar and the status bar, the selection stays.
  t.Find("four");
  QCOMPARE(t.Bar()->Message(), QStringLiteral("\"four\" was not found"));
  QVERIFY(!t.Bar()->FindNext(true));
  QCOMPARE(t.w->StatusText(), QStringLiteral("\"four\" was not found"));
  QCOMPARE(t.Highlights(), 0);
}

void FindBarTest::CaseAndWholeWordToggles_data() {
  QTest::addColumn<bool>("matchCase");
  QTest::addColumn<bool>("wholeWords");
  QTest::addColumn<int>("count");
  QTest::addColumn<long>("first");
  QTest::newRow("neither") << false << false << 6 << 0L;
  QTest::newRow("case") << true << false << 3 << 5L;
  QTest::newRow("whole words") << false << true << 3 << 0L;
  QTest::newRow("both") << true << true << 1 << 5L;
}

void FindBarTest::CaseAndWholeWordToggles() {
  QFETCH(bool, matchCase);
  QFETCH(bool, wholeWords);
  QFETCH(int, count);
  QFETCH(long, first);
  Window t("Word word words sword WORD_x WORD.\n");
  t.Find("word");
  t.Bar()->CaseBox()->setChecked(matchCase);
  t.Bar()->WordsBox()->setChecked(wholeWords);
  QCOMPARE(t.Highlights(), count);
  t.Editor()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL, 0L);
  QVERIFY(t.Bar()->FindNext(true));
  QCOMPARE(t.Selection().first, first);
}

void FindBarTest::RegularExpressionSpansLineEnds() {
  Window t("alpha\nbeta\r\ngamma\r\n");
  t.w->Item("msFind")->trigger();
  t.Bar()->RegexBox()->setChecked(true);
  QTest::keyClicks(t.Bar()->FindEdit(), "a\\nb");
  QCOMPARE(t.Selection(), Sel(4, 7));
  // "$" meets a CRLF line end as well.
  t.Bar()->FindEdit()->setText("a$");
  QVERIFY(t.Bar()->FindNext(true));
  QCOMPARE(t.Selection(), Sel(9, 10));
  t.Bar()->FindEdit()->setText("ta\\r\\ng");
  QVERIFY(t.Bar()->FindNext(true));
  QCOMPARE(t.Selection(), Sel(8, 13));
  // Plain text takes regular-expression characters as themselves.
  t.Bar()->RegexBox()->setChecked(false);
  t.Bar()->FindEdit()->setText("a\\nb");
  QVERIFY(!t.Bar()->FindNext(true));
}

void FindBarTest::BytesBeyondAsciiKeepTheirPositions() {
  Window t("\xFF \xC3\xA9 x \xC3\xA9\xF0\x9F\x98\x80!\n");
  t.w->Item("msFind")->trigger();
  t.Bar()->FindEdit()->setText(QString::fromUtf8("\xC3\xA9"));
  QVERIFY(t.Bar()->FindNext(true));
  QCOMPARE(t.Selection(), Sel(2, 4));
  QVERIFY(t.Bar()->FindNext(true));
  QCOMPARE(t.Selection(), Sel(7, 9));
  t.Bar()->FindEdit()->setText("!");
  QVERIFY(t.Bar()->FindNext(true));
  QCOMPARE(t.Selection(), Sel(13, 14));
  QCOMPARE(t.Highlights(), 1);
}

void FindBarTest::PreviousFindsMatchFarBehind() {
  Window t("needle " + std::string(300000, 'x') + " end\n");
  t.Find("needle");
  const long length = t.Editor()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  t.Editor()->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(length), length);
  QVERIFY(t.Bar()->FindNext(false));
  QCOMPARE(t.Selection(), Sel(0, 6));
  QVERIFY(!t.w->StatusText().startsWith("Passed"));
}

void FindBarTest::ReplaceOneThenNext() {
  Window t("a a a\n");
  t.w->Item("MenuItem12")->trigger();
  QVERIFY(t.Bar()->ReplaceShown());
  QTest::keyClicks(t.Bar()->FindEdit(), "a");
  QCOMPARE(t.Selection(), Sel(0, 1));
  t.Bar()->ReplaceEdit()->setText("bb");
  t.Bar()->findChild<QToolButton*>("replaceOne")->click();
  QCOMPARE(t.Editor()->Bytes(), std::string("bb a a\n"));
  QCOMPARE(t.Selection(), Sel(3, 4));
  // Enter in the replacement field replaces too; a selection that is no match is only moved on.
  QTest::keyClick(t.Bar()->ReplaceEdit(), Qt::Key_Return);
  QCOMPARE(t.Editor()->Bytes(), std::string("bb bb a\n"));
  t.Editor()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL, 2L);
  QVERIFY(!t.Bar()->ReplaceCurrent());
  QCOMPARE(t.Editor()->Bytes(), std::string("bb bb a\n"));
  QCOMPARE(t.Selection(), Sel(6, 7));
  // The plain Find leaves the replacement row out.
  t.w->Item("msFind")->trigger();
  QVERIFY(!t.Bar()->ReplaceShown());
}

void FindBarTest::ReplaceAllIsOneUndoStep() {
  Window t(
      "cat cat\ncat \xC3\xA9"
      "cat\n");
  t.w->Item("MenuItem12")->trigger();
  QTest::keyClicks(t.Bar()->FindEdit(), "cat");
  t.Bar()->ReplaceEdit()->setText("dog");
  t.Bar()->findChild<QToolButton*>("replaceAll")->click();
  QCOMPARE(t.Editor()->Bytes(), std::string("dog dog\ndog \xC3\xA9"
                                            "dog\n"));
  QCOMPARE(t.w->StatusText(), QStringLiteral("Replaced 4 matches"));
  t.w->Item("meUndo")->trigger();
  QCOMPARE(t.Editor()->Bytes(), std::string("cat cat\ncat \xC3\xA9"
                                            "cat\n"));
  t.w->Item("meRedo")->trigger();
  QCOMPARE(t.Editor()->Bytes(), std::string("dog dog\ndog \xC3\xA9"
                                            "dog\n"));
  // Captures of a regular expression, a match across a line end, "\\" and "\n".
  t.Editor()->SetBytes("ann@home\nbob@work\n");
  t.Bar()->RegexBox()->setChecked(true);
  t.Bar()->FindEdit()->setText("(\\w+)@(\\w+)");
  t.Bar()->ReplaceEdit()->setText("\\2 of \\1\\\\");
  QCOMPARE(t.Bar()->ReplaceAll(), 2);
  QCOMPARE(t.Editor()->Bytes(), std::string("home of ann\\\nwork of bob\\\n"));
  t.Bar()->FindEdit()->setText("\\\\\\n");
  t.Bar()->ReplaceEdit()->setText("\\n-\\t");
  QCOMPARE(t.Bar()->ReplaceAll(), 2);
  QCOMPARE(t.Editor()->Bytes(), std::string("home of ann\n-\twork of bob\n-\t"));
  t.Bar()->FindEdit()->setText("nothing here");
  QCOMPARE(t.Bar()->ReplaceAll(), 0);
  QCOMPARE(t.w->StatusText(), QStringLiteral("\"nothing here\" was not found"));
}

// Replace All changes the text in few large steps: the change marks, the caret and the selection
// end where replacing the matches one by one would leave them, in ASCII and multi-byte text.
void FindBarTest::ReplaceAllMarksOnlyTheLinesItChanges() {
  const std::string before =
      "a x a\nnone\r\n\xC3\xA9"
      "a\n\na a\nzz\n";
  Window t(before);
  EditorControl* e = t.Editor();
  e->SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
  t.Find("a");
  t.Bar()->WordsBox()->setChecked(false);
  t.Bar()->RegexBox()->setChecked(false);
  t.Bar()->ReplaceEdit()->setText("\xC3\xA9\xC3\xA9");  // two bytes more per match
  // The anchor inside "none", the caret at the end of the last match (which puts it at its start).
  e->SendScintilla(QsciScintillaBase::SCI_SETANCHOR, 7UL);
  e->SendScintilla(QsciScintillaBase::SCI_SETCURRENTPOS, 20UL);
  QCOMPARE(t.Bar()->ReplaceAll(), 5);
  QCOMPARE(e->Bytes(), std::string("\xC3\xA9\xC3\xA9 x \xC3\xA9\xC3\xA9\nnone\r\n\xC3\xA9\xC3\xA9\xC3\xA9\n\n"
                                   "\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\nzz\n"));
  QCOMPARE(e->SendScintilla(QsciScintillaBase::SCI_GETANCHOR), 7L + 6);
  QCOMPARE(e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 19L + 4 * 3);
  const int want[] = {1, 0, 1, 0, 1, 0, 0};
  for (int line = 0; line < 7; ++line) QCOMPARE(e->ChangeMark(line), want[line]);
  e->undo();
  QCOMPARE(e->Bytes(), before);
}

void FindBarTest::InvalidExpressionIsShownInTheBar() {
  Window t("a(b\n");
  t.w->Item("msFind")->trigger();
  t.Bar()->RegexBox()->setChecked(true);
  QTest::keyClicks(t.Bar()->FindEdit(), "a(b");
  QVERIFY(t.Bar()->Message().startsWith("Invalid regular expression: "));
  t.Editor()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 2UL, 2L);
  QVERIFY(!t.Bar()->FindNext(true));
  QCOMPARE(t.Selection(), Sel(2, 2));
  QCOMPARE(t.Bar()->ReplaceAll(), 0);
  QCOMPARE(t.Editor()->Bytes(), std::string("a(b\n"));
  QCOMPARE(t.Highlights(), 0);
  // Whole words would wrap a broken expression into a valid one; it is still reported.
  t.Bar()->FindEdit()->setText("a)(b");
  t.Bar()->WordsBox()->setChecked(true);
  QVERIFY(t.Bar()->Message().startsWith("Invalid regular expression: "));
  // Mended, it finds again.
  t.Bar()->FindEdit()->setText("a\\(b");
  t.Editor()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL, 0L);
  QVERIFY(t.Bar()->FindNext(true));
  QCOMPARE(t.Selection(), Sel(0, 3));
  QVERIFY(t.Bar()->Message().isEmpty());
}

void FindBarTest::EscClosesTheBarBeforeExit() {
  Window t("text\n");
  t.Find("x");
  QVERIFY(t.Bar()->FindEdit()->hasFocus());
  t.tk.answers = {Answer::No};
  QTest::keyClick(t.Bar()->FindEdit(), Qt::Key_Escape);
  QVERIFY(t.Bar()->isHidden());
  QVERIFY(t.tk.log.isEmpty());
  QCOMPARE(t.Highlights(), 0);
  // With the bar open and the focus in the editor, Esc still closes the bar first.
  t.w->Item("msFind")->trigger();
  t.Editor()->setFocus();
  QTest::keyClick(t.Editor(), Qt::Key_Escape);
  QVERIFY(t.Bar()->isHidden());
  QVERIFY(t.tk.log.isEmpty());
  // Closed, Esc is the window's Exit again.
  QTest::keyClick(t.Editor(), Qt::Key_Escape);
  QCOMPARE(t.tk.log, QStringList({"question|Oops!|Do you really want to exit?"}));
  QVERIFY(t.w->isVisible());
}

void FindBarTest::GoToLine() {
  Window t("1\n2\n3\n4\n5\n");
  t.Editor()->setCursorPosition(1, 0);
  t.tk.lines = {4};
  t.w->Item("msGoToLine")->trigger();
  QCOMPARE(t.tk.log, QStringList({"line|2|6"}));
  int line = 0, index = 0;
  t.Editor()->getCursorPosition(&line, &index);
  QCOMPARE(line, 3);
  // Cancel leaves the caret; Ctrl+G is the key.
  t.Editor()->setFocus();
  QTest::keyClick(t.Editor(), Qt::Key_G, Qt::ControlModifier);
  QCOMPARE(t.tk.log.size(), 2);
  t.Editor()->getCursorPosition(&line, &index);
  QCOMPARE(line, 3);
}

QTEST_MAIN(FindBarTest)
#include "find_bar_test.moc"
