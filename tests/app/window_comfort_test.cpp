// What a user meets first in the window: the status bar's fields and messages, keys with Ctrl or
// Alt, access keys, the find bar at a small width, Go to line, the gutter's marks, icons and the
// printed page.
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/editor_control.h"
#include "app/find_bar.h"
#include "app/icons.h"
#include "app/main_window.h"
#include "scripted_toolkit.h"
#include "test_files.h"

using namespace ostrel;
using ostrel::test::ReadFile;
using ostrel::test::WriteFile;
using ostrel::test::ScriptedToolkit;

namespace {

// Screenshots and printouts go here for a person to look at.
QString OutputFolder() {
  const QString folder = QStringLiteral(OSTREL_TEST_OUTPUT);
  QDir().mkpath(folder);
  return folder;
}

QString Field(const MainWindow& w, const char* name) {
  const QLabel* label = w.StatusField(QString::fromLatin1(name));
  return label != nullptr && !label->isHidden() ? label->text() : QStringLiteral("<hidden>");
}

void GoTo(EditorControl* e, long position) {
  e->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(position));
}

// The line-end style of some bytes, counted afresh.
QString StyleOf(const std::string& bytes, const QString& empty) {
  int lf = 0, crlf = 0, cr = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        ++crlf;
        ++i;
      } else {
        ++cr;
      }
    } else if (bytes[i] == '\n') {
      ++lf;
    }
  }
  if ((lf > 0) + (crlf > 0) + (cr > 0) > 1) return "Mixed";
  return crlf > 0 ? "CRLF" : cr > 0 ? "CR" : lf > 0 ? "LF" : empty;
}

std::unique_ptr<MainWindow> ShownWindow(ScriptedToolkit& tk, int width = 550) {
  auto w = std::make_unique<MainWindow>(tk);
  w->resize(width, 400);
  w->show();
  if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
  w->mText()->setFocus();
  return w;
}

}  // namespace

class WindowComfortTest : public QObject {
  Q_OBJECT

 private slots:
  void StatusFieldsFollowMovesSelectionsAndEdits();
  void LineEndFieldFollowsRandomEdits();
  void LineCountAndMessages();
  void CtrlAndAltWithACharacterTypeNothing();
  void SizeKeysAreTheSizeCommands();
  void AccessKeysAndReplaceShortcut();
  void FindBarNeverWidensTheWindow();
  void GoToLineCentresALineOffScreen();
  void HiddenGutterKeepsTheLineBackground();
  void OpenDialogStartsInTheFileFolder();
  void DialogsStartInTheLastFolderUsed();
  void PasteAndReplaceHaveTheirOwnIcons();
  void PrintedPageHasHeaderAndLightColours();
};

