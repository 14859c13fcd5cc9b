// The main window through a scripted toolkit: the menu and toolbar tree, start-up, exit and the
// close question, the file commands and the edit and view commands.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>

#include "app/editor_control.h"
#include "app/main_window.h"
#include "highlight/lang/ini.h"
#include "highlight/lang/pas.h"
#include "highlight/lang/sql.h"
#include "scripted_toolkit.h"
#include "test_files.h"

using namespace ostrel;
using ostrel::test::ReadFile;
using ostrel::test::WriteFile;
using ostrel::test::ScriptedToolkit;
using Answer = Toolkit::Answer;

namespace {

// One expected menu entry. The hint and image defaults let a row for a separator or a plain entry
// stop after the visible flag, so a row such as {"meInsD", "Insert Date", none, true} still states
// that the action has an empty hint and image -1.
struct Row {
  const char* name;
  const char* caption;  // "-" for a separator
  QKeySequence shortcut;
  bool visible;
  const char* hint = "";
  // Compared with property("imageIndex").toInt(), which gives 0 for a property that was not set.
  // An action without a picture must therefore carry -1 explicitly; leaving the property out would
  // read as image 0, the one New uses.
  int image = -1;
};

QKeySequence Ctrl(Qt::Key key) { return QKeySequence(Qt::CTRL | key); }
// The keypad modifier is part of a key sequence, so Ctrl with the keypad's plus does not compare
// equal to Ctrl with the main keyboard's plus. Dropping it here would make the Size up and Size
// down rows fail.
QKeySequence CtrlPad(Qt::Key key) {
  return QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, key));
}

// Checks a menu against its table: same length, same order, then every row. A failed check returns
// from this helper alone, so the calling test is marked as failed but goes on to its next
// statement, and one run can report mismatches in several menus.
void CompareMenu(const MainWindow& w, QMenu* menu, const std::vector<Row>& rows) {
  QVERIFY2(menu != nullptr, "menu missing");
  const QList<QAction*> actions = menu->actions();
  // This has to come before the loop, which indexes `actions` by row number; a menu shorter than
  // its table would otherwise be read past its end.
  QCOMPARE(actions.size(), static_cast<qsizetype>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    QAction* a = actions[static_cast<qsizetype>(i)];
    QCOMPARE(a->objectName(), QString::fromLatin1(r.name));
    // The window's lookup by name must lead to the very action in the menu, since the other tests
    // reach the actions through Item().
    QCOMPARE(w.Item(QString::fromLatin1(r.name)), a);
    // A separator has its name and visibility checked but not its caption, shortcut, hint or
    // image, so the fields after the visible flag have no effect in its row.
    if (QString::fromLatin1(r.caption) == QLatin1String("-")) {
      QVERIFY2(a->isSeparator(), r.name);
    } else {
      // The captions as written; the access-key marks are checked with the keyboard.
      QCOMPARE(QString(a->text()).remove('&'), QString::fromUtf8(r.caption));
      QCOMPARE(a->shortcut(), r.shortcut);
      QCOMPARE(a->property("hint").toString(), QString::fromLatin1(r.hint));
      QCOMPARE(a->property("imageIndex").toInt(), r.image);
    }
    // An action's visibility is its own setting and does not depend on the menu being open, so the
    // tables can be checked on a window that was not shown.
    QCOMPARE(a->isVisible(), r.visible);
  }
}

// The window keeps working with `tk` after construction: tests set its answers and paths later and
// read its log. So `tk` must be declared before the window, to be destroyed after it. Settings
// that start-up reads, such as firstArgument, must be in place before this call.
std::unique_ptr<MainWindow> NewWindow(ScriptedToolkit& tk) {
  auto w = std::make_unique<MainWindow>(tk);
  return w;
}

// Types into the text control as a user would and then calls Settle, so that callers can look at
// the caption, the status bar and the changed flag straight away.
void Type(MainWindow& w, const char* text) {
  QTest::keyClicks(w.mText(), text);
  w.mText()->Settle();
}

// The tail of the caption after the file name; a changed text adds "*" behind it. Save As switches
// to another form, with the program first and the path in brackets, so this constant does not fit
// captions after a Save As.
const QString kStandardCaption = QStringLiteral(" - Ostrel v0.2.6 by Wexdrol");

}  // namespace

// Each test builds its own toolkit and window, queues the replies the dialogs are to give, runs
// commands and then reads the toolkit's log. A log entry is the kind of dialog and its details
// joined by "|", for example "question|Oops!|Save this file?\n\nunknown.txt", so comparing the
// whole log also proves that no further dialog appeared.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The test program is not installed anywhere writable, so the recent-files list lives in the
  // configuration folder, which test mode keeps apart from the user's; it starts empty each time.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  // Recent files are inserted into the File menu, so entries left by an earlier test would change
  // its length and break the twelve-row table in MenuTreeMatchesTables. A list file that does not
  // exist makes remove return false, which does not matter here.
  void init() { QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/hfiles.ini"); }
  void MenuTreeMatchesTables();
  void ContextMenuAndToolbarMatchTables();
  void StartUpState();
  void StartUpWithFileArgument();
  void ExitAsksAndObeys();
  void EscAsks();
  void CloseWithChangedTextAsksToSaveFirst();
  void CancelledSaveAsKeepsTextAndWindow();
  void SaveWritesAndReports();
  void FailedSaveIsAnErrorAndKeepsChanges();
  void OpenAndReOpen();
  void EscapingErrorShowsErrorBox();
  void TextChangeMarksCaptionOnceAndCountsLines();
  void EnablingRulesWhenMenusOpen();
  void FontSizeStaysWithinLimits();
  void InsertTimeAppendsLastLine();
  void HighlighterChoiceFromMenu();
  void PascalModeAndSqlDialectFromMenu();
  void OpenChoosesHighlighterByExtension();
  void DialogFilterJoinsTheLanguageFilters();
};

