// Crash recovery end to end: a real window in a child process types into a file or an untitled
// text, is killed with SIGKILL, and a new window offers the text back byte for byte. Also a
// damaged record, a record that crashes its replay, and a state folder that cannot be written.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

#include "app/editor_control.h"
#include "app/main_window.h"
#include "app/recovery.h"
#include "app/state_folder.h"
#include "scripted_toolkit.h"
#include "test_files.h"

using namespace ostrel;
using ostrel::test::ReadFile;
using ostrel::test::WriteFile;
using ostrel::test::ScriptedToolkit;
using Answer = Toolkit::Answer;

namespace {

QString RecoveryFolder() { return StateSubfolder(QStringLiteral("recovery")); }

void ClearRecords() {
  QDir(RecoveryFolder()).removeRecursively();
  (void)RecoveryFolder();
}

// The child: opens `file` (none: an untitled text), puts the caret at `line`, types `text`, lets
// a second pass for the record to reach the disk, says "ready" and waits to be killed.
int RunChild(const QString& file, int line, const QString& text) {
  ScriptedToolkit tk;
  tk.firstArgument = file;
  // Records of earlier children are kept for the parent: Later.
  tk.answers = {Answer::Cancel, Answer::Cancel, Answer::Cancel};
  MainWindow w(tk);
  w.show();
  QCoreApplication::processEvents();
  if (line > 0) w.mText()->setCursorPosition(line, 0);
  const QStringList lines = text.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(w.mText(), Qt::Key_Return);
    QTest::keyClicks(w.mText(), lines[i]);
  }
  w.mText()->Settle();
  QTest::qWait(1500);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) ::pause();
}

// Starts a child and kills it once its edits are in its record.
void TypeAndKill(const QStringList& arguments) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + arguments);
  QVERIFY(child.waitForStarted());
  QVERIFY(child.waitForReadyRead(60000));
  QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  QVERIFY(child.waitForFinished());
}

}  // namespace

class RecoveryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void init() { ClearRecords(); }
  void cleanupTestCase() { ClearRecords(); }
  void KilledWindowsComeBackByteForByte();
  void LargeFileEditedInTheMiddle();
  void DiscardLaterAndSavedTexts();
  void DamagedRecordRecoversWhatItCan();
  void ReplayThatNeverFinishesIsSetAside();
  void UnwritableStateFolderIsSaidOnce();
};

void RecoveryTest::KilledWindowsComeBackByteForByte() {
  QTemporaryDir dir;
  const QString path = dir.filePath("notes.ini");
  WriteFile(path, "[a]\r\nkey=\xc3\xa9\r\n");
  TypeAndKill({path, "1", "typed=2\n"});
  TypeAndKill({QString(), "0", "untitled words"});
  // The file is recovered first (older record), the untitled text by the next window.
  ScriptedToolkit tk;
  tk.answers = {Answer::Yes};
  MainWindow w(tk);
  w.OfferRecovery();
  QVERIFY2(tk.log.value(1).startsWith("question|Recover unsaved changes|Recover unsaved changes to " + path + " from "),
           qPrintable(tk.log.join("//")));
  QCOMPARE(tk.log.value(0), QStringLiteral("choice|Recover/Discard/Later|0"));
  QCOMPARE(QString::fromStdString(w.mText()->Bytes()), QString::fromUtf8("[a]\r\ntyped=2\r\nkey=\xc3\xa9\r\n"));
  QCOMPARE(w.FileName(), path);
  QVERIFY(w.TextChanged());
  QVERIFY(w.windowTitle().endsWith('*'));
  QCOMPARE(ReadFile(path), QByteArray("[a]\r\nkey=\xc3\xa9\r\n"));
  // Undo gives the file as it is on disk.
  w.mText()->undo();
  QCOMPARE(w.mText()->Bytes(), std::string("[a]\r\nkey=\xc3\xa9\r\n"));
  w.mText()->redo();

  ScriptedToolkit tk2;
  tk2.answers = {Answer::Yes};
  MainWindow w2(tk2);
  w2.OfferRecovery();
  QCOMPARE(w2.mText()->Bytes(), std::string("untitled words"));
  QCOMPARE(w2.FileName(), QStringLiteral("unknown.txt"));
  QVERIFY(w2.TextChanged());
  // Both recovered texts have records of their own now; saving drops one.
  tk.savePaths = {};
  w.Item("mfSave")->trigger();
  QCOMPARE(ReadFile(path), QByteArray("[a]\r\ntyped=2\r\nkey=\xc3\xa9\r\n"));
  QVERIFY(!w.Recovery()->Active());
  QVERIFY(w2.Recovery()->Active());
}

void RecoveryTest::LargeFileEditedInTheMiddle() {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.c");
  QByteArray bytes;
  bytes.reserve(33 << 20);
  for (int i = 0; i < 1000000; ++i) bytes += "int value_" + QByteArray::number(i) + " = " + QByteArray::number(i * 7) + ";\n";
  WriteFile(path, bytes);
  TypeAndKill({path, "500000", "/* here */"});
  const qsizetype at = bytes.indexOf("int value_500000 ");
  QByteArray expected = bytes;
  expected.insert(at, "/* here */");
  ScriptedToolkit tk;
  tk.answers = {Answer::Yes};
  MainWindow w(tk);
  w.OfferRecovery();
  const std::string got = w.mText()->Bytes();
  QCOMPARE(got.size(), static_cast<size_t>(expected.size()));
  QVERIFY(got == expected.toStdString());
  QCOMPARE(w.FileName(), path);
}

