// The editor control over QScintilla: per-line storages in step with every kind of edit, styles
// on screen equal to a fresh scan, attribute changes, change marks, folds, line ends and loading.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <cstring>
#include <random>

#include "app/document_file.h"
#include "app/editor_control.h"
#include "app/find_bar.h"
#include "block_highlighter.h"
#include "highlight/lang/ini.h"
#include "highlight/lang/registry.h"
#include "highlight/text_lines.h"
#include "highlight/token_walk.h"

using namespace ostrel;
using ostrel::test::BlockHighlighter;

namespace {

std::vector<std::string> LinesOf(EditorControl& e) {
  std::vector<std::string> lines;
  for (int i = 0; i < e.LineCount(); ++i) lines.emplace_back(e.Line(i));
  return lines;
}

// Styles the visible lines through a real paint, as a user would see them.
void Paint(EditorControl& e) {
  QCoreApplication::processEvents();
  e.Settle();
  e.viewport()->repaint();
  QCoreApplication::processEvents();
  e.viewport()->repaint();
}

int VisibleLast(EditorControl& e) {
  const long last = e.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) +
                    e.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
  return e.ToLogicalLine(
      static_cast<int>(std::min<long>(last, e.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) - 1)));
}

// The caret to column `index` (in bytes) of logical line `line`, wherever the control holds it.
void GoToLogical(EditorControl& e, int line, long index) {
  const long start = e.ToLogicalPosition(
      e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(e.ToWidgetLine(line))));
  e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(e.ToWidgetPosition(start + index, true)));
  QCoreApplication::processEvents();
}

// Compares the styles on screen, byte by byte, with a scan of the same lines by `fresh`, a fresh
// highlighter of the same kind; then the stored states of all lines (where states are numbers,
// `compareStates`) or else the styles of all lines.
void ExpectMatchesScanBy(EditorControl& e, CustomHighlighter& fresh, const char* step, bool compareStates = true) {
  auto* used = e.Highlighter();
  TextLines text(LinesOf(e));
  fresh.AttachToText(text);
  struct Detach {
    CustomHighlighter& h;
    TextLines& t;
    ~Detach() { h.DetachFromText(t); }
  } detach{fresh, text};
  fresh.SetCurrentText(&text);
  fresh.ScanInvalidLines();

  // Of a line held in pieces only the pieces on screen are styled before a forced styling.
  int shownFrom = 0, shownTo = INT_MAX;
  const auto compareStyles = [&](int first, int last) {
    for (int line = first; line <= last; ++line) {
      std::vector<int> want(text.Line(line).size(), 0);
      ForEachToken(fresh, line, [&](const TokenInfo& t) {
        int style = 0;
        for (int i = 0; i < fresh.AttributeCount(); ++i) {
          if (fresh.AttributeAt(i) == t.attribute) style = e.StyleOf(used->AttributeAt(i));
        }
        for (size_t k = 0; k < t.text.size(); ++k) want[static_cast<size_t>(t.start) + k] = style;
      });
      // The control may hold a long line in pieces: the widget's positions skip their breaks.
      int piece = e.ToWidgetLine(line);
      long at = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(piece));
      for (size_t k = 0; k < want.size(); ++k, ++at) {
        while (at >= e.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(piece))) {
          at = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(++piece));
        }
        if (piece < shownFrom || piece > shownTo) continue;
        const int got =
            static_cast<int>(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
        if (got != want[k]) {
          return QStringLiteral("%1: line %2 column %3: style %4, fresh scan %5 («%6»)")
              .arg(step)
              .arg(line)
              .arg(k)
              .arg(got)
              .arg(want[k])
              .arg(QString::fromStdString(std::string(text.Line(line).substr(0, 200))));
        }
      }
    }
    return QString();
  };
  shownFrom = static_cast<int>(e.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
  shownTo = shownFrom + static_cast<int>(e.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)) - 1;
  QString why = compareStyles(e.ToLogicalLine(shownFrom), VisibleLast(e));
  shownFrom = 0;
  shownTo = INT_MAX;
  if (!why.isEmpty()) QFAIL(qPrintable(why));
  // The states kept by the control equal those of a full scan once everything is scanned.
  e.StyleLines(0, e.LineCount() - 1);
  used->SetCurrentText(&e);
  QCOMPARE(used->CurrentRanges()->Count(), fresh.CurrentRanges()->Count());
  if (!compareStates) {
    why = compareStyles(0, e.LineCount() - 1);
    if (!why.isEmpty()) QFAIL(qPrintable(why));
    return;
  }
  for (int line = 0; line < e.LineCount(); ++line) {
    if (used->CurrentRanges()->Slot(line) != fresh.CurrentRanges()->Slot(line)) {
      QFAIL(qPrintable(QStringLiteral("%1: state of line %2 differs").arg(step).arg(line)));
    }
  }
}