// Submenus are covered twice: as a row of the menu that holds them, and with a table of their own
// fetched by the same name, as for mvFont and mvEnc.
void MainWindowTest::MenuTreeMatchesTables() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  const QKeySequence none;
  QStringList top;
  // Gives "name=caption" with the access-key mark taken out, so a top-level entry with the wrong
  // name, caption or place shows up in a single comparison.
  for (QAction* a : w->menuBar()->actions()) top << a->objectName() + QLatin1Char('=') + QString(a->text()).remove('&');
  QCOMPARE(top, QStringList({"mFile=File", "mEdit=Edit", "mSearch=Search", "mView=View", "mHelp=?"}));
  // Twelve rows hold only while the recent-files list is empty. Its items go in at index 6, just
  // before MenuItem19, and would push the rest down.
  CompareMenu(*w, w->Menu("mFile"),
              {{"mfNew", "New", Ctrl(Qt::Key_N), true, "New file", 0},
               {"mfOpen", "Open ...", Ctrl(Qt::Key_O), true, "Open file", 1},
               {"mfOpenAs", "Open As ...", none, false, "Open file as ...", -1},
               {"mfReOpen", "ReOpen", Ctrl(Qt::Key_R), true, "ReOpen current file", 15},
               {"mfSave", "Save", Ctrl(Qt::Key_S), true, "Save current file", 2},
               {"mfSaveAs", "Save As ...", none, true, "Save current file as ...", 3},
               {"MenuItem19", "-", none, true},
               {"mfExpHtml", "Export to HTML ...", none, true, "Export current file to HTML", 16},
               {"MenuItem1", "-", none, true},
               {"mfPrint", "Print ...", Ctrl(Qt::Key_P), true, "", 5},
               {"MenuItem11", "-", none, true},
               {"mfExit", "Exit", QKeySequence(Qt::Key_Escape), true, "Close Ostrel", 7}});
  // Hidden entries are still in actions(), so meRun needs its row although a user does not see it
  // at start-up. It becomes visible later, for instance once an HTML file is open.
  CompareMenu(*w, w->Menu("mEdit"),
              {{"meUndo", "Undo", Ctrl(Qt::Key_Z), true, "Undo action", 9},
               {"meRedo", "Redo", Ctrl(Qt::Key_Y), true, "Redo action", 10},
               {"MenuItem2", "-", none, true},
               {"meCut", "Cut", Ctrl(Qt::Key_X), true, "Cut selection to clipboard", 11},
               {"meCopy", "Copy", Ctrl(Qt::Key_C), true, "Copy selection to clipboard", 12},
               {"meCopyHtml", "Copy as HTML", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), true,
                "Copy the selection (or the whole text) with its colours", -1},
               {"mePaste", "Paste", Ctrl(Qt::Key_V), true, "Paste a text from clipboard", 13},
               {"MenuItem4", "-", none, true},
               {"meSelAll", "Select All", Ctrl(Qt::Key_A), true, "Select all", 14},
               {"meRun", "Run", QKeySequence(Qt::Key_F9), false, "", 27},
               {"MenuItem16", "-", none, true},
               {"meInsD", "Insert Date", none, true},
               {"meInsT", "Insert Time", none, true},
               {"meInsDT", "Insert Date and Time", none, true}});
  CompareMenu(*w, w->Menu("mSearch"),
              {{"msFind", "Find ...", Ctrl(Qt::Key_F), true, "", 8},
               {"MenuItem10", "-", none, true},
               {"MenuItem12", "Replace ...", Ctrl(Qt::Key_H), true, "", 22},
               {"msGoToLine", "Go to line ...", Ctrl(Qt::Key_G), true, "", -1}});
  CompareMenu(*w, w->Menu("mView"),
              {{"mvHL", "Syntax HighLight", none, true, "Syntax HighLight", 17},
               {"mvFont", "Font", none, true},
               {"mvToolBar", "Show toolbar", none, true, "Show/hide toolbar"},
               {"mvStatBar", "Show status bar", none, true, "Show/hide status bar"},
               {"mvGutter", "Show gutter", none, true, "Show/hide gutter"},
               {"mvChars", "Special chars", none, true, "Show/hide special chars"},
               {"mvFold", "Folding code", none, false},
               {"MenuItem13", "Language", none, false},
               {"mvEnc", "Encoding", none, true, "The encoding of the file"}});
  CompareMenu(*w, w->Menu("mvEnc"),
              {{"mveReopen", "Reopen with encoding", none, true, "Read the file again in another encoding"},
               {"mveSave", "Save with encoding", none, true, "Save the file in another encoding"}});
  CompareMenu(*w, w->Menu("mvFont"),
              {{"mvfFont", "Change ...", none, true, "Change font", 23},
               {"MenuItem7", "-", none, true},
               {"mvfSzUp", "Size up", CtrlPad(Qt::Key_Plus), true, "Font size up", 24},
               {"mvfSzDn", "Size down", CtrlPad(Qt::Key_Minus), true, "Font size down", 25}});
  CompareMenu(*w, w->Menu("mHelp"), {{"mhAbout", "About ...", QKeySequence(Qt::Key_F1), true, "About Ostrel", 19}});
  // Row has no field for the check mark, so the marks of the View entries are verified separately.
  // The hidden mvFold is expected to be checked as well.
  QCOMPARE(w->Item("mvToolBar")->isChecked(), true);
  QCOMPARE(w->Item("mvStatBar")->isChecked(), true);
  QCOMPARE(w->Item("mvGutter")->isChecked(), true);
  QCOMPARE(w->Item("mvChars")->isChecked(), false);
  QCOMPARE(w->Item("mvFold")->isChecked(), true);

  // Syntax HighLight: the radio items in the table's order, Auto, Assembler and VBScript hidden.
  QStringList hl;
  // Builds "name|caption", with "-" as the caption of a separator and "|hidden" added for an
  // invisible entry: "mvhNone|None", "MenuItem6|-", "mvhAuto|Auto|hidden". Here "&" is not
  // stripped, so an access-key mark added to one of these captions would make the comparison fail.
  for (QAction* a : w->Menu("mvHL")->actions()) {
    hl << a->objectName() + (a->isSeparator() ? QString("|-") : QLatin1Char('|') + a->text()) +
              (a->isVisible() ? "" : "|hidden");
  }
  QCOMPARE(hl, QStringList({"mvhAuto|Auto|hidden",
                            "mvhNone|None",
                            "MenuItem6|-",
                            "mvhPas|Pascal",
                            "mvhCpp|C/C++",
                            "mvhAsm|Assemler|hidden",
                            "mvhBas|BASIC",
                            "mvhVbs|VBScript|hidden",
                            "mvhJava|Java",
                            "mvhJs|JScript",
                            "mvhPerl|Perl/CGI",
                            "mvhPhp|PHP",
                            "mvhHtml|HTML",
                            "mvhCss|CSS",
                            "mvhXml|XML",
                            "mvhSql|SQL",
                            "mvhPy|Python",
                            "mvhSh|Unix Shell",
                            "mvhBat|MS-DOS Batch",
                            "mvhIni|INI/INF",
                            "mvhLfm|LFM/DFM",
                            "mvhTex|TeX",
                            "mvhPo|PO"}));
  QStringList modes, dialects;
  // A star marks a checked entry. The expected lists hold one star each, so they state the default
  // and also that no second entry is checked along with it.
  for (QAction* a : w->Menu("mvhPas")->actions()) modes << a->text() + (a->isChecked() ? "*" : "");
  for (QAction* a : w->Menu("mvhSql")->actions()) dialects << a->text() + (a->isChecked() ? "*" : "");
  QCOMPARE(modes, QStringList({"FPC*", "Object FPC", "TP", "Delphi", "GPC", "MacPas"}));
  QCOMPARE(dialects,
           QStringList({"Standard*", "MySQL", "Sybase", "Oracle", "InterBase 6", "Ingres", "MSSQL 2000", "MSSQL 7"}));
}