void WindowComfortTest::StatusFieldsFollowMovesSelectionsAndEdits() {
  ScriptedToolkit tk;
  auto w = ShownWindow(tk);
  QVERIFY(w);
  EditorControl* e = w->mText();
  e->SetBytes("a\tb\n\xC3\xA9\xC3\xA9x\nthird line\n");
  struct Case {
    long position;
    const char* field;
  };
  // Tabs stop every 2 columns; a two-byte character is one column.
  for (Case c : {Case{0, "Ln 1, Col 1"}, Case{2, "Ln 1, Col 3"}, Case{3, "Ln 1, Col 4"}, Case{4, "Ln 2, Col 1"},
                 Case{8, "Ln 2, Col 3"}, Case{9, "Ln 2, Col 4"}, Case{21, "Ln 4, Col 1"}}) {
    GoTo(e, c.position);
    QTRY_COMPARE(Field(*w, "Position"), QString::fromLatin1(c.field));
    QCOMPARE(Field(*w, "Selection"), QStringLiteral("<hidden>"));
  }
  // A selection shows its size in characters, and its lines when it spans several.
  e->SendScintilla(QsciScintillaBase::SCI_SETSEL, 4UL, 9L);
  QTRY_COMPARE(Field(*w, "Selection"), QStringLiteral("Sel 3"));
  e->SendScintilla(QsciScintillaBase::SCI_SETSEL, 2UL, 14L);
  QTRY_COMPARE(Field(*w, "Selection"), QStringLiteral("Sel 10 (3 lines)"));
  QCOMPARE(Field(*w, "Position"), QStringLiteral("Ln 3, Col 5"));
  // Typing moves the caret and drops the selection.
  QTest::keyClicks(e, "xy");
  QTRY_COMPARE(Field(*w, "Position"), QStringLiteral("Ln 1, Col 5"));
  QCOMPARE(Field(*w, "Selection"), QStringLiteral("<hidden>"));

  QCOMPARE(Field(*w, "Encoding"), QStringLiteral("UTF-8"));
  w->SetEncodingField("Windows-1251");
  QCOMPARE(Field(*w, "Encoding"), QStringLiteral("Windows-1251"));
  QCOMPARE(Field(*w, "LineEnd"), QStringLiteral("LF"));
  QCOMPARE(Field(*w, "Highlighter"), QStringLiteral("Plain text"));
  w->Item("mvhIni")->trigger();
  QCOMPARE(Field(*w, "Highlighter"), w->Item("mvhIni")->text().remove('&'));
  w->Item("mvhNone")->trigger();
  QCOMPARE(Field(*w, "Highlighter"), QStringLiteral("Plain text"));

  // Line ends: as loaded, and after an edit that brings another kind.
  e->SetBytes("one\r\ntwo\r\n");
  QTRY_COMPARE(Field(*w, "LineEnd"), QStringLiteral("CRLF"));
  GoTo(e, 0);
  e->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "zero\n");
  QTRY_COMPARE(Field(*w, "LineEnd"), QStringLiteral("Mixed"));
  e->undo();
  QTRY_COMPARE(Field(*w, "LineEnd"), QStringLiteral("CRLF"));
  e->SetBytes("no line end");
  QTRY_COMPARE(Field(*w, "LineEnd"), QStringLiteral("LF"));

  // The bar as a person sees it.
  e->SetBytes("[section]\r\nkey = value\r\n");
  w->Item("mvhIni")->trigger();
  e->SendScintilla(QsciScintillaBase::SCI_SETSEL, 11UL, 14L);
  QTRY_COMPARE(Field(*w, "Selection"), QStringLiteral("Sel 3"));
  QTest::qWait(50);
  // Every field shows whole at the window's first width.
  for (const char* name : {"Position", "Selection", "Encoding", "LineEnd", "Highlighter"}) {
    const QLabel* label = w->StatusField(QString::fromLatin1(name));
    QVERIFY2(label->width() >= label->sizeHint().width(), name);
    QVERIFY2(label->mapTo(w.get(), QPoint(label->width(), 0)).x() <= w->width(), name);
  }
  QVERIFY(w->grab().save(OutputFolder() + "/status_bar_window.png"));
  QVERIFY(w->statusBar()->grab().save(OutputFolder() + "/status_bar.png"));
}

void WindowComfortTest::LineEndFieldFollowsRandomEdits() {
  // The field is kept up to date from each edit alone; after every edit, undo and redo it agrees
  // with a count over the whole text.
  EditorControl e;
  QRandomGenerator random(26);
  const char* pieces[] = {"\r", "\n", "\r\n", "a", "b\r", "\nc", "\r\r\n\n", "xy"};
  e.SetBytes("start\r\nmiddle\nend\r");
  for (int step = 0; step < 600; ++step) {
    const long length = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const int action = random.bounded(10);
    if (action < 5 || length == 0) {
      const long at = random.bounded(static_cast<int>(length) + 1);
      e.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(at),
                      pieces[random.bounded(static_cast<int>(std::size(pieces)))]);
    } else if (action < 8) {
      const long at = random.bounded(static_cast<int>(length));
      const long count = 1 + random.bounded(static_cast<int>(std::min(4L, length - at)));
      e.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(at), count);
    } else if (action == 8) {
      e.undo();
    } else {
      e.redo();
    }
    // Looked at after some edits only, so that edits also follow each other unobserved.
    if (random.bounded(2) == 0) QCOMPARE(e.LineEndStyle(), StyleOf(e.Bytes(), "LF"));
  }
  e.SetBytes("a\rb\r");
  QCOMPARE(e.LineEndStyle(), QStringLiteral("CR"));
}