template <typename H>
void ExpectMatchesFreshScan(EditorControl& e, const char* step) {
  H fresh;
  ExpectMatchesScanBy(e, fresh, step);
}

void GoTo(EditorControl& e, int line, int index) {
  e.setCursorPosition(line, index);
  QCoreApplication::processEvents();
}

}  // namespace

class EditorControlTest : public QObject {
  Q_OBJECT

 private slots:
  void EditsKeepStylesAndStatesInStep();
  void RandomEditsKeepStatesInStep();
  void IniHighlighterStylesOnScreen();
  void AttributeChangeRestylesWithoutRescan();
  void RescanOnChangeRescansEverything();
  void ChangeMarksTurnSavedOnSave();
  void FoldHidesExactlyTheFoldedLines();
  void NulByteRestIsPlain();
  void DividerFollowsTheHighlighter();
  void NewLinesTakeTheLineEndAndListOperations();
  void ChangedSignalFollowsEdits();
  void LargeFileStylesOnlyTheScreen();
  void PairMarkupOnLinesOfManyBraces();
  void LongLineStylesAsAFullScan();
  void PiecesOfLongLinesReadAsTheFileHasThem();
  void PastedLongLineComesInPieces();
};

void EditorControlTest::EditsKeepStylesAndStatesInStep() {
  EditorControl e;
  e.resize(500, 400);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  BlockHighlighter hl;
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + " { x } y\n";
  e.SetBytes(text);
  e.SetHighlighter(&hl);
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "attach");

  // Typing a comment opener changes the state of every line below.
  GoTo(e, 3, 0);
  QTest::keyClicks(&e, "/*");
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "type opener");
  // Inside the comment the line end carries the comment's style, which fills the rest of the line.
  const long eol = e.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 4UL);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(eol)),
           static_cast<long>(e.StyleOf(hl.commentAttri)));
  QCOMPARE(
      e.SendScintilla(QsciScintillaBase::SCI_STYLEGETEOLFILLED, static_cast<unsigned long>(e.StyleOf(hl.commentAttri))),
      1L);

  GoTo(e, 8, 2);
  QTest::keyClicks(&e, "*/");
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "type closer");

  QTest::keyClick(&e, Qt::Key_Return);
  QTest::keyClicks(&e, "new {");
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "enter");

  QApplication::clipboard()->setText("pasted /* one\ntwo\nthree */ { four\n");
  GoTo(e, 1, 3);
  e.paste();
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "paste");

  // Deleting lines, then joining two lines.
  GoTo(e, 2, 0);
  e.SendScintilla(QsciScintillaBase::SCI_LINEDELETE);
  e.SendScintilla(QsciScintillaBase::SCI_LINEDELETE);
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "delete lines");

  GoTo(e, 4, 0);
  QTest::keyClick(&e, Qt::Key_End);
  QTest::keyClick(&e, Qt::Key_Delete);
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "join");

  GoTo(e, 6, 0);
  QTest::keyClick(&e, Qt::Key_Backspace);
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "backspace join");

  // Selection replaced by typing across several lines.
  e.setSelection(2, 3, 9, 1);
  QTest::keyClicks(&e, "/");
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "replace selection");

  for (int i = 0; i < 6; ++i) {
    e.undo();
    Paint(e);
    ExpectMatchesFreshScan<BlockHighlighter>(e, "undo");
  }
  for (int i = 0; i < 4; ++i) {
    e.redo();
    Paint(e);
    ExpectMatchesFreshScan<BlockHighlighter>(e, "redo");
  }
  // CR LF pairs joined and split.
  e.SetBytes("a {\r\nb /*\r\nc\r\nd */\r\ne }\r\n");
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "crlf load");
  e.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 4, 1L);  // the LF of the first CR LF
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "lone cr");
  e.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 4, "\n");
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "cr lf again");
  e.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 4, "x");
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "split cr lf");
}

void EditorControlTest::RandomEditsKeepStatesInStep() {
  EditorControl e;
  e.resize(400, 300);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  BlockHighlighter hl;
  e.SetBytes("a { b\n/* c\nd */ e }\n{\n}\nf\n");
  e.SetHighlighter(&hl);
  std::mt19937 rng(7);
  const char* pieces[] = {"/*", "*/", "{", "}", "\n", "x", " ", "\r\n", "word\n/*\n"};
  for (int step = 0; step < 200; ++step) {
    const long length = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const unsigned long pos = length > 0 ? rng() % static_cast<unsigned long>(length + 1) : 0;
    switch (rng() % 5) {
      case 0:
      case 1: e.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, pos, pieces[rng() % std::size(pieces)]); break;
      case 2:
        if (length > 0)
          e.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, pos,
                          static_cast<long>(std::min<unsigned long>(rng() % 6, length - pos)));
        break;
      case 3: e.undo(); break;
      case 4: {
        // A replacement, as Replace All makes them: a delete and an insert at one place, across lines.
        const char* with = pieces[rng() % std::size(pieces)];
        e.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, pos,
                        static_cast<long>(pos + std::min<unsigned long>(rng() % 12, length - pos)));
        e.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, std::strlen(with), with);
        break;
      }
    }
    if (step % 10 == 0) Paint(e);
  }
  Paint(e);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "random edits");
}