// Checks three things in turn: the entries of the context menu, the entries of the toolbar, and
// that the names of buttons and context-menu items lead to the shared actions. The hint of a
// toolbar button is tested with a real tooltip event.
void MainWindowTest::ContextMenuAndToolbarMatchTables() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  // The context menu and the toolbar show the menus' own actions, so their states are the menus'
  // states; only the context menu's ReOpen is an item of its own (it is never disabled).
  QStringList popup;
  // An entry reads "name=caption=image", with "=shortcut" added when the action would show its
  // shortcut in a context menu. No expected entry has that ending, so showing shortcuts here would
  // fail the test.
  for (QAction* a : w->PopupMenu()->actions()) {
    popup << (a->isSeparator() ? QString("-")
                               : a->objectName() + QLatin1Char('=') + QString(a->text()).remove('&') + QLatin1Char('=') +
                                     QString::number(a->property("imageIndex").toInt()) +
                                     (a->isShortcutVisibleInContextMenu() ? "=shortcut" : ""));
  }
  QCOMPARE(popup,
           QStringList({"MenuItem8=ReOpen=15", "-", "meCut=Cut=11", "meCopy=Copy=12", "meCopyHtml=Copy as HTML=-1",
                        "mePaste=Paste=13", "-", "meSelAll=Select All=14", "-", "mfExit=Exit=7"}));
  // Being separate actions is what lets MenuItem8 stay enabled when opening the File menu disables
  // mfReOpen; OpenAndReOpen relies on this.
  QVERIFY(w->Item("MenuItem8") != w->Item("mfReOpen"));

  QStringList bar;
  for (QAction* a : w->ToolBar()->actions()) {
    // The toolbar's hint is stored on the button, not on the action, because the same action has a
    // different hint in the menu. The property is read for real buttons only; separators are
    // reduced to "|".
    QWidget* button = w->ToolBar()->widgetForAction(a);
    bar << (a->isSeparator()
                ? QString("|")
                : a->objectName() + QLatin1Char('=') + a->iconText() + QLatin1Char('=') +
                      button->property("toolbarHint").toString() + QLatin1Char('=') +
                      QString::number(a->property("imageIndex").toInt()) + (a->isVisible() ? "" : "=hidden"));
  }
  // tbHL is the one entry with a toolbar name of its own: it is a separate action from the View
  // menu's mvHL, so both need the same image number. That is also why it is absent from the alias
  // table below.
  QCOMPARE(bar, QStringList({"mfNew=New=Create a new file=0", "mfOpen=Open ...=Open a file=1",
                             "mfSave=Save=Save current file=2", "mfReOpen=ReOpen=ReOpen current file=15", "|",
                             "meUndo=Undo=Undo action=9", "meRedo=Redo=Redo action=10", "|",
                             "meCut=Cut=Cut selection to clipboard=11", "meCopy=Copy=Copy selection to clipboard=12",
                             "mePaste=Paste=Paste a text from clipboard=13", "meSelAll=Select All=Select all=14", "|",
                             "meRun=Run=Run=27=hidden", "|", "tbHL=Syntax HighLight=Syntax HighLight=17",
                             "mvfFont=Change ...=Change font=23", "mvfSzUp=Size up=Font size up=24",
                             "mvfSzDn=Size down=Font size down=25"}));
  // A button's or context-menu item's own name finds the action it shows.
  const char* aliases[][2] = {
      {"tbNew", "mfNew"},           {"tbOpen", "mfOpen"},     {"tbSave", "mfSave"},     {"tbReOpen", "mfReOpen"},
      {"tbUndo", "meUndo"},         {"tbRedo", "meRedo"},     {"tbCut", "meCut"},       {"tbCopy", "meCopy"},
      {"tbPaste", "mePaste"},       {"tbSelAll", "meSelAll"}, {"tbRun", "meRun"},       {"tbFont", "mvfFont"},
      {"tbSzUp", "mvfSzUp"},        {"tbSzDn", "mvfSzDn"},    {"ppCut", "meCut"},       {"ppCopy", "meCopy"},
      {"ppCopyHtml", "meCopyHtml"}, {"ppPaste", "mePaste"},   {"ppSelAll", "meSelAll"}, {"ppExit", "mfExit"}};
  // The two names must give the same pointer, so enabling, hiding or triggering through either one
  // has the same effect.
  for (const auto& [alias, item] : aliases) QCOMPARE(w->Item(alias), w->Item(item));
  // New shows its toolbar hint on the button and its menu hint in the menu.
  QWidget* newButton = w->ToolBar()->widgetForAction(w->Item("mfNew"));
  // Sending the tooltip event directly avoids waiting for the hover delay. The event needs the
  // position twice, relative to the button and on the screen.
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), newButton->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(newButton, &help);
  // Text of the tooltip now on screen. Together with the next check it shows that the button's
  // hint took over without changing the action's own tooltip.
  QCOMPARE(QToolTip::text(), QStringLiteral("Create a new file"));
  QCOMPARE(w->Item("mfNew")->toolTip(), QStringLiteral("New file"));
  QCOMPARE(w->ToolBar()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  // The toolbar's Open shows the dialog, as the menu's does.
  w->Item("tbOpen")->trigger();
  // An untitled text has no folder of its own: the dialog starts in the last folder used.
  QCOMPARE(tk.log, QStringList({"open|Open file|"}));
}

