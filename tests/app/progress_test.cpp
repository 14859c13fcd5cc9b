// Long work shows its progress: open, save, Export to HTML and Replace All through the real
// window (offscreen), with the half second before a box shows cut to nothing so that small texts
// take the slow path. Cancel is pressed in the box as a person would, and what it leaves is
// checked: no half-opened text, an old file that stays whole, no exported file at all.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include "app/editor_control.h"
#include "app/find_bar.h"
#include "app/main_window.h"
#include "app/progress_box.h"
#include "scripted_toolkit.h"
#include "test_files.h"

using namespace ostrel;
using ostrel::test::ReadFile;
using ostrel::test::ScriptedToolkit;
using ostrel::test::WriteFile;
using Answer = Toolkit::Answer;

namespace {

// While it lives, every piece of work shows its box at once; the texts of the boxes shown are
// noted, and with `cancel` the Cancel of each is pressed as soon as the box is up.
class BoxWatch : public QObject {
 public:
  explicit BoxWatch(bool cancel) : cancel_(cancel) {
    ProgressBox::SetDelay(0);
    qApp->installEventFilter(this);
  }
  ~BoxWatch() override {
    qApp->removeEventFilter(this);
    ProgressBox::SetDelay(500);
  }
  QStringList texts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("ProgressBox")) {
      auto* box = static_cast<QWidget*>(watched);
      texts << box->findChild<QLabel*>()->text();
      auto* cancel = box->findChild<QPushButton*>(QStringLiteral("Cancel"));
      // Pressed once the work lets the desktop in, as a click would be.
      if (cancel_) QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool cancel_;
};

// A text of `lines` lines of C, about 40 bytes each.
QByteArray CText(int lines) {
  QByteArray text;
  text.reserve(lines * 40);
  for (int i = 0; i < lines; ++i)
    text += "int value" + QByteArray::number(i) + " = a * " + QByteArray::number(i) + ";\n";
  return text;
}

// The names in a folder, hidden ones (temporary files) included.
QStringList Names(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class ProgressTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void QuickWorkShowsNoBoxAndABoxHoldsTimers();
  void OpenShowsProgressAndCancelLeavesNoHalfText();
  void SaveShowsProgressAndCancelKeepsTheOldFile();
  void ExportShowsProgressAndCancelWritesNoFile();
  void ReplaceAllShowsProgressAndCancelChangesNothing();
};

void ProgressTest::QuickWorkShowsNoBoxAndABoxHoldsTimers() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "a.c", CText(100));
  ProgressBox::SetDelay(500);
  QStringList shown;
  struct Spy : QObject {
    QStringList* shown;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && o->objectName() == QLatin1String("ProgressBox")) *shown << "box";
      return false;
    }
  } spy;
  spy.shown = &shown;
  qApp->installEventFilter(&spy);
  ScriptedToolkit tk;
  MainWindow w(tk);
  tk.openPaths = {path};
  w.Item("mfOpen")->trigger();
  w.mText()->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, CText(200).constData());
  w.mText()->Settle();
  w.Item("mfSave")->trigger();
  tk.savePaths = {dir.filePath("a.html")};
  w.Item("mfExpHtml")->trigger();
  qApp->removeEventFilter(&spy);
  QCOMPARE(ReadFile(path), CText(200));
  QVERIFY(ReadFile(dir.filePath("a.html")).startsWith("<pre><code>"));
  QVERIFY(shown.isEmpty());
  // While a box is up the desktop gets in, but timers wait: the editor's background work would
  // otherwise run inside work that uses its highlighter.
  ProgressBox::SetDelay(0);
  bool fired = false;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] { fired = true; });
  timer.start();
  {
    ProgressBox box(&w, QStringLiteral("work"));
    for (int i = 0; i < 3; ++i) {
      QVERIFY(box.Step(i, 3));
      QTest::qSleep(50);
    }
    QVERIFY(box.Shown());
  }
  ProgressBox::SetDelay(500);
  QVERIFY(!fired);
  QTRY_VERIFY(fired);
}

void ProgressTest::OpenShowsProgressAndCancelLeavesNoHalfText() {
  QTemporaryDir dir;
  // More than one piece of the reading.
  const QByteArray text = CText(200000);
  const QString path = WriteFile(dir, "big.c", text);
  ScriptedToolkit tk;
  MainWindow w(tk);
  {
    BoxWatch watch(false);
    tk.openPaths = {path};
    w.Item("mfOpen")->trigger();
    QCOMPARE(watch.texts, QStringList{"Opening " + path});
  }
  QCOMPARE(w.mText()->BytesView().size(), static_cast<size_t>(text.size()));
  BoxWatch watch(true);
  tk.openPaths = {path};
  w.Item("mfOpen")->trigger();
  QCOMPARE(watch.texts.size(), 1);
  QVERIFY(w.mText()->BytesView().empty());
  QCOMPARE(w.FileName(), QStringLiteral("unknown.txt"));
  QCOMPARE(w.StatusText(), "File " + path + " was not opened");
}