void EditorControlTest::IniHighlighterStylesOnScreen() {
  EditorControl e;
  e.resize(500, 400);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  IniHighlighter hl;
  e.SetBytes("; comment\n[Section]\nKey=value\nString=\"Arial\"\nNumber=123456\n\xC3\xA4=\xE2\x82\xAC\n");
  e.SetHighlighter(&hl);
  Paint(e);
  ExpectMatchesFreshScan<IniHighlighter>(e, "ini");
  QVERIFY(e.StyleOf(hl.KeyAttri()) != 0);
  const long keyPos = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2UL);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(keyPos)),
           static_cast<long>(e.StyleOf(hl.KeyAttri())));
  GoTo(e, 2, 3);
  QTest::keyClicks(&e, "\"x");
  Paint(e);
  ExpectMatchesFreshScan<IniHighlighter>(e, "ini edit");
  // Detaching leaves plain text.
  e.SetHighlighter(nullptr);
  Paint(e);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(keyPos)), 0L);
}

void EditorControlTest::AttributeChangeRestylesWithoutRescan() {
  EditorControl e;
  e.resize(400, 300);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  BlockHighlighter hl;
  e.SetBytes("alpha { beta }\n/* gamma */\n");
  e.SetHighlighter(&hl);
  Paint(e);
  const int scans = hl.scans;
  const int style = e.StyleOf(hl.keyAttri);
  hl.keyAttri->SetForeground(clTeal);
  hl.keyAttri->SetBackground(clYellow);
  Paint(e);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, static_cast<unsigned long>(style)),
           static_cast<long>(clTeal));
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, static_cast<unsigned long>(style)),
           static_cast<long>(clYellow));
  hl.keyAttri->SetStyle({fsItalic, fsUnderline});
  Paint(e);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, static_cast<unsigned long>(style)), 0L);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, static_cast<unsigned long>(style)), 1L);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETUNDERLINE, static_cast<unsigned long>(style)), 1L);
  QCOMPARE(hl.scans, scans);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "after colour change");
  // Frames and strike-out are indicators over the attribute's tokens.
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_INDICATORALLONFOR, 0UL), 0L);
  hl.keyAttri->SetFrameColor(clRed);
  hl.keyAttri->SetStyle({fsStrikeOut});
  Paint(e);
  const long on = e.SendScintilla(QsciScintillaBase::SCI_INDICATORALLONFOR, 0UL);
  QCOMPARE(on & 0xFF00, 0x300L);  // the frame and the strike-out indicators
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_INDICATORALLONFOR, 5UL), 0L);  // the blank after "alpha"
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_INDICGETSTYLE, 8UL), static_cast<long>(QsciScintillaBase::INDIC_BOX));
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_INDICGETSTYLE, 9UL),
           static_cast<long>(QsciScintillaBase::INDIC_STRIKE));
  hl.keyAttri->SetFrameColor(clNone);
  hl.keyAttri->SetStyle({});
  Paint(e);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_INDICATORALLONFOR, 0UL), 0L);
  // clNone falls back to the control's default colours.
  hl.keyAttri->SetForeground(clNone);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, static_cast<unsigned long>(style)),
           e.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE,
                           static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT)));
}

// A highlighter whose option changes tokenisation announces it; the control scans again.
class ModeHighlighter : public BlockHighlighter {
 public:
  void SetPlain(bool plain) {
    plain_ = plain;
    SetRescanOnChange();
    NotifyHighlightChanged();
  }
  HighlighterAttributes* TokenAttribute() const override {
    return plain_ ? nullptr : BlockHighlighter::TokenAttribute();
  }
  LineState SaveLineState() override { return plain_ ? StateFromInt(42) : BlockHighlighter::SaveLineState(); }

 private:
  bool plain_ = false;
};

void EditorControlTest::RescanOnChangeRescansEverything() {
  EditorControl e;
  e.resize(400, 300);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  ModeHighlighter hl;
  e.SetBytes("alpha\nbeta\n");
  e.SetHighlighter(&hl);
  Paint(e);
  QVERIFY(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0UL) != 0);
  const int scans = hl.scans;
  hl.SetPlain(true);
  Paint(e);
  QVERIFY(hl.scans > scans);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0UL), 0L);
  hl.SetCurrentText(&e);
  QCOMPARE(hl.CurrentRanges()->Slot(0), StateFromInt(42));
}