// Looks at a window started without a file, then at a second one whose file argument names a file
// that does not exist.
void MainWindowTest::StartUpState() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  w->show();
  // Visibility, size and position are checked further down, so the window has to be on the screen
  // first.
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QCOMPARE(w->windowTitle(), QStringLiteral("unknown.txt") + kStandardCaption);
  QCOMPARE(w->ApplicationTitle(), QStringLiteral("unknown.txt"));
  QCOMPARE(w->FileName(), QStringLiteral("unknown.txt"));
  QCOMPARE(w->ProgramDir(), QStringLiteral("/opt/ostrel/bin/"));
  QVERIFY(!w->TextChanged());
  QCOMPARE(w->StatusText(), QString());
  QVERIFY(!w->Item("meRun")->isVisible());
  QVERIFY(!w->Item("tbRun")->isVisible());
  QVERIFY(w->Item("mvhNone")->isChecked());
  QVERIFY(!w->Item("tbHL")->isChecked());
  QVERIFY(w->ToolBar()->isVisible());
  QVERIFY(w->statusBar()->isVisible());
  QVERIFY(w->mText()->GutterVisible());
  QVERIFY(w->mText()->marginWidth(EditorControl::kNumberMargin) > 0);
  QVERIFY(w->mText()->Highlighter() == nullptr);
  QCOMPARE(w->size(), QSize(550, 400));
  // Centred in an area of 1000 by 800: x = (1000 - 550) / 2 = 225 and y = (800 - 400) / 2 = 200.
  QCOMPARE(w->pos(), QPoint((1000 - 550) / 2, (800 - 400) / 2));
  for (const char* b : {"tbNew", "tbOpen", "tbSave", "tbReOpen", "tbSzUp", "tbSzDn"}) QVERIFY(w->Item(b)->isEnabled());
  QVERIFY(tk.log.isEmpty());
  // A missing file on the command line is the name of a new text, without a message (its saving
  // is in start_up_test).
  ScriptedToolkit tk2;
  // Has to be set before NewWindow, since the argument is handled while the window is being
  // constructed.
  tk2.firstArgument = "/nonexistent/file.js";
  auto w2 = NewWindow(tk2);
  QCOMPARE(w2->FileName(), QStringLiteral("/nonexistent/file.js"));
  QCOMPARE(w2->windowTitle(), QStringLiteral("/nonexistent/file.js") + kStandardCaption);
  // The File menu's Open answers a missing file with a "was not found" message; the command line
  // must stay silent, so the whole log is expected to be empty.
  QVERIFY(tk2.log.isEmpty());
}

// The extension is in capitals on purpose: choosing the highlighter must ignore letter case. The
// argument goes through the same visible steps as Open, including the status text and the
// highlighter's menu mark.
void MainWindowTest::StartUpWithFileArgument() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "setup.INI", "[Section]\nKey=1\n");
  ScriptedToolkit tk;
  tk.firstArgument = path;
  auto w = NewWindow(tk);
  QCOMPARE(w->FileName(), path);
  QCOMPARE(w->windowTitle(), path + kStandardCaption);
  // The window caption carries the full path, the application title just the file name.
  QCOMPARE(w->ApplicationTitle(), QStringLiteral("setup.INI"));
  QCOMPARE(w->StatusText(), QStringLiteral("File ") + path + QStringLiteral(" was opened"));
  QVERIFY(w->Item("mvhIni")->isChecked());
  QVERIFY(dynamic_cast<IniHighlighter*>(w->mText()->Highlighter()) != nullptr);
  QVERIFY(w->Item("tbHL")->isChecked());
  // The highlighting entry changes its picture with its state: 18 while a highlighter is attached,
  // 17 while there is none.
  QCOMPARE(w->Item("mvHL")->property("imageIndex").toInt(), 18);
  QCOMPARE(w->mText()->Bytes(), std::string("[Section]\nKey=1\n"));
  QVERIFY(!w->TextChanged());
}