void ProgressTest::SaveShowsProgressAndCancelKeepsTheOldFile() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "s.c", "old\n");
  ScriptedToolkit tk;
  MainWindow w(tk);
  tk.openPaths = {path};
  w.Item("mfOpen")->trigger();
  // More than one piece of the writing, typed over the old text.
  const QByteArray text = CText(100000);
  w.mText()->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.constData());
  w.mText()->Settle();
  QVERIFY(w.TextChanged());
  {
    BoxWatch watch(true);
    w.Item("mfSave")->trigger();
    QCOMPARE(watch.texts, QStringList{"Saving " + path});
  }
  QCOMPARE(ReadFile(path), QByteArray("old\n"));
  QCOMPARE(Names(dir), QStringList{"s.c"});
  QVERIFY(w.mText()->Modified());
  QVERIFY(w.TextChanged());
  QCOMPARE(w.StatusText(), "File " + path + " was not saved: the save was cancelled");
  QVERIFY(!tk.log.join('\n').contains("error||"));
  {
    BoxWatch watch(false);
    w.Item("mfSave")->trigger();
    QCOMPARE(watch.texts.size(), 1);
  }
  QCOMPARE(ReadFile(path), text);
  QVERIFY(!w.mText()->Modified());
  QCOMPARE(Names(dir), QStringList{"s.c"});
}

void ProgressTest::ExportShowsProgressAndCancelWritesNoFile() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "e.c", CText(20000));
  const QString fresh = dir.filePath("fresh.html");
  const QString taken = WriteFile(dir, "taken.html", "keep me\n");
  ScriptedToolkit tk;
  MainWindow w(tk);
  tk.openPaths = {path};
  w.Item("mfOpen")->trigger();
  const QString before = w.StatusText();
  {
    BoxWatch watch(true);
    tk.savePaths = {fresh, taken};
    tk.answers = {Answer::Yes};
    w.Item("mfExpHtml")->trigger();
    QCOMPARE(w.StatusText(), "Export to " + fresh + " was cancelled; no file was written");
    w.Item("mfExpHtml")->trigger();
    QCOMPARE(w.StatusText(), "Export to " + taken + " was cancelled; no file was written");
    QCOMPARE(watch.texts, QStringList({"Exporting " + path + " to " + fresh, "Exporting " + path + " to " + taken}));
  }
  QCOMPARE(Names(dir), QStringList({"e.c", "taken.html"}));
  QCOMPARE(ReadFile(taken), QByteArray("keep me\n"));
  // Not cancelled, the same export writes what a quick one writes.
  {
    BoxWatch watch(false);
    tk.savePaths = {fresh};
    w.Item("mfExpHtml")->trigger();
    QCOMPARE(watch.texts.size(), 1);
  }
  tk.savePaths = {dir.filePath("quick.html")};
  w.Item("mfExpHtml")->trigger();
  QVERIFY(ReadFile(fresh).endsWith("</code></pre>"));
  QCOMPARE(ReadFile(fresh), ReadFile(dir.filePath("quick.html")));
  QCOMPARE(w.StatusText(), "File " + path + " was exported to " + dir.filePath("quick.html"));
  QVERIFY(before != w.StatusText());
}

void ProgressTest::ReplaceAllShowsProgressAndCancelChangesNothing() {
  ScriptedToolkit tk;
  MainWindow w(tk);
  // Enough matches for the search to look at the desktop on the way.
  const QByteArray text = CText(3000);
  w.mText()->SetBytes(text.toStdString());
  w.Item("MenuItem12")->trigger();
  FindBar* bar = w.FindBarWidget();
  bar->FindEdit()->setText(QStringLiteral("value"));
  bar->ReplaceEdit()->setText(QStringLiteral("v"));
  {
    BoxWatch watch(true);
    QCOMPARE(bar->ReplaceAll(), 0);
    QCOMPARE(watch.texts, QStringList{"Finding \"value\""});
  }
  QCOMPARE(QByteArray::fromStdString(w.mText()->Bytes()), text);
  QVERIFY(!w.mText()->Modified());
  QCOMPARE(w.StatusText(), QStringLiteral("Replace All was cancelled; the text is unchanged"));
  {
    BoxWatch watch(false);
    QCOMPARE(bar->ReplaceAll(), 3000);
    QCOMPARE(watch.texts.size(), 1);
  }
  QCOMPARE(QByteArray::fromStdString(w.mText()->Bytes()), QByteArray(text).replace("value", "v"));
  QCOMPARE(w.StatusText(), QStringLiteral("Replaced 3000 matches"));
}

QTEST_MAIN(ProgressTest)
#include "progress_test.moc"