void WindowComfortTest::LineCountAndMessages() {
  ScriptedToolkit tk;
  auto w = ShownWindow(tk);
  QVERIFY(w);
  EditorControl* e = w->mText();
  struct Case {
    const char* text;
    int lines;
  };
  // A final line end starts no line of its own.
  for (Case c : {Case{"1\n2\n3\n4\n5\n6\n", 6}, Case{"1\n2\n3\n4\n5\n6", 6}, Case{"1\r\n2\r\n", 2},
                 Case{"1\r2\r", 2}, Case{"\n", 1}, Case{"", 1}, Case{"x", 1}}) {
    e->SetBytes(c.text);
    QCOMPARE(e->FileLineCount(), c.lines);
  }
  e->SetBytes("1\n2\n3\n4\n5\n6\n");
  GoTo(e, 0);
  QTest::keyClicks(e, "x");
  e->Settle();
  QCOMPARE(w->StatusText(), QStringLiteral("6"));
  // A message stays for 10 seconds, then the left part empties; the fields stay.
  auto* timer = w->findChild<QTimer*>("StatusMessageTimer");
  QVERIFY(timer != nullptr);
  QVERIFY(timer->isActive());
  QCOMPARE(timer->interval(), 10000);
  QVERIFY(timer->isSingleShot());
  timer->start(1);
  QTRY_COMPARE(w->StatusText(), QString());
  QCOMPARE(Field(*w, "Position"), QStringLiteral("Ln 1, Col 2"));
  // A long message never widens the window.
  QTemporaryDir dir;
  const QString folder = dir.filePath(QString(120, 'f') + "/" + QString(120, 'g'));
  QVERIFY(QDir().mkpath(folder));
  const QString path = WriteFile(folder + "/" + QString(100, 'h') + ".txt", "x\n");
  const int width = w->width();
  tk.answers = {ScriptedToolkit::Answer::No};
  tk.openPaths = {path};
  w->Item("mfOpen")->trigger();
  QCOMPARE(w->StatusText(), "File " + path + " was opened");
  QCoreApplication::processEvents();
  QCOMPARE(w->width(), width);
  QVERIFY(w->minimumSizeHint().width() <= width);
}

void WindowComfortTest::CtrlAndAltWithACharacterTypeNothing() {
  ScriptedToolkit tk;
  auto w = ShownWindow(tk);
  QVERIFY(w);
  EditorControl* e = w->mText();
  e->SetBytes("text");
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  };
  for (Key k : {Key{Qt::Key_Equal, Qt::ControlModifier, "="}, Key{Qt::Key_1, Qt::ControlModifier, "1"},
                Key{Qt::Key_Period, Qt::ControlModifier, "."}, Key{Qt::Key_Q, Qt::ControlModifier, "q"},
                Key{Qt::Key_F, Qt::AltModifier, "f"}, Key{Qt::Key_Z, Qt::AltModifier, "z"},
                Key{Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, "!"}}) {
    QTest::keyClick(e, k.key, k.modifiers);
    // An access key may have opened a menu; it closes again.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    e->Settle();
    QVERIFY2(e->Bytes() == "text", k.text);
  }
  // Alt+F opens the File menu.
  QTest::keyClick(e, Qt::Key_F, Qt::AltModifier);
  QTRY_VERIFY(w->Menu("mFile")->isVisible());
  w->Menu("mFile")->close();
  e->setFocus();
  // Shift alone still types, and the editing commands with Ctrl still work.
  QTest::keyClicks(e, "A");
  QCOMPARE(QString::fromStdString(e->Bytes()), QStringLiteral("Atext"));
  QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(e->Bytes(), std::string("text"));
}