// The text is unchanged, so the exit question is the first and sole dialog. ppExit is another name
// for the mfExit action, which makes the second attempt a repeat of the same command with the
// other answer.
void MainWindowTest::ExitAsksAndObeys() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  tk.answers = {Answer::No};
  w->Item("mfExit")->trigger();
  QVERIFY(w->isVisible());
  QCOMPARE(tk.log, QStringList({"question|Oops!|Do you really want to exit?"}));
  tk.answers = {Answer::Yes};
  w->Item("ppExit")->trigger();
  QVERIFY(!w->isVisible());
  // One question for each attempt; a third entry would mean that closing the window asked again
  // after the Yes.
  QCOMPARE(tk.log.size(), 2);
}

void MainWindowTest::EscAsks() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  // Escape is the shortcut of mfExit, and shortcuts are delivered to the active window. Without
  // the activation and the focus the key could go by without reaching the command.
  w->activateWindow();
  w->mText()->setFocus();
  tk.answers = {Answer::No};
  // The key is sent to the text control, so the test also fails if the control keeps Escape for
  // itself.
  QTest::keyClick(w->mText(), Qt::Key_Escape);
  QCOMPARE(tk.log, QStringList({"question|Oops!|Do you really want to exit?"}));
  QVERIFY(w->isVisible());
}

void MainWindowTest::CloseWithChangedTextAsksToSaveFirst() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  w->show();
  Type(*w, "hello");
  QVERIFY(w->TextChanged());
  // The replies are used in the order of the questions: the first No declines saving, the second
  // declines leaving.
  tk.answers = {Answer::No, Answer::No};
  QVERIFY(!w->close());
  QCOMPARE(tk.log, QStringList({"question|Oops!|Save this file?\n\nunknown.txt", "question|Oops!|Do you really want to exit?"}));
  QVERIFY(w->isVisible());
  // The No gave the text up only for that exit: staying, it is unsaved still and the next close
  // asks again.
  QVERIFY(w->TextChanged());
  // Emptied so that the next comparison shows the dialogs of the second close alone.
  tk.log.clear();
  tk.answers = {Answer::Cancel};
  QVERIFY(!w->close());
  // Cancel at the save question ends the attempt at once; the exit question must not follow.
  QCOMPARE(tk.log, QStringList({"question|Oops!|Save this file?\n\nunknown.txt"}));
}

void MainWindowTest::CancelledSaveAsKeepsTextAndWindow() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  w->show();
  Type(*w, "precious");
  // Kept so that the caption, star included, can be compared after the failed attempt.
  const QString caption = w->windowTitle();
  QVERIFY(caption.endsWith('*'));
  // Close: Yes to "Save this file?", then Cancel in Save As: nothing is saved or reported, the
  // window stays and the exit question is not asked.
  tk.answers = {Answer::Yes};
  QVERIFY(!w->close());
  // No save path is queued, so the dialog acts as cancelled. The text was untitled, which gives
  // the extension of unknown.txt as the default and an empty starting folder.
  QCOMPARE(tk.log, QStringList({"question|Oops!|Save this file?\n\nunknown.txt", "save|.txt|"}));
  QVERIFY(w->isVisible());
  QVERIFY(w->TextChanged());
  QCOMPARE(w->windowTitle(), caption);
  // Still the line count that typing put there: a cancelled save must not write a message over it.
  QCOMPARE(w->StatusText(), QStringLiteral("1"));
  // New stops there too.
  tk.answers = {Answer::Yes};
  w->Item("mfNew")->trigger();
  // New was answered with Yes and then ran into the same cancelled dialog, so it must stop before
  // clearing the text.
  QCOMPARE(w->mText()->Bytes(), std::string("precious"));
}

// Follows one HTML file through Save, a second Save with nothing to do, and Save As under another
// name.
void MainWindowTest::SaveWritesAndReports() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "page.HTML", "<p>\n");
  ScriptedToolkit tk;
  tk.firstArgument = path;
  auto w = NewWindow(tk);
  w->show();
  QVERIFY(w->Item("meRun")->isVisible());
  // Positions count from zero: "<p>\n" has an empty second line, and the caret goes to its start.
  // Typing x there gives "<p>\nx", the bytes expected in the file.
  w->mText()->setCursorPosition(1, 0);
  Type(*w, "x");
  QVERIFY(w->windowTitle().endsWith('*'));
  w->Item("mfSave")->trigger();
  QCOMPARE(ReadFile(path), QByteArray("<p>\nx"));
  QVERIFY(!w->TextChanged());
  QVERIFY(!w->windowTitle().endsWith('*'));
  QCOMPARE(w->StatusText(), QStringLiteral("File ") + path + QStringLiteral(" was saved"));
  QVERIFY(!w->Item("mfSave")->isEnabled());
  // The button is checked as well as the action, since it is the button the user sees greyed out.
  QVERIFY(!w->ToolBar()->widgetForAction(w->Item("mfSave"))->isEnabled());
  QCOMPARE(w->mText()->ChangeMark(1), 2);
  // Save when nothing changed does nothing, the status bar included.
  w->mText()->setCursorPosition(0, 0);
  // Lets events still pending from the caret move take effect first, so that the status text
  // checked below is what remains after them.
  QCoreApplication::processEvents();
  // Calls the handler itself: the action is disabled now, and triggering a disabled action does
  // nothing, so the handler's own test for unchanged text would not be reached.
  w->RunCommand([&] { w->mfSaveClick(w->Item("mfSave")); });
  QCOMPARE(w->StatusText(), QStringLiteral("File ") + path + QStringLiteral(" was saved"));
  // Save As: new caption format, title the whole path, default extension lower-cased.
  Type(*w, "y");
  const QString other = dir.filePath("copy.htm");
  tk.savePaths = {other};
  w->Item("mfSaveAs")->trigger();
  QVERIFY(tk.log.contains("save|.html|"));
  // The caret was moved to the very start before typing, so the y comes in front of the existing
  // text.
  QCOMPARE(ReadFile(other), QByteArray("y<p>\nx"));
  QCOMPARE(w->windowTitle(), QStringLiteral("Ostrel v0.2.6 by Wexdrol - [") + other + "]");
  QCOMPARE(w->ApplicationTitle(), other);
  QVERIFY(w->Item("meRun")->isVisible());
}