void EditorControlTest::ChangeMarksTurnSavedOnSave() {
  QTemporaryDir dir;
  EditorControl e;
  e.resize(400, 300);
  e.show();
  e.SetBytes("one\ntwo\nthree\nfour\n");
  QCOMPARE(e.ChangeMark(1), 0);
  QVERIFY(!e.Modified());
  GoTo(e, 1, 3);
  QTest::keyClicks(&e, "!");
  QTest::keyClick(&e, Qt::Key_Return);
  QTest::keyClicks(&e, "new");
  e.Settle();
  QVERIFY(e.Modified());
  QCOMPARE(e.ChangeMark(0), 0);
  QCOMPARE(e.ChangeMark(1), 1);
  QCOMPARE(e.ChangeMark(2), 1);
  QCOMPARE(e.ChangeMark(3), 0);
  // The marks are painted in the change margin beside their lines; no widget marker is set.
  const QColor modified(EditorControl::kModifiedColor & 0xFF, (EditorControl::kModifiedColor >> 8) & 0xFF,
                        (EditorControl::kModifiedColor >> 16) & 0xFF);
  const QColor saved(clGreen & 0xFF, (clGreen >> 8) & 0xFF, (clGreen >> 16) & 0xFF);
  const auto painted = [&](int line) {
    const QImage shot = e.viewport()->grab().toImage();
    const int x =
        static_cast<int>(e.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, EditorControl::kNumberMargin)) + 1;
    const int rowHeight = static_cast<int>(e.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
    return shot.pixelColor(x, line * rowHeight + rowHeight / 2);
  };
  QCOMPARE(painted(1), modified);
  QVERIFY(painted(3) != modified && painted(3) != saved);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_MARKERNEXT, 0UL, -1L), -1L);
  QVERIFY(SaveDocument(dir.filePath("a.txt"), e));
  e.SetModified(false);
  e.MarkSaved();
  QVERIFY(!e.Modified());
  QCOMPARE(e.ChangeMark(1), 2);
  QCOMPARE(painted(1), saved);
  QCOMPARE(painted(2), saved);
  // Joining a saved line with an unchanged one marks the joined line modified, nothing else.
  GoTo(e, 2, 3);
  QTest::keyClick(&e, Qt::Key_Delete);
  e.Settle();
  QCOMPARE(e.ChangeMark(2), 1);
  QCOMPARE(e.ChangeMark(3), 0);
  QCOMPARE(painted(2), modified);
  QVERIFY(painted(3) != modified && painted(3) != saved);

  // A replacement over several lines (a delete and an insert at one place, as Replace All makes
  // them) marks each line it wrote, and each is styled again.
  e.SetBytes("a\nb\nc\nd\n");
  e.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0UL, 5L);
  e.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, 5UL, "x\ny\nz");
  e.Settle();
  QCOMPARE(e.Bytes(), std::string("x\ny\nz\nd\n"));
  for (int line = 0; line < 4; ++line) QCOMPARE(e.ChangeMark(line), line < 3 ? 1 : 0);

  // A text of more lines than the widget's markers would suit (each takes an allocation per line).
  e.SetBytes(std::string(1 << 20, '\n'));
  GoTo(e, 2, 0);
  QTest::keyClicks(&e, "x");
  e.Settle();
  QCOMPARE(e.ChangeMark(2), 1);
  QCOMPARE(e.ChangeMark(1), 0);
  QCOMPARE(painted(2), modified);
  QVERIFY(painted(1) != modified);
}

void EditorControlTest::FoldHidesExactlyTheFoldedLines() {
  EditorControl e;
  e.resize(400, 400);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  BlockHighlighter hl;
  // 0 a {   1 b   2 } else {   3 c   4 }   5 d {   6 { e   7 }   8 }   9 z
  e.SetBytes("a {\nb\n} else {\nc\n}\nd {\n{ e\n}\n}\nz\n");
  e.SetHighlighter(&hl);
  Paint(e);
  const auto visible = [&](int line) {
    return e.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)) != 0;
  };
  const auto level = [&](int line) {
    return e.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
  };
  QVERIFY(level(0) & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG);
  QVERIFY(level(2) & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG);
  QVERIFY(!(level(1) & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG));

  struct Case {
    int header;
    int firstHidden, lastHidden;
  };
  // «} else {» heads its own fold, so the fold of line 0 hides only line 1; a plain closer stays
  // inside the fold above it.
  for (Case c : {Case{0, 1, 1}, Case{2, 3, 4}, Case{5, 6, 8}, Case{6, 7, 7}}) {
    emit e.marginClicked(EditorControl::kFoldMargin, c.header, Qt::NoModifier);
    for (int line = 0; line < e.LineCount(); ++line) {
      const bool hidden = line >= c.firstHidden && line <= c.lastHidden;
      if (visible(line) == hidden) QFAIL(qPrintable(QStringLiteral("fold at %1: line %2").arg(c.header).arg(line)));
    }
    emit e.marginClicked(EditorControl::kFoldMargin, c.header, Qt::NoModifier);
    for (int line = 0; line < e.LineCount(); ++line) QVERIFY(visible(line));
  }
}

