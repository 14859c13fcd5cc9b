// Start-up beyond the first run's defaults: the files named on the command line and the window's
// size and place kept from the last run.
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/editor_control.h"
#include "app/main_window.h"
#include "app/window_place.h"
#include "highlight/lang/python.h"
#include "recent/history_files.h"
#include "scripted_toolkit.h"
#include "test_files.h"

using namespace ostrel;
using ostrel::test::ReadFile;
using ostrel::test::WriteFile;
using ostrel::test::ScriptedToolkit;

namespace {

// Starts MainWindow on a ScriptedToolkit, which hands it the command line and the answers to its
// questions, and checks the file, title, status text and geometry it ends up with. The toolkit is
// filled in before the window is built, because the starting file is already in place once the
// constructor returns. What one window leaves for the next travels through hfiles.ini alone:
// closing writes it and the next constructor reads it. The tests share that path, so init deletes
// the file before each of them.
const QString kStandardCaption = QStringLiteral(" - Ostrel v0.2.6 by Wexdrol");

}  // namespace

class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  // Test mode turns QStandardPaths to folders apart from the user's own, so the removals and
  // writes of hfiles.ini below never touch real settings. It has to be on before any path is asked
  // for.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  // Qt Test runs this before every test function. A missing file only makes remove return false,
  // which is fine here.
  void init() { QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/hfiles.ini"); }
  void MissingFileStartsEmptyTextThatSaveWrites();
  void SeveralFilesOpenTheFirstAndNameTheRest();
  void PlaceOnScreensKeepsVisibleWindowsAndBringsBackLostOnes();
  void SecondStartRestoresSizePlaceAndMaximised();
  void WindowPlaceKeepsTheRestOfTheIniFile();
};