// An untitled text makes Save ask for a name, and the chosen folder does not exist, so the write
// itself fails. The log then holds the save dialog first and the error box second.
void MainWindowTest::FailedSaveIsAnErrorAndKeepsChanges() {
  QTemporaryDir dir;
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  Type(*w, "text");
  tk.savePaths = {dir.filePath("no/such/folder/file.txt")};
  w->Item("mfSave")->trigger();
  QCOMPARE(tk.log.size(), 2);
  QVERIFY(tk.log[1].startsWith("error||"));
  QVERIFY(w->TextChanged());
  QVERIFY(w->windowTitle().endsWith('*'));
  // The new name must not be taken over before the file is written; otherwise the window would
  // show a path at which nothing was saved.
  QCOMPARE(w->FileName(), QStringLiteral("unknown.txt"));
}

// One window goes through the whole sequence, so each step starts from the file the step before
// left open.
void MainWindowTest::OpenAndReOpen() {
  QTemporaryDir dir;
  const QString a = WriteFile(dir, "a.txt", "alpha\n");
  const QString b = WriteFile(dir, "Main.JAVA", "class Main {}\n");
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  tk.openPaths = {a};
  w->Item("mfOpen")->trigger();
  QCOMPARE(w->FileName(), a);
  QCOMPARE(w->StatusText(), "File " + a + " was opened");
  QVERIFY(w->Item("mvhNone")->isChecked());
  QVERIFY(tk.lastFilter.startsWith("All supported types|*.txt;"));
  QVERIFY(tk.lastFilter.endsWith("|All files (*.*)|*.*"));
  // Cancel changes nothing.
  w->Item("mfOpen")->trigger();
  // The one queued path was used up by the first Open, so this second dialog returns nothing and
  // the first file must stay.
  QCOMPARE(w->FileName(), a);
  tk.openPaths = {b};
  w->Item("mfOpen")->trigger();
  QVERIFY(w->Item("mvhJava")->isChecked());
  QVERIFY(!w->Item("meRun")->isVisible());
  w->Item("mfReOpen")->trigger();
  QCOMPARE(w->StatusText(), "File " + b + " was reopened");
  // Open left Run hidden for this Java file, and ReOpen of the same file shows it. The two
  // commands differ here, so code shared between them must keep both results.
  QVERIFY(w->Item("meRun")->isVisible());
  // ReOpen of a file that went away.
  QFile::remove(b);
  w->Item("mfReOpen")->trigger();
  QCOMPARE(w->StatusText(), "File " + b + " was not found");
  QCOMPARE(tk.log.last(), "message||File " + b + " was not found");
  // Dropped files: only the first counts.
  w->FormDropFiles({a, b});
  QCOMPARE(w->FileName(), a);
  // New after a file: ReOpen disabled when the File menu opens.
  w->Item("mfNew")->trigger();
  QCOMPARE(w->StatusText(), QStringLiteral("New file was created"));
  // The enabled states are worked out when the File menu opens, so the handler is called before
  // they are checked.
  w->mFileClick();
  QVERIFY(!w->Item("mfReOpen")->isEnabled());
  QVERIFY(!w->ToolBar()->widgetForAction(w->Item("mfReOpen"))->isEnabled());
  QVERIFY(w->Item("MenuItem8")->isEnabled());
}

void MainWindowTest::EscapingErrorShowsErrorBox() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  w->show();
  // RunCommand is the boundary for errors: an exception leaving a command turns into an error box
  // carrying its text and does not end the program.
  w->RunCommand([] { throw std::runtime_error("Position out of range"); });
  QCOMPARE(tk.log, QStringList({"error||Position out of range"}));
  QVERIFY(w->isVisible());
  // A folder given as a file to ReOpen fails inside the command; the window stays.
  QTemporaryDir dir;
  tk.openPaths = {dir.path()};
  w->Item("mfOpen")->trigger();
  QVERIFY(w->isVisible());
}

// The star is added at the first change and must not pile up: after a, Return and b the caption
// still ends in one "*". By then the text is "a\nb", so the status bar shows 2.
void MainWindowTest::TextChangeMarksCaptionOnceAndCountsLines() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  w->show();
  Type(*w, "a");
  QCOMPARE(w->windowTitle(), QStringLiteral("unknown.txt") + kStandardCaption + "*");
  QTest::keyClick(w->mText(), Qt::Key_Return);
  Type(*w, "b");
  QCOMPARE(w->windowTitle(), QStringLiteral("unknown.txt") + kStandardCaption + "*");
  QCOMPARE(w->StatusText(), QStringLiteral("2"));
}

// The clipboard state and the text are changed between the calls, so each call must work the
// states out afresh. The Edit menu and the context menu use the same handler with a different
// sender, and ppPaste follows mePaste because both names mean one action.
void MainWindowTest::EnablingRulesWhenMenusOpen() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  tk.clipboardHasText = false;
  w->mEditClick(w->PopupMenu());
  QVERIFY(!w->Item("mePaste")->isEnabled());
  QVERIFY(!w->Item("ppPaste")->isEnabled());
  // The text is still empty, so there is nothing to select; after one typed letter the entry must
  // be enabled.
  QVERIFY(!w->Item("meSelAll")->isEnabled());
  tk.clipboardHasText = true;
  Type(*w, "x");
  w->mEditClick(w->Item("mEdit"));
  QVERIFY(w->Item("mePaste")->isEnabled());
  QVERIFY(w->Item("meSelAll")->isEnabled());
  w->mFileClick();
  QVERIFY(w->Item("mfSave")->isEnabled());
  QVERIFY(w->Item("mfPrint")->isEnabled());
  QVERIFY(w->Item("mfExpHtml")->isEnabled());
}