void WindowComfortTest::SizeKeysAreTheSizeCommands() {
  ScriptedToolkit tk;
  auto w = ShownWindow(tk);
  QVERIFY(w);
  EditorControl* e = w->mText();
  e->SetFontSize(10);
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int size;
  };
  for (Key k : {Key{Qt::Key_Plus, Qt::ControlModifier, 11}, Key{Qt::Key_Equal, Qt::ControlModifier, 12},
                Key{Qt::Key_Minus, Qt::ControlModifier, 11},
                Key{Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 12},
                Key{Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 11}}) {
    QTest::keyClick(e, k.key, k.modifiers);
    QCOMPARE(e->FontSize(), k.size);
    QCOMPARE(e->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0L);
  }
  QCOMPARE(e->Bytes(), std::string());
  // The menu still shows the keypad keys first.
  QCOMPARE(w->Item("mvfSzUp")->shortcut(),
           QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)));
}

void WindowComfortTest::AccessKeysAndReplaceShortcut() {
  ScriptedToolkit tk;
  auto w = ShownWindow(tk);
  QVERIFY(w);
  // Every item of the menu bar and of its menus has an access key, unique within its menu, and
  // otherwise the caption it had.
  const auto check = [](const QList<QAction*>& actions) {
    QSet<QChar> keys;
    for (QAction* a : actions) {
      if (a->isSeparator() || !a->isVisible() || a->objectName().startsWith("mvh") || a->text().isEmpty()) continue;
      const QString text = a->text();
      const qsizetype amp = text.indexOf('&');
      QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
      const QChar key = text[amp + 1].toLower();
      QVERIFY2(!keys.contains(key), qPrintable(text));
      keys.insert(key);
    }
  };
  check(w->menuBar()->actions());
  for (const char* menu : {"mFile", "mEdit", "mSearch", "mView", "mvFont", "mHelp"}) {
    check(w->Menu(QString::fromLatin1(menu))->actions());
  }
  QCOMPARE(w->Item("mFile")->text(), QStringLiteral("&File"));
  QCOMPARE(w->Item("mfSaveAs")->text(), QStringLiteral("Save &As ..."));
  // The toolbar and the hints show the captions without the mark.
  QCOMPARE(w->Item("mfNew")->iconText(), QStringLiteral("New"));
  QCOMPARE(w->Item("MenuItem12")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
  QTest::keyClick(w->mText(), Qt::Key_H, Qt::ControlModifier);
  QVERIFY(w->FindBarWidget()->isVisible());
  QVERIFY(w->FindBarWidget()->ReplaceShown());
  QCOMPARE(w->mText()->Bytes(), std::string());
}

void WindowComfortTest::FindBarNeverWidensTheWindow() {
  ScriptedToolkit tk;
  auto w = ShownWindow(tk);
  QVERIFY(w);
  w->mText()->SetBytes("some text to search in\n");
  const int width = w->width();
  QCOMPARE(width, 550);
  FindBar* bar = w->FindBarWidget();
  const auto closeVisible = [&] {
    auto* close = bar->findChild<QToolButton*>("findClose");
    if (close == nullptr || !close->isVisible()) return false;
    const QRect r(close->mapTo(w.get(), QPoint(0, 0)), close->size());
    return r.left() >= 0 && r.right() < w->width();
  };
  bar->ShowReplace();
  QTest::keyClicks(bar->FindEdit(), QString(300, 'w').toLatin1().constData());
  QCoreApplication::processEvents();
  QCOMPARE(w->width(), width);
  QVERIFY(w->minimumSizeHint().width() <= width);
  QVERIFY(closeVisible());
  // An invalid pattern's long message.
  bar->RegexBox()->setChecked(true);
  bar->FindEdit()->setText(QString(200, '(') + "[");
  bar->FindNext(true);
  QCoreApplication::processEvents();
  QVERIFY(!bar->Message().isEmpty());
  QCOMPARE(w->width(), width);
  QVERIFY(w->minimumSizeHint().width() <= width);
  QVERIFY(closeVisible());
  QVERIFY(w->grab().save(OutputFolder() + "/find_bar_550.png"));
}

void WindowComfortTest::GoToLineCentresALineOffScreen() {
  ScriptedToolkit tk;
  auto w = ShownWindow(tk);
  QVERIFY(w);
  EditorControl* e = w->mText();
  std::string text;
  for (int i = 1; i <= 1000; ++i) text += "line " + std::to_string(i) + "\n";
  e->SetBytes(text);
  const long onScreen = e->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
  QVERIFY(onScreen > 4);
  const auto first = [&] { return e->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE); };
  const auto caretLine = [&] {
    return e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                            static_cast<unsigned long>(e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
  };
  // Down, then up: the target comes to the middle both ways.
  for (int target : {500, 100, 998}) {
    tk.lines = {target};
    w->Item("msGoToLine")->trigger();
    QCOMPARE(caretLine(), target - 1L);
    const long middle = first() + onScreen / 2;
    QVERIFY2(std::abs(middle - (target - 1)) <= 1, qPrintable(QString("first %1 of %2").arg(first()).arg(onScreen)));
  }
  // A line already on screen does not scroll the view.
  tk.lines = {500};
  w->Item("msGoToLine")->trigger();
  const long before = first();
  tk.lines = {static_cast<int>(before + 2)};
  w->Item("msGoToLine")->trigger();
  QCOMPARE(first(), before);
  QCOMPARE(caretLine(), before + 1);
}

void WindowComfortTest::HiddenGutterKeepsTheLineBackground() {
  ScriptedToolkit tk;
  auto w = ShownWindow(tk);
  QVERIFY(w);
  EditorControl* e = w->mText();
  e->SetBytes("first\nsecond\nthird\n");
  GoTo(e, 6);
  QTest::keyClicks(e, "x");
  e->Settle();
  QCOMPARE(e->ChangeMark(1), 1);
  const auto backgroundAt = [&](int line) {
    QCoreApplication::processEvents();
    const QImage image = e->viewport()->grab().toImage();
    const int height = static_cast<int>(e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
    return image.pixelColor(image.width() - 5, height * line + height / 2);
  };
  const QColor normal = backgroundAt(2);
  QCOMPARE(backgroundAt(1), normal);
  w->Item("mvGutter")->trigger();
  QVERIFY(!e->GutterVisible());
  QCOMPARE(backgroundAt(1), normal);
  QCOMPARE(backgroundAt(0), normal);
  // Saved marks too.
  e->MarkSaved();
  QCOMPARE(backgroundAt(1), normal);
  w->Item("mvGutter")->trigger();
  QCOMPARE(e->ChangeMark(1), 2);
}

void WindowComfortTest::OpenDialogStartsInTheFileFolder() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir.filePath("a.ini"), "[a]\n");
  ScriptedToolkit tk;
  MainWindow w(tk);
  // Untitled: no folder of its own, so the toolkit's last folder (or the current one).
  w.Item("mfOpen")->trigger();
  QCOMPARE(tk.log.last(), QStringLiteral("open|Open file|"));
  tk.openPaths = {path};
  w.Item("mfOpen")->trigger();
  w.Item("mfOpen")->trigger();
  QCOMPARE(tk.log.last(), "open|Open file|" + QFileInfo(path).absolutePath());
}