namespace {

QString IniPath() { return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/hfiles.ini"; }

// Replaces whatever answers were queued, then closes. A failing QVERIFY returns from this helper
// only; the calling test runs on, though it is already marked as failed.
void CloseWithYes(MainWindow& w, ScriptedToolkit& tk) {
  tk.answers = {Toolkit::Answer::Yes};
  QVERIFY(w.close());
}

}  // namespace

void StartUpTest::MissingFileStartsEmptyTextThatSaveWrites() {
  QTemporaryDir dir;
  const QString path = dir.filePath("new script.py");
  ScriptedToolkit tk;
  tk.firstArgument = path;
  MainWindow w(tk);
  QCOMPARE(w.FileName(), path);
  QCOMPARE(w.windowTitle(), path + kStandardCaption);
  QCOMPARE(w.ApplicationTitle(), QStringLiteral("new script.py"));
  QVERIFY(w.mText()->IsEmpty());
  QVERIFY(!w.TextChanged());
  // The highlighter follows the name's extension, as for a file that exists.
  QVERIFY(w.Item("mvhPy")->isChecked());
  QVERIFY(dynamic_cast<PythonHighlighter*>(w.mText()->Highlighter()) != nullptr);
  // Naming a missing file must not create it: the path stays free until the save further down.
  QVERIFY(!QFile::exists(path));

  QTest::keyClicks(w.mText(), "print(1)");
  w.mText()->Settle();
  QVERIFY(w.TextChanged());
  QVERIFY(w.mfSaveClick(w.Item("mfSave")));
  QCOMPARE(ReadFile(path), QByteArray("print(1)"));
  QCOMPARE(w.windowTitle(), path + kStandardCaption);
  // Saved without a dialog: the name came from the command line.
  QVERIFY2(tk.log.isEmpty(), qPrintable(tk.log.join(QLatin1Char('\n'))));

  // A folder is not a file to open or to create: the window starts as without arguments.
  ScriptedToolkit tk2;
  tk2.firstArgument = dir.path();
  MainWindow w2(tk2);
  QCOMPARE(w2.FileName(), QStringLiteral("unknown.txt"));
}

void StartUpTest::SeveralFilesOpenTheFirstAndNameTheRest() {
  QTemporaryDir dir;
  const QString first = dir.filePath("a.txt");
  QFile f(first);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("alpha\n");
  f.close();
  ScriptedToolkit tk;
  tk.firstArgument = first;
  // The list holds the first file as well, yet the status text is expected to name only the other
  // two, in command-line order.
  tk.arguments = {first, QStringLiteral("b.ini"), QStringLiteral("c.pas")};
  MainWindow w(tk);
  QCOMPARE(w.FileName(), first);
  QCOMPARE(w.mText()->Bytes(), std::string("alpha\n"));
  const QString status = w.StatusText();
  QVERIFY2(status.contains(QStringLiteral("b.ini, c.pas")) && status.contains(QStringLiteral("Not opened")),
           qPrintable(status));
}

// A window that shows enough of itself stays put; any other is moved just far enough to fit, and
// is shrunk only when the screen is smaller.
void StartUpTest::PlaceOnScreensKeepsVisibleWindowsAndBringsBackLostOnes() {
  const QList<QRect> one = {QRect(0, 0, 1024, 768)};
  const QList<QRect> two = {QRect(0, 0, 1024, 768), QRect(1024, 0, 1280, 1024)};
  struct Case {
    const char* what;
    QRect window;
    QList<QRect> screens;
    QRect expected;
  };
  // With a 1024 wide screen and a 550 wide window, the furthest left edge that fits is 1024 - 550
  // = 474. At x = 900 a strip of 124 pixels is seen and the window stays; at x = 1000 only 24 are
  // seen and it goes to 474. Each axis is corrected alone, so y = 100 or 200 survives a move in x.
  // Without a screen list the rectangle comes back unchanged.
  const Case cases[] = {
      {"inside", QRect(10, 20, 550, 400), one, QRect(10, 20, 550, 400)},
      {"mostly off to the right, its left end seen", QRect(900, 100, 550, 400), one, QRect(900, 100, 550, 400)},
      {"off to the right", QRect(1500, 100, 550, 400), one, QRect(474, 100, 550, 400)},
      {"off above and to the left", QRect(-2000, -900, 550, 400), one, QRect(0, 0, 550, 400)},
      {"title bar above the screen", QRect(100, -30, 550, 400), one, QRect(100, 0, 550, 400)},
      {"too narrow a strip seen", QRect(1000, 100, 550, 400), one, QRect(474, 100, 550, 400)},
      {"larger than the screen it comes back to", QRect(3000, 3000, 2000, 1500), one, QRect(0, 0, 1024, 768)},
      {"on the second screen", QRect(1500, 200, 550, 400), two, QRect(1500, 200, 550, 400)},
      {"second screen unplugged", QRect(1500, 200, 550, 400), one, QRect(474, 200, 550, 400)},
      {"no screens known", QRect(5000, 5000, 550, 400), {}, QRect(5000, 5000, 550, 400)},
  };
  for (const Case& c : cases) QVERIFY2(PlaceOnScreens(c.window, c.screens) == c.expected, c.what);
}

void StartUpTest::SecondStartRestoresSizePlaceAndMaximised() {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Taken relative to the available area so that it is visible on whatever screen runs the test,
  // and sized unlike the default 550 x 400 so that a restore cannot be mistaken for a first start.
  const QRect kept(area.left() + 30, area.top() + 40, 500, 350);
  {
    ScriptedToolkit tk;
    MainWindow w(tk);
    QCOMPARE(w.size(), QSize(550, 400));
    w.setGeometry(kept);
    CloseWithYes(w, tk);
  }
  {
    ScriptedToolkit tk;
    MainWindow w(tk);
    QCOMPARE(w.geometry(), kept);
    QVERIFY(!(w.windowState() & Qt::WindowMaximized));
    w.setWindowState(Qt::WindowMaximized);
    CloseWithYes(w, tk);
  }
  {
    ScriptedToolkit tk;
    MainWindow w(tk);
    QVERIFY(w.windowState() & Qt::WindowMaximized);
  }
  // A place on a screen that is gone: back on the screen there is.
  QVERIFY(SaveWindowPlace(IniPath(), {QRect(area.right() + 5000, area.top() + 10, 500, 350), false}));
  ScriptedToolkit tk;
  MainWindow w(tk);
  QVERIFY(area.contains(w.geometry()));
  // Only the place was out of reach, so the stored size must survive the move.
  QCOMPARE(w.size(), QSize(500, 350));
}

void StartUpTest::WindowPlaceKeepsTheRestOfTheIniFile() {
  // QFile does not create missing folders, and nothing before this has to have made the one for
  // the settings.
  QDir().mkpath(QFileInfo(IniPath()).absolutePath());
  QFile f(IniPath());
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("; kept\n[History Files]\n1=/tmp/a.txt\n[Window]\nWidth=nonsense\n");
  f.close();
  {
    ScriptedToolkit tk;
    MainWindow w(tk);
    // A broken section counts as none: the first start's size.
    QCOMPARE(w.size(), QSize(550, 400));
    QCOMPARE(w.HFiles()->Names(), QStringList{QStringLiteral("/tmp/a.txt")});
    CloseWithYes(w, tk);
  }
  const QByteArray ini = ReadFile(IniPath());
  QVERIFY2(ini.contains("; kept") && ini.contains("[History Files]") && ini.contains("1=/tmp/a.txt"), ini);
  // Closing replaces the unreadable width with the size the window really had, while the lines
  // outside its section stay.
  QVERIFY2(ini.contains("[Window]") && ini.contains("Width=550") && ini.contains("Maximized=0"), ini);
}

QTEST_MAIN(StartUpTest)
#include "start_up_test.moc"