// Sizes run from 3 to 100. One handler serves both directions and tells them apart by the action
// passed in: Down takes 4 to 3 and then stays at 3, Up takes 99 to 100 and then stays at 100.
void MainWindowTest::FontSizeStaysWithinLimits() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  w->mText()->SetFontSize(4);
  // Called directly and not through the action, so that the limit inside the handler is tested
  // whatever the action's enabled state is.
  w->mvfSzUpClick(w->Item("mvfSzDn"));
  QCOMPARE(w->mText()->FontSize(), 3);
  w->mvfSzUpClick(w->Item("mvfSzDn"));
  QCOMPARE(w->mText()->FontSize(), 3);
  // Opening the Font menu brings the enabled states up to date; at size 3 Size down must be off,
  // on the toolbar too.
  w->mvFontClick();
  QVERIFY(!w->Item("mvfSzDn")->isEnabled());
  QVERIFY(!w->ToolBar()->widgetForAction(w->Item("mvfSzDn"))->isEnabled());
  w->mText()->SetFontSize(99);
  w->mvfSzUpClick(w->Item("mvfSzUp"));
  QCOMPARE(w->mText()->FontSize(), 100);
  w->mvfSzUpClick(w->Item("mvfSzUp"));
  QCOMPARE(w->mText()->FontSize(), 100);
  // The font dialog: Cancel changes nothing, OK takes the font.
  const QFont before = w->mText()->EditorFont();
  // No font has been queued yet, so the dialog counts as cancelled.
  w->Item("mvfFont")->trigger();
  QCOMPARE(w->mText()->EditorFont(), before);
  QFont chosen("Monospace");
  chosen.setPointSize(17);
  tk.font = chosen;
  w->Item("tbFont")->trigger();
  QCOMPARE(w->mText()->FontSize(), 17);
}

// The caret is put at the start to show that it has no say: the time becomes a third line after
// "first" and "second". Its text depends on the clock, so the test asks only that the line is not
// empty.
void MainWindowTest::InsertTimeAppendsLastLine() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  w->mText()->SetBytes("first\nsecond");
  w->mText()->setCursorPosition(0, 0);
  w->Item("meInsT")->trigger();
  QCOMPARE(w->mText()->LineCount(), 3);
  QCOMPARE(QString::fromStdString(std::string(w->mText()->Line(0))), QStringLiteral("first"));
  QVERIFY(!w->mText()->Line(2).empty());
}

// Goes from no highlighter to INI and back, checking each time that the menu mark, the attached
// highlighter and the toolbar picture change together.
void MainWindowTest::HighlighterChoiceFromMenu() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  w->Item("mvhIni")->trigger();
  QVERIFY(w->Item("mvhIni")->isChecked());
  QVERIFY(!w->Item("mvhNone")->isChecked());
  QVERIFY(w->mText()->Highlighter() != nullptr);
  QCOMPARE(w->Item("tbHL")->property("imageIndex").toInt(), 18);
  w->Item("mvhNone")->trigger();
  QVERIFY(w->mText()->Highlighter() == nullptr);
  QVERIFY(!w->Item("tbHL")->isChecked());
  QCOMPARE(w->Item("tbHL")->property("imageIndex").toInt(), 17);
}

void MainWindowTest::PascalModeAndSqlDialectFromMenu() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  auto* pas = dynamic_cast<PasHighlighter*>(w->OwnedHighlighter("pas"));
  auto* sql = dynamic_cast<SqlHighlighter*>(w->OwnedHighlighter("sql"));
  // A wrong key or another type behind it gives a null pointer from the cast, so this must come
  // before either highlighter is used.
  QVERIFY(pas != nullptr && sql != nullptr);
  // A mode attaches the Pascal highlighter and turns nested comments back on.
  pas->SetNestedComments(false);
  w->Item("mvhpTp")->trigger();
  QVERIFY(w->mText()->Highlighter() == pas);
  QCOMPARE(pas->CompilerMode(), pcmTP);
  QVERIFY(pas->NestedComments());
  QVERIFY(w->Item("mvhPas")->isChecked());
  QVERIFY(w->Item("mvhpTp")->isChecked() && !w->Item("mvhpFpc")->isChecked());
  QVERIFY(w->Item("tbHL")->isChecked());
  // A dialect does the same for SQL; the Pascal mode stays as chosen.
  w->Item("mvhsOracle")->trigger();
  QVERIFY(w->mText()->Highlighter() == sql);
  QCOMPARE(sql->SQLDialect(), sqlOracle);
  QVERIFY(w->Item("mvhSql")->isChecked() && !w->Item("mvhPas")->isChecked());
  QVERIFY(w->Item("mvhsOracle")->isChecked() && !w->Item("mvhsStan")->isChecked());
  QVERIFY(w->Item("mvhpTp")->isChecked());
  // Opening the Pascal submenu already attaches the Pascal highlighter, in the mode it has.
  emit w->Menu("mvhPas")->aboutToShow();
  QVERIFY(w->mText()->Highlighter() == pas);
  QVERIFY(w->Item("mvhPas")->isChecked());
  // Opening the submenu attaches the highlighter but must not set the mode back to FPC, the
  // default.
  QCOMPARE(pas->CompilerMode(), pcmTP);
}