void EditorControlTest::DividerFollowsTheHighlighter() {
  EditorControl e;
  e.resize(400, 300);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  BlockHighlighter hl;
  e.SetBytes("a {\nb { }\n}\nc\n");
  e.SetHighlighter(&hl);
  Paint(e);
  const auto divider = [&](int line) {
    return (e.SendScintilla(QsciScintillaBase::SCI_MARKERGET, static_cast<unsigned long>(line)) &
            (0xFF << EditorControl::kFirstDividerMarker)) != 0;
  };
  QVERIFY(!divider(0));
  QVERIFY(!divider(1));  // closes an inner block only
  QVERIFY(divider(2));
  QVERIFY(!divider(3));
  GoTo(e, 2, 0);
  QTest::keyClick(&e, Qt::Key_Delete);
  Paint(e);
  QVERIFY(!divider(2));
}

void EditorControlTest::NulByteRestIsPlain() {
  EditorControl e;
  e.resize(400, 300);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  BlockHighlighter hl;
  const std::string text("ab {\0cd ef\nx\n", 13);
  e.SetBytes(text);
  QCOMPARE(e.Bytes(), text);
  e.SetHighlighter(&hl);
  Paint(e);
  QVERIFY(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0UL) != 0);
  for (unsigned long pos = 5; pos < 10; ++pos) QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos), 0L);
  ExpectMatchesFreshScan<BlockHighlighter>(e, "nul");
}

void EditorControlTest::NewLinesTakeTheLineEndAndListOperations() {
  // A new line typed in a CR LF file gets CR LF.
  EditorControl e;
  e.SetBytes("a\r\nb\r\n");
  e.setCursorPosition(0, 1);
  QTest::keyClick(&e, Qt::Key_Return);
  QCOMPARE(e.Bytes(), std::string("a\r\n\r\nb\r\n"));
  // The list operations.
  e.ClearLines();
  QVERIFY(e.IsEmpty());
  e.AddLine("first");
  e.AddLine("second");
  QCOMPARE(e.LineCount(), 2);
  QCOMPARE(std::string(e.Line(1)), std::string("second"));
}

void EditorControlTest::ChangedSignalFollowsEdits() {
  EditorControl e;
  e.SetBytes("x\n");
  QSignalSpy spy(&e, &EditorControl::changed);
  QTest::keyClicks(&e, "abc");
  QTRY_VERIFY(spy.count() >= 1);
  const int before = spy.count();
  e.undo();
  QTRY_VERIFY(spy.count() > before);
}

void EditorControlTest::LargeFileStylesOnlyTheScreen() {
  EditorControl e;
  e.resize(500, 300);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  IniHighlighter hl;
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "key" + std::to_string(i) + "=value ; note\n";
  e.SetBytes(text);
  e.SetHighlighter(&hl);
  Paint(e);
  // The screen is styled; far below it nothing is.
  QVERIFY(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0UL) != 0);
  const long far = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 150000UL);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(far)), 0L);
  // A jump there styles the new screen.
  e.SendScintilla(QsciScintillaBase::SCI_GOTOLINE, 150000UL);
  Paint(e);
  QVERIFY(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(far)) != 0);
  GoTo(e, 150001, 0);
  QTest::keyClicks(&e, "[s]");
  Paint(e);
  ExpectMatchesFreshScan<IniHighlighter>(e, "large file");
}