void WindowComfortTest::DialogsStartInTheLastFolderUsed() {
  QTemporaryDir a, b;
  const QString file = WriteFile(a.filePath("x.ini"), "[x]\n");
  QtToolkit tk({});
  struct Seen {
    QString folder, title;
    bool confirms = true;
  } seen;
  // Answers the next file dialog: notes where it started, then chooses `path` (or cancels).
  const auto answer = [&seen](const QString& path) {
    QTimer::singleShot(0, [&seen, path] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = {dialog->directory().absolutePath(), dialog->windowTitle(),
              !dialog->testOption(QFileDialog::DontConfirmOverwrite)};
      if (path.isEmpty()) {
        dialog->reject();
      } else {
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
      }
    });
  };
  const QString filter = "INI files|*.ini|All files (*.*)|*.*";
  answer(file);
  QCOMPARE(tk.OpenDialog(nullptr, "Open file", {}, filter), file);
  QCOMPARE(seen.folder, QDir::currentPath());
  answer({});
  QVERIFY(tk.OpenDialog(nullptr, "Open file", {}, filter).isEmpty());
  QCOMPARE(seen.folder, a.path());
  answer({});
  (void)tk.OpenDialog(nullptr, "Open file", b.path(), filter);
  QCOMPARE(seen.folder, b.path());
  // Save As of an untitled text starts in the last folder; of a file, in the file's.
  answer({});
  (void)tk.SaveDialog(nullptr, filter, ".txt", "unknown.txt");
  QCOMPARE(seen.folder, a.path());
  QVERIFY(seen.confirms);
  answer({});
  (void)tk.SaveDialog(nullptr, filter, ".txt", b.filePath("y.txt"));
  QCOMPARE(seen.folder, b.path());
  // The export's dialog has its title and leaves the question about replacing to the window.
  answer({});
  (void)tk.ExportDialog(nullptr, "Export to HTML", filter, ".html", {});
  QCOMPARE(seen.title, QStringLiteral("Export to HTML"));
  QVERIFY(!seen.confirms);
}