// The same window opens one file after another, so each case must also undo what the one before it
// set, such as Run shown for x.htm and hidden again for a.b.ini.
void MainWindowTest::OpenChoosesHighlighterByExtension() {
  QTemporaryDir dir;
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  // A file name to open, the highlighting entry that must then be checked, and whether Run must be
  // visible.
  struct Case {
    const char* file;
    const char* item;
    bool run;
  };
  // Every row of the table is tried and the last match wins; only html and htm offer Run.
  for (Case c : {Case{"x.bat", "mvhBat", false}, Case{"x.CMD", "mvhBat", false}, Case{"x.sh", "mvhSh", false},
                 Case{"x.inc", "mvhPhp", false}, Case{"x.pas", "mvhPas", false}, Case{"Main.JAVA", "mvhJava", false},
                 Case{".profile", "mvhNone", false}, Case{"x.txt", "mvhNone", false}, Case{"x.htm", "mvhHtml", true},
                 Case{"a.b.ini", "mvhIni", false}, Case{"noext", "mvhNone", false}}) {
    // Some extensions belong to two languages: .bat and .cmd are in the shell and the batch
    // filters, .inc in the Pascal and the PHP ones. The expected entries are the later ones, batch
    // and PHP, so reordering the table would change these results.
    const QString path = WriteFile(dir, c.file, "text\n");
    tk.openPaths = {path};
    w->Item("mfOpen")->trigger();
    QCOMPARE(w->FileName(), path);
    for (QAction* a : w->Menu("mvHL")->actions()) {
      // Goes through the whole menu to show that no other entry is still checked; the check after
      // the loop then makes sure that the expected one is.
      if (a->isCheckable() && a->isChecked()) QCOMPARE(a->objectName(), QString::fromLatin1(c.item));
    }
    QVERIFY2(w->Item(c.item)->isChecked(), c.file);
    QCOMPARE(w->Item("meRun")->isVisible(), c.run);
    QCOMPARE(w->Item("tbRun")->isVisible(), c.run);
  }
  // Opening a missing file keeps the text and says so in a plain message.
  w->mText()->SetBytes("kept");
  tk.openPaths = {dir.filePath("gone.ini")};
  w->Item("mfOpen")->trigger();
  QCOMPARE(tk.log.last(), "message||File " + dir.filePath("gone.ini") + " was not found");
  // The test for the file's existence must come before the old text is thrown away, otherwise a
  // wrong name would cost the user the text.
  QCOMPARE(w->mText()->Bytes(), std::string("kept"));
}

void MainWindowTest::DialogFilterJoinsTheLanguageFilters() {
  ScriptedToolkit tk;
  auto w = NewWindow(tk);
  // Each highlighter carries the window's filter, and the dialogs' filter joins them in this order.
  const char* filters[][2] = {{"pas", "Pascal files (*.pas,*.pp,*.dpr,*.dpk,*.inc)|*.pas;*.pp;*.dpr;*.dpk;*.inc"},
                              {"cpp", "C++ files (*.c,*.cc,*.cpp,*.h,*.hpp,*.hh)|*.c;*.cc;*.cpp;*.h;*.hpp;*.hh"},
                              {"vb", "Basic files (*.bas,*.bb)|*.bas;*.bb"},
                              {"java", "Java files (*.java)|*.java"},
                              {"perl", "Perl files (*.pl,*.pm,*.cgi)|*.pl;*.pm;*.cgi"},
                              {"html", "HTML documents (*.htm,*.html)|*.htm;*.html"},
                              {"xml", "XML documents (*.xml,*.xsd,*.xsl,*.xslt,*.dtd)|*.xml;*.xsd;*.xsl;*.xslt;*.dtd"},
                              {"lfm", "Form files (*.lfm,*.dfm)|*.lfm;*.dfm"},
                              {"sh", "UNIX Shell scripts and WinCmd (*.sh,*.cmd,*.bat)|*.sh;*.cmd;*.bat"},
                              {"bat", "MS-DOS Batch files (*.bat;*.cmd)|*.bat;*.cmd"},
                              {"ini", "INI and INF files (*.ini, *.inf)|*.ini;*.inf"},
                              {"python", "Python files (*.py)|*.py"},
                              {"po", "Файлы PO (*.po)|*.po"},
                              {"css", "Cascading Stylesheets (*.css)|*.css"},
                              {"php", "PHP files (*.php,*.php3,*.phtml,*.inc)|*.php;*.php3;*.phtml;*.inc"},
                              {"sql", "SQL files (*.sql)|*.sql"},
                              {"tex", "TeX files (*.tex)|*.tex"}};
  // The fixed entries that come ahead of the languages. Each string is a caption and its patterns
  // separated by "|", and the same sign joins the strings, so a missing or extra one would shift
  // the captions against the patterns.
  QStringList parts = {
      "All supported types|*.txt;*.log;*.ini;*.inf;*.rc;*.bak;*.pas;*.pp;*.dpr;*.dpk;"
      "*.inc;*.c;*.cc;*.cpp;*.h;*.hpp;*.hh;*.bas;*.sh;*.cmd;*.bat;*.lfm;*.dfm;"
      "*.java;*.pl;*.pm;*.cgi;*.htm;*.html;*.xsd;*.xsl;*.xslt;*.dtd;*.tex;"
      "*.py;*.css;*.php;*.php3;*.phtml;*.sql;*.bb;*.js;*.vbs;*.asm;*.po",
      "Text files (*.txt,*.log,*.rc,*.bak)|*.txt;*.log;*.rc;*.bak", "Script files (*.js,*.vbs)|*.js;*.vbs",
      "Assembler files (*.asm)|*.asm"};
  for (const auto& [language, filter] : filters) {
    // Checks the highlighter's own filter before adding it to the expected total, so a mismatch is
    // reported for its language and not just somewhere in the long string. Reading it as UTF-8
    // matters for the PO caption, which has Cyrillic letters.
    QCOMPARE(QString::fromStdString(w->OwnedHighlighter(language)->DefaultFilter()), QString::fromUtf8(filter));
    parts << QString::fromUtf8(filter);
  }
  parts << "All files (*.*)|*.*";
  QCOMPARE(w->SumFilter(), parts.join('|'));
  // The JavaScript highlighter keeps its own, which no dialog shows.
  QCOMPARE(w->OwnedHighlighter("js")->DefaultFilter(), std::string("Javascript Files (*.js)|*.js"));
}

// Supplies main() with the QApplication that windows and widgets need. The include after it brings
// in the generated code for the Q_OBJECT class, which is declared in this source file and not in a
// header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