// Lines of thousands of fold nodes, one after the other and nested: the caret's brace marks its
// partner wherever it stands; a line past the markup's budget marks nothing rather than freezing.
void EditorControlTest::PairMarkupOnLinesOfManyBraces() {
  std::unique_ptr<CustomHighlighter> js = FindLanguage("js")->create();
  EditorControl e;
  const auto marked = [&] {
    std::vector<long> at;  // every marked position
    const long length = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (long pos = 0; pos < length;) {
      const long end = e.SendScintilla(QsciScintillaBase::SCI_INDICATOREND, EditorControl::kPairIndicator, pos);
      if (e.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, EditorControl::kPairIndicator, pos) != 0) {
        for (long p = pos; p < end; ++p) at.push_back(p);
      }
      pos = std::max(end, pos + 1);
    }
    return at;
  };
  const auto caretAt = [&](long pos) {
    e.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(pos), pos);
    e.UpdatePairMarkup();
  };
  std::string pairs = "f(";
  for (int i = 0; i < 3000; ++i) pairs += "{}";
  pairs += ");";
  const long nested = static_cast<long>(pairs.size()) + 1;  // where the second line starts
  const int depth = 4000;
  e.SetBytes(pairs + "\n" + std::string(depth, '{') + std::string(depth, '}') + "\nx;\n");
  e.SetHighlighter(js.get());
  struct Case {
    long caret;
    std::vector<long> want;
  };
  const Case cases[] = {
      {2, {2, 3}},                                        // the first pair
      {2 + 2 * 1500 + 1, {2 + 2 * 1500, 2 + 2 * 1500 + 1}},  // a closer in the middle
      {nested, {nested, nested + 2 * depth - 1}},  // the outermost of the nest
      {nested + 2 * depth, {nested, nested + 2 * depth - 1}},
      // A caret between two braces takes the one before it.
      {nested + depth, {nested + depth - 1, nested + depth}},  // the innermost
      {nested + 1000, {nested + 999, nested + 2 * depth - 1 - 999}},
  };
  for (const Case& c : cases) {
    caretAt(c.caret);
    QCOMPARE(marked(), c.want);
  }
  // A line longer than the budget: nothing marked, and the old marks are gone.
  std::string huge = "g(";
  for (int i = 0; i < (1 << 20) + 10; ++i) huge += "{}";
  e.SetBytes(huge + ");\n");
  caretAt(2);
  QCOMPARE(marked(), std::vector<long>());
}

void EditorControlTest::LongLineStylesAsAFullScan() {
  // A megabyte of minified script on one line between short ones, edited at its start, middle and
  // end with keys that change its tokens and the states of the lines after it.
  EditorControl e;
  e.resize(500, 300);
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  const Language* js = FindLanguage("js");
  QVERIFY(js != nullptr);
  std::unique_ptr<CustomHighlighter> hl = js->create();
  std::string line;
  // No braces: the keyword-pair markup that follows the caret is not what this looks at.
  while (line.size() < (1 << 20)) line += "var s=\"t\\\"x\";a=b+1/2;/*c*/o='v';x=[1,2];if(a)return;";
  e.SetBytes("// head\n" + line + "\nvar after = 1;\n\"tail\";\n");
  e.SetHighlighter(hl.get());
  Paint(e);
  const auto fresh = [&](const char* step) {
    std::unique_ptr<CustomHighlighter> scan = js->create();
    ExpectMatchesScanBy(e, *scan, step, false);  // fold states are addresses of each highlighter's own
  };
  fresh("open");
  const int length = static_cast<int>(line.size());
  const struct {
    int index;
    const char* keys;
    const char* step;
  } edits[] = {{0, "/*", "comment opened at the start"},
               {length / 2, "*/\"", "closer and quote in the middle"},
               {length + 3, "'", "quote at the end"},
               {0, "x", "plain key at the start"}};
  for (const auto& edit : edits) {
    GoToLogical(e, 1, edit.index);
    QTest::keyClicks(&e, edit.keys);
    Paint(e);
    fresh(edit.step);
    if (QTest::currentTestFailed()) return;
  }
  // Pieces scrolled to after an edit of the line are styled when they show.
  for (const unsigned long row : {100UL, 3UL, 200UL}) {
    GoToLogical(e, 1, 0);
    QTest::keyClicks(&e, "y");
    Paint(e);
    e.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, row);
    Paint(e);
    fresh("scrolled");
    if (QTest::currentTestFailed()) return;
  }
  // The widget holds the line in pieces, none of which typing made long.
  QVERIFY(e.Segmented());
  for (long w = 0; w < e.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT); ++w) {
    QVERIFY(e.SendScintilla(QsciScintillaBase::SCI_LINELENGTH, static_cast<unsigned long>(w)) <=
            2 * EditorControl::kSegmentBytes + 2);
  }
  // A text of mixed line ends keeps its long line whole: there the caret does not blink (each
  // blink would repaint all of it), and does again on a short line.
  e.SetBytes("// head\r\n" + line + "\nvar after = 1;\n");
  QVERIFY(!e.Segmented());
  GoTo(e, 1, 10);
  QCOMPARE(e.SendScintilla(QsciScintillaBase::SCI_GETCARETPERIOD), 0L);
  GoTo(e, 2, 1);
  QVERIFY(e.SendScintilla(QsciScintillaBase::SCI_GETCARETPERIOD) > 0);
  e.SetHighlighter(nullptr);
}