void RecoveryTest::DiscardLaterAndSavedTexts() {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.txt");
  WriteFile(path, "abc\n");
  TypeAndKill({path, "0", "x"});
  // Later keeps the record; opening the file offers it again; Discard deletes it.
  {
    ScriptedToolkit tk;
    tk.answers = {Answer::Cancel};
    MainWindow w(tk);
    w.OfferRecovery();
    QCOMPARE(w.mText()->Bytes(), std::string());
    QCOMPARE(OrphanedRecords(RecoveryFolder()).size(), 1);
    tk.log.clear();
    tk.answers = {Answer::No};
    tk.openPaths = {path};
    w.Item("mfOpen")->trigger();
    QTRY_VERIFY(tk.log.filter("Recover unsaved changes to " + path).size() == 1);
    QCOMPARE(w.mText()->Bytes(), std::string("abc\n"));
    QCOMPARE(OrphanedRecords(RecoveryFolder()).size(), 0);
  }
  // A window that saves or closes normally leaves nothing.
  {
    ScriptedToolkit tk;
    tk.firstArgument = path;
    MainWindow w(tk);
    QTest::keyClicks(w.mText(), "y");
    w.mText()->Settle();
    QVERIFY(w.Recovery()->Active());
    w.SyncRecovery();
    QCOMPARE(QDir(RecoveryFolder()).entryList({"*.journal"}, QDir::Files).size(), 1);
    w.Item("mfSave")->trigger();
    w.SyncRecovery();
    QCOMPARE(QDir(RecoveryFolder()).entryList(QDir::Files).size(), 0);
  }
}

// A record spoiled in the middle gives back the edits before the damage, and says so.
void RecoveryTest::DamagedRecordRecoversWhatItCan() {
  ScriptedToolkit tk;
  QString record;
  QTemporaryDir keep;
  {
    MainWindow w(tk);
    QTest::keyClicks(w.mText(), "first");
    w.mText()->Settle();
    w.SyncRecovery();
    QTest::keyClicks(w.mText(), "second");
    w.mText()->Settle();
    w.SyncRecovery();
    record = w.Recovery()->RecordPath();
    QVERIFY(QFile::copy(record, keep.filePath("journal")));
    QVERIFY(QFile::copy(record.chopped(8) + ".base.0", keep.filePath("base")));
  }
  // The window went without a crash and took its record along: put it back.
  QVERIFY(QFile::copy(keep.filePath("base"), record.chopped(8) + ".base.0"));
  QByteArray journal = ReadFile(keep.filePath("journal"));
  // The sixth insert (the "s" of "second") gets a tag no journal has: after the head, the entry
  // that marks the base complete (33 bytes) and five one-letter inserts (18 bytes each).
  const qsizetype sixth = journal.indexOf("end\n") + 4 + 33 + 5 * 18;
  QCOMPARE(journal[sixth], 'I');
  QCOMPARE(journal[sixth + 17], 's');
  journal[sixth] = 'Z';
  WriteFile(record, journal);
  const std::optional<RecoveredText> recovered = RecoverRecord(record);
  QVERIFY(recovered);
  QCOMPARE(recovered->text, std::string("first"));
  QCOMPARE(recovered->problems.size(), 1);
  QVERIFY(recovered->problems[0].contains("damaged"));
  // Garbage instead of a record is no record, and no crash.
  WriteFile(record, "not a record at all");
  QVERIFY(!RecoverRecord(record));
}

// Each replay counts; a record whose replay never finished three times is set aside.
void RecoveryTest::ReplayThatNeverFinishesIsSetAside() {
  TypeAndKill({QString(), "0", "abc"});
  const QStringList records = OrphanedRecords(RecoveryFolder());
  QCOMPARE(records.size(), 1);
  const QString stem = records[0].chopped(QStringLiteral(".journal").size());
  for (int i = 0; i < 3; ++i) QVERIFY(RecoverRecord(records[0]));  // never marked as replayed
  QVERIFY(!RecoverRecord(records[0]));
  QVERIFY(!QFile::exists(records[0]));
  QVERIFY(QFile::exists(RecoveryFolder() + "/set-aside/" + QFileInfo(records[0]).fileName()));
  QVERIFY(OrphanedRecords(RecoveryFolder()).isEmpty());
}

void RecoveryTest::UnwritableStateFolderIsSaidOnce() {
  QTemporaryDir dir;
  const QByteArray own = qgetenv("XDG_STATE_HOME");
  WriteFile(dir.filePath("not-a-folder"), "");
  qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("not-a-folder")));
  ScriptedToolkit tk;
  MainWindow w(tk);
  QTest::keyClicks(w.mText(), "a");
  w.mText()->Settle();
  QTRY_VERIFY(w.StatusText().contains("cannot be kept for recovery"));
  QTest::keyClicks(w.mText(), "b");
  w.mText()->Settle();
  QVERIFY(!w.StatusText().contains("recovery"));
  QCOMPARE(w.mText()->Bytes(), std::string("ab"));
  qputenv("XDG_STATE_HOME", own);
}

int main(int argc, char* argv[]) {
  if (argc >= 5 && std::string_view(argv[1]) == "--child") {
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    return RunChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), QString::fromUtf8(argv[4]));
  }
  // Records of its own, apart from other tests and other runs at the same time; the children inherit it.
  QTemporaryDir state;
  qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
  QApplication app(argc, argv);
  RecoveryTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "recovery_test.moc"