void WindowComfortTest::PasteAndReplaceHaveTheirOwnIcons() {
  ScriptedToolkit tk;
  MainWindow w(tk);
  const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  const QStyle* style = w.style();
  QVERIFY(!w.Item("mePaste")->icon().isNull());
  QVERIFY(image(w.Item("mePaste")->icon()) != image(style->standardIcon(QStyle::SP_DialogApplyButton)));
  QVERIFY(!w.Item("MenuItem12")->icon().isNull());
  QVERIFY(image(w.Item("MenuItem12")->icon()) != image(style->standardIcon(QStyle::SP_FileDialogInfoView)));
  QVERIFY(image(w.Item("MenuItem12")->icon()) != image(w.Item("mePaste")->icon()));
  // The theme's icon by its standard name where the theme has one.
  if (QIcon::hasThemeIcon("edit-paste")) QCOMPARE(w.Item("mePaste")->icon().name(), QStringLiteral("edit-paste"));
}

void WindowComfortTest::PrintedPageHasHeaderAndLightColours() {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
  if (pdftotext.isEmpty() || pdftoppm.isEmpty()) QSKIP("poppler-utils is not installed");
  QTemporaryDir dir;
  // A dark desktop: light text on a dark window.
  QPalette dark;
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::ButtonText, QColor(0xE0, 0xE0, 0xE0));
  const QPalette saved = QApplication::palette();
  QApplication::setPalette(dark);
  std::string text = "[section]\n";
  for (int i = 1; i <= 150; ++i) {
    text += "key" + std::to_string(i) + " = value " + std::to_string(i);
    if (i % 10 == 0) {
      text += " and a long value that goes on and on past the right edge of the paper, so that it has to be "
              "wrapped onto a second row of the printout";
    }
    text += "\n";
  }
  const QString path = WriteFile(dir.filePath("settings.ini"), QByteArray::fromStdString(text));
  ScriptedToolkit tk;
  {
    MainWindow w(tk);
    tk.openPaths = {path};
    w.Item("mfOpen")->trigger();
    const QColor screenBack(static_cast<QRgb>(
        w.mText()->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT))));
    tk.printOk = true;
    tk.printTo = dir.filePath("out.pdf");
    w.Item("mfPrint")->trigger();
    QVERIFY(!tk.log.last().startsWith("error"));
    // The screen keeps its own colours.
    QCOMPARE(QColor(static_cast<QRgb>(w.mText()->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK,
                                                                static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT)))),
             screenBack);
  }
  QApplication::setPalette(saved);
  QFile::remove(OutputFolder() + "/printed.pdf");
  QFile::copy(tk.printTo, OutputFolder() + "/printed.pdf");

  QProcess p;
  p.start(pdftotext, {"-layout", tk.printTo, "-"});
  QVERIFY(p.waitForFinished(30000));
  const QString pages = QString::fromUtf8(p.readAllStandardOutput());
  const QStringList sheets = pages.split('\f', Qt::SkipEmptyParts);
  QVERIFY2(sheets.size() >= 2, qPrintable(pages.left(300)));
  const int total = static_cast<int>(sheets.size());
  for (int i = 0; i < total; ++i) {
    QVERIFY2(sheets[i].contains("settings.ini"), qPrintable(sheets[i].left(200)));
    QVERIFY2(sheets[i].contains(QString("Page %1 of %2").arg(i + 1).arg(total)), qPrintable(sheets[i].left(200)));
  }
  // A wrapped line goes on in the next row, indented past the start of the text, and no row
  // between the first and the last of a page stands empty.
  int continued = 0;
  for (const QString& sheet : sheets) {
    QStringList rows = sheet.split('\n');
    rows.removeFirst();  // the header
    while (!rows.isEmpty() && rows.first().trimmed().isEmpty()) rows.removeFirst();
    while (!rows.isEmpty() && rows.last().trimmed().isEmpty()) rows.removeLast();
    int textColumn = -1;
    for (const QString& row : rows) {
      QVERIFY2(!row.trimmed().isEmpty(), qPrintable(sheet.left(400)));
      // A numbered row (an empty line of the text has its number alone).
      static const QRegularExpression numbered("^\\s*\\d+(\\s+(?=\\S)|\\s*$)");
      const QRegularExpressionMatch m = numbered.match(row);
      if (m.hasMatch()) {
        textColumn = static_cast<int>(m.capturedLength());
      } else {
        const int start = static_cast<int>(row.indexOf(QRegularExpression("\\S")));
        QVERIFY2(textColumn >= 0 && start > textColumn, qPrintable(row));
        QVERIFY(row.contains("wrapped onto a second row"));
        ++continued;
      }
    }
  }
  QCOMPARE(continued, 15);

  p.start(pdftoppm, {"-png", "-r", "60", "-f", "1", "-l", "1", tk.printTo, OutputFolder() + "/printed_page"});
  QVERIFY(p.waitForFinished(30000));
  QString png = OutputFolder() + "/printed_page-1.png";
  if (!QFile::exists(png)) png = OutputFolder() + "/printed_page-01.png";
  const QImage page(png);
  QVERIFY2(!page.isNull(), qPrintable(png));
  // White paper with dark text: most pixels are light, and the text's are dark.
  long light = 0, darkPixels = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const int v = qGray(page.pixel(x, y));
      if (v > 200) ++light;
      if (v < 120) ++darkPixels;
    }
  }
  const long all = static_cast<long>(page.width()) * page.height();
  QVERIFY2(light > all * 9 / 10, qPrintable(QString("%1 of %2 light").arg(light).arg(all)));
  QVERIFY(darkPixels > 100);
}

QTEST_MAIN(WindowComfortTest)
#include "window_comfort_test.moc"