// A text with long lines, in both line-end kinds: the widget holds them in pieces, and the file's
// bytes, its lines, the edits told to the observer, the clipboard and Find see the lines whole,
// through random edits across the pieces' edges (inside a token, inside a UTF-8 character's
// neighbourhood, next to line ends), their undo and redo.
void EditorControlTest::PiecesOfLongLinesReadAsTheFileHasThem() {
  for (const std::string eol : {"\n", "\r\n"}) {
    std::unique_ptr<CustomHighlighter> hl = FindLanguage("js")->create();  // outlives the control
    EditorControl e;
    e.resize(500, 300);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    std::string line;
    // Two- and three-byte characters fall on every kind of offset.
    while (line.size() < 40000) line += "var s=\"é\";/*日本*/a=b+1;";
    std::string text = "// head" + eol + line + eol + "var after = 1;" + eol + line.substr(0, 20000) + eol;
    std::vector<std::tuple<long, long, std::string>> told;
    e.SetEditObserver([&](long position, long length, std::string_view inserted) {
      told.emplace_back(position, length, std::string(inserted));
    });
    e.SetBytes(text);
    e.SetHighlighter(hl.get());
    Paint(e);
    QVERIFY(e.Segmented());
    QCOMPARE(e.Bytes(), text);
    QCOMPARE(e.LineCount(), 5);
    QCOMPARE(std::string(e.Line(1)), line);
    QCOMPARE(e.FileLineCount(), 4);
    QCOMPARE(e.LineEndStyle(), eol == "\n" ? QStringLiteral("LF") : QStringLiteral("CRLF"));
    QVERIFY(e.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) > 10);
    // Home and End go to the ends of the line, not of a piece; Shift+Home selects the line.
    const long lineStart = static_cast<long>(7 + eol.size());
    const auto caret = [&] { return e.ToLogicalPosition(e.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)); };
    e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(e.ToWidgetPosition(lineStart + 20001)));
    QTest::keyClick(&e, Qt::Key_End);
    QCOMPARE(caret(), lineStart + static_cast<long>(line.size()));
    QTest::keyClick(&e, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(caret(), lineStart);
    QVERIFY(e.LogicalText(e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
                          e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)) == line);
    // The status bar's column counts characters from the line's start, across the pieces.
    for (long offset : {0L, 5000L, 20001L, 39990L}) {
      while ((static_cast<unsigned char>(line[offset]) & 0xC0) == 0x80) --offset;  // a character's start
      long column = 0;
      for (long i = 0; i < offset; ++i) column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
      QCOMPARE(e.LogicalColumn(e.ToWidgetPosition(lineStart + offset, true)), column);
    }

    const auto boundary = [&](long at) {  // back to the start of a character
      while (at > 0 && at < static_cast<long>(text.size()) && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
      return at;
    };
    std::mt19937 random(eol.size() * 7 + 1);
    const auto pick = [&](long n) { return static_cast<long>(random() % static_cast<unsigned long>(n + 1)); };
    const std::string inserts[] = {"x", "é", "日本", eol, "ab" + eol + "cd", std::string(9000, 'q')};
    std::vector<std::string> states{text};
    size_t state = 0;
    const std::string initial = text;
    told.clear();
    for (int step = 0; step < 400; ++step) {
      const int op = static_cast<int>(random() % 10);
      if (op < 4) {
        const long at = boundary(pick(static_cast<long>(text.size())));
        if (at > 0 && text[at - 1] == '\r' && text[at] == '\n') continue;  // never inside a CR LF
        const std::string& bytes = inserts[random() % std::size(inserts)];
        e.SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
        e.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT,
                        static_cast<unsigned long>(e.ToWidgetPosition(at, random() % 2 == 0)), bytes.c_str());
        e.SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
        text.insert(static_cast<size_t>(at), bytes);
      } else if (op < 7) {
        const long a = boundary(pick(static_cast<long>(text.size())));
        const long b = boundary(std::min<long>(static_cast<long>(text.size()), a + pick(op == 6 ? 9000 : 30)));
        if (b > a && !(text[b - 1] == '\r' && b < static_cast<long>(text.size()) && text[b] == '\n') &&
            !(a > 0 && text[a - 1] == '\r' && text[a] == '\n')) {
          const long from = e.ToWidgetPosition(a, random() % 2 == 0);
          e.SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
          e.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(from),
                          e.ToWidgetPosition(b) - from);
          e.SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
          text.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
        } else {
          continue;
        }
      } else if (op < 9) {
        if (state == 0) continue;
        e.undo();
        text = states[--state];
        QCOMPARE(e.Bytes(), text);
        continue;
      } else {
        if (state + 1 >= states.size()) continue;
        e.redo();
        text = states[++state];
        QCOMPARE(e.Bytes(), text);
        continue;
      }
      states.resize(state + 1);
      states.push_back(text);
      ++state;
      if (e.Bytes() != text) QFAIL(qPrintable(QStringLiteral("step %1: the text differs").arg(step)));
      // The per-line storages follow the lines of the file, not the pieces.
      hl->SetCurrentText(&e);
      if (hl->CurrentRanges()->Count() != e.LineCount()) {
        QFAIL(qPrintable(QStringLiteral("step %1: %2 slots for %3 lines")
                             .arg(step)
                             .arg(hl->CurrentRanges()->Count())
                             .arg(e.LineCount())));
      }
    }
    e.Settle();
    QCOMPARE(e.Bytes(), text);
    // The lines as a plain list of the same text has them.
    std::vector<std::string> lines;
    for (size_t at = 0;;) {
      const size_t end = text.find(eol, at);
      lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + eol.size();
    }
    QCOMPARE(e.LineCount(), static_cast<int>(lines.size()));
    for (int i = 0; i < e.LineCount(); ++i) QVERIFY(std::string(e.Line(i)) == lines[static_cast<size_t>(i)]);
    // The edits told rebuild the text (what the crash-recovery record keeps).
    std::string replayed = initial;
    for (const auto& [position, length, inserted] : told) {
      if (length > 0) {
        replayed.erase(static_cast<size_t>(position), static_cast<size_t>(length));
      } else {
        replayed.insert(static_cast<size_t>(position), inserted);
      }
    }
    QVERIFY(replayed == text);
    // Styles and states as a full scan.
    Paint(e);
    {
      std::unique_ptr<CustomHighlighter> scan = FindLanguage("js")->create();
      ExpectMatchesScanBy(e, *scan, "after random edits", false);
    }
    if (QTest::currentTestFailed()) {
      e.SetHighlighter(nullptr);
      return;
    }

    // A copy across a piece's edge is the text's own bytes; so is a paste of it.
    e.SetBytes(initial);
    const long a = 15000, b = 30000;
    e.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(e.ToWidgetPosition(a)),
                    e.ToWidgetPosition(b));
    e.copy();
    const std::string copied = QApplication::clipboard()->text().toStdString();
    QVERIFY(copied == initial.substr(a, b - a));
    const long second = static_cast<long>(7 + eol.size());  // the start of the long line
    e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(e.ToWidgetPosition(second)));
    e.paste();
    QVERIFY(e.Bytes() == initial.substr(0, second) + copied + initial.substr(second));
    // Find sees a match that spans an edge.
    e.SetBytes(initial);
    FindBar bar(&e);
    bar.ShowFind();
    const long edge = e.ToLogicalPosition(e.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 1UL));
    const std::string across = initial.substr(static_cast<size_t>(boundary(edge - 3)), 8);
    bar.FindEdit()->setText(QString::fromStdString(across));
    QVERIFY(bar.FindNext(true));
    const long from = e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long to = e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    QCOMPARE(e.LogicalText(from, to), across);
    e.SetHighlighter(nullptr);
  }
}

