// Start-up beyond the first run's defaults: the files named on the command line and the window's
// size and place kept from the last run.
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/editor_control.h"
#include "app/main_window.h"
#include "highlight/lang/python.h"
#include "scripted_toolkit.h"

using namespace ostrel;
using ostrel::test::ScriptedToolkit;

namespace {

const QString kStandardCaption = QStringLiteral(" - Ostrel v0.2.6 by Wexdrol");

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void init() { QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/hfiles.ini"); }
  void MissingFileStartsEmptyTextThatSaveWrites();
  void SeveralFilesOpenTheFirstAndNameTheRest();
};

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
  tk.arguments = {first, QStringLiteral("b.ini"), QStringLiteral("c.pas")};
  MainWindow w(tk);
  QCOMPARE(w.FileName(), first);
  QCOMPARE(w.mText()->Bytes(), std::string("alpha\n"));
  const QString status = w.StatusText();
  QVERIFY2(status.contains(QStringLiteral("b.ini, c.pas")) && status.contains(QStringLiteral("Not opened")),
           qPrintable(status));
}

QTEST_MAIN(StartUpTest)
#include "start_up_test.moc"