// A line of megabytes pasted into a text of short lines goes in as pieces, in one undo step, in
// both line-end kinds; a text that had a line end of another kind pastes it whole.
void EditorControlTest::PastedLongLineComesInPieces() {
  for (const std::string eol : {"\n", "\r\n"}) {
    EditorControl e;
    e.resize(500, 300);
    e.show();
    const std::string text = "one" + eol + "two" + eol;
    e.SetBytes(text);
    QVERIFY(!e.Segmented());
    std::string line;
    while (line.size() < 100000) line += "{\"k\":\"日本\",\"v\":[1,2]},";
    const std::string pasted = line + eol + "x" + eol + line;
    QApplication::clipboard()->setText(QString::fromStdString(pasted));
    e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 2UL);  // inside "one"
    QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
    e.Settle();
    const std::string want = "on" + pasted + "e" + eol + "two" + eol;
    QVERIFY(e.Bytes() == want);
    QVERIFY(e.Segmented());
    QCOMPARE(e.LineCount(), 5);
    for (long w = 0; w < e.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT); ++w) {
      QVERIFY(e.SendScintilla(QsciScintillaBase::SCI_LINELENGTH, static_cast<unsigned long>(w)) <=
              2 * EditorControl::kSegmentBytes + 2);
    }
    QCOMPARE(e.LineEndStyle(), eol == "\n" ? QStringLiteral("LF") : QStringLiteral("CRLF"));
    e.undo();
    QVERIFY(e.Bytes() == text);
    e.redo();
    QVERIFY(e.Bytes() == want);
    // Copied back, the line is whole.
    e.SendScintilla(QsciScintillaBase::SCI_SELECTALL);
    e.copy();
    QVERIFY(QApplication::clipboard()->text().toStdString() == want);

    // A line end of the other kind once in the text: undo could bring it back, where it would read
    // as a soft break. The paste goes in whole.
    e.SetBytes(text);
    const std::string other = eol == "\n" ? "\r\n" : "\n";
    e.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, other.c_str());
    e.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 0UL, static_cast<long>(other.size()));
    QApplication::clipboard()->setText(QString::fromStdString(line));
    e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
    e.paste();
    QVERIFY(!e.Segmented());
    QVERIFY(e.Bytes() == line + text);
  }
}

QTEST_MAIN(EditorControlTest)
#include "editor_control_test.moc"
