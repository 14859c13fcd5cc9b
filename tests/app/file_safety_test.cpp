// No edit is lost: the save question can be cancelled from every action that asks it, Save stays
// reachable, a refused Open changes nothing, another program's changes to the open file are
// noticed, and a save that fails says why and leaves the file as it was.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <functional>

#include "app/document_file.h"
#include "app/editor_control.h"
#include "app/main_window.h"
#include "recent/history_files.h"
#include "scripted_toolkit.h"
#include "test_files.h"

using namespace ostrel;
using ostrel::test::ReadFile;
using ostrel::test::WriteFile;
using ostrel::test::ScriptedToolkit;
using Answer = Toolkit::Answer;

namespace {

void Type(MainWindow& w, const char* text) {
  QTest::keyClicks(w.mText(), text);
  w.mText()->Settle();
}

// Runs the rest of a scope as the user "nobody", so permission checks bite even for root.
class AsNobody {
 public:
  AsNobody() : active_(::geteuid() == 0) {
    if (active_) active_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
  }
  ~AsNobody() {
    if (active_) {
      (void)::seteuid(0);
      (void)::setegid(0);
    }
  }
  AsNobody(const AsNobody&) = delete;
  AsNobody& operator=(const AsNobody&) = delete;

 private:
  bool active_;
};

bool IsRoot() { return ::geteuid() == 0; }

}  // namespace

class FileSafetyTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void init() { QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/hfiles.ini"); }
  void CancelOnTheSaveQuestionAbortsEveryAction();
  void NoGivesTheTextUpAndYesSaves();
  void SaveTwiceWithEditsBetween();
  void RefusedOpenChangesNothing();
  void FileChangedOrDeletedByAnotherProgram();
  void SaveOverAFileChangedOnDiskAsks();
  void SaveKeepsOwnerGroupModeAndHardLinks();
  void SaveFailuresNameTheReasonAndKeepTheFile();
};

// Each action that would give up the text asks first; Cancel (which is also Esc and closing the
// box) leaves text, caret, undo history and "*" exactly as they were.
void FileSafetyTest::CancelOnTheSaveQuestionAbortsEveryAction() {
  QTemporaryDir dir;
  const QString current = WriteFile(dir.filePath("current.txt"), "on disk\n");
  const QString other = WriteFile(dir.filePath("other.ini"), "[other]\n");
  struct Action {
    const char* name;
    std::function<void(MainWindow&, ScriptedToolkit&)> run;
  };
  const Action actions[] = {
      {"New", [](MainWindow& w, ScriptedToolkit&) { w.Item("mfNew")->trigger(); }},
      {"Open",
       [&](MainWindow& w, ScriptedToolkit& tk) {
         tk.openPaths = {other};
         w.Item("mfOpen")->trigger();
       }},
      {"ReOpen", [](MainWindow& w, ScriptedToolkit&) { w.Item("mfReOpen")->trigger(); }},
      {"recent file",
       [&](MainWindow& w, ScriptedToolkit&) { w.HFilesClickHistoryItem(w.HFiles(), nullptr, other); }},
      {"drop", [&](MainWindow& w, ScriptedToolkit&) { w.FormDropFiles({other}); }},
      {"close", [](MainWindow& w, ScriptedToolkit&) { w.close(); }},
  };
  for (const Action& action : actions) {
    ScriptedToolkit tk;
    tk.firstArgument = current;
    MainWindow w(tk);
    w.show();
    w.mText()->setCursorPosition(0, 2);
    Type(w, "XY");
    const QString caption = w.windowTitle();
    QVERIFY(caption.endsWith('*'));
    tk.log.clear();
    tk.answers = {Answer::Cancel};
    action.run(w, tk);
    QVERIFY2(tk.log.value(0).startsWith("question|Oops!|Save this file?\n\n" + current), action.name);
    QVERIFY2(tk.answers.empty() && tk.log.size() == 1, action.name);  // nothing asked after the Cancel
    QCOMPARE(w.mText()->Bytes(), std::string("onXY disk\n"));
    int line = -1, index = -1;
    w.mText()->getCursorPosition(&line, &index);
    QCOMPARE(index, 4);
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(w.FileName(), current);
    QVERIFY2(w.TextChanged() && w.isVisible(), action.name);
    w.mText()->undo();
    QCOMPARE(w.mText()->Bytes(), std::string("on disk\n"));
    QCOMPARE(ReadFile(current), QByteArray("on disk\n"));
    tk.answers = {Answer::No, Answer::Yes};
    w.close();
  }
}

void FileSafetyTest::NoGivesTheTextUpAndYesSaves() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir.filePath("a.txt"), "old\n");
  ScriptedToolkit tk;
  tk.firstArgument = path;
  MainWindow w(tk);
  Type(w, "new ");
  // ReOpen of a changed text: Yes saves first, then reads the (saved) file again.
  tk.answers = {Answer::Yes};
  w.Item("mfReOpen")->trigger();
  QCOMPARE(ReadFile(path), QByteArray("new old\n"));
  QCOMPARE(w.mText()->Bytes(), std::string("new old\n"));
  QCOMPARE(w.StatusText(), QStringLiteral("File %1 was reopened").arg(path));
  // No gives the edit up: the file on disk comes back.
  Type(w, "lost ");
  tk.answers = {Answer::No};
  w.Item("mfReOpen")->trigger();
  QCOMPARE(w.mText()->Bytes(), std::string("new old\n"));
  QCOMPARE(ReadFile(path), QByteArray("new old\n"));
}

// Save follows the text, not only the opening of the File menu: a second Ctrl+S after more
// typing writes again.
void FileSafetyTest::SaveTwiceWithEditsBetween() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir.filePath("twice.txt"), "");
  ScriptedToolkit tk;
  tk.firstArgument = path;
  MainWindow w(tk);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  w.activateWindow();
  w.mText()->setFocus();
  Type(w, "one");
  QTest::keyClick(w.mText(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(ReadFile(path), QByteArray("one"));
  QVERIFY(!w.Item("mfSave")->isEnabled());
  Type(w, " two");
  QVERIFY(w.Item("mfSave")->isEnabled());
  QTest::keyClick(w.mText(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(ReadFile(path), QByteArray("one two"));
  QVERIFY(!w.windowTitle().endsWith('*'));
  // The other states follow the text too.
  QVERIFY(w.Item("meSelAll")->isEnabled());
  w.mText()->selectAll();
  QTest::keyClick(w.mText(), Qt::Key_Delete);
  w.mText()->Settle();
  QVERIFY(!w.Item("meSelAll")->isEnabled());
  QVERIFY(!w.Item("mfPrint")->isEnabled());
}

// An Open that is refused keeps the old name, so the next Save cannot write the old text over
// the refused file.
void FileSafetyTest::RefusedOpenChangesNothing() {
  QTemporaryDir dir;
  const QString mine = WriteFile(dir.filePath("mine.txt"), "mine\n");
  const QString fifo = dir.filePath("pipe.txt");
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString unreadable = WriteFile(dir.filePath("secret.txt"), "secret\n");
  QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
  struct Case {
    QString path;
    const char* reason;
  };
  std::vector<Case> cases = {{fifo, "FIFO"}, {dir.path(), "folder"}};
  if (!IsRoot()) cases.push_back({unreadable, "ermission denied"});
  for (const Case& c : cases) {
    WriteFile(mine, "mine\n");
    ScriptedToolkit tk;
    tk.firstArgument = mine;
    MainWindow w(tk);
    Type(w, "edited ");
    const QString caption = w.windowTitle();
    tk.log.clear();
    tk.answers = {Answer::No};
    w.FormDropFiles({c.path});
    w.RunCommand([&] { w.HFilesClickHistoryItem(w.HFiles(), nullptr, c.path); });
    tk.openPaths = {c.path};
    tk.answers = {Answer::No};
    w.Item("mfOpen")->trigger();
    QCOMPARE(w.FileName(), mine);
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(QString::fromStdString(w.mText()->Bytes()), QStringLiteral("edited mine\n"));
    QVERIFY2(w.StatusText().contains(c.path) && w.StatusText().contains(c.reason), qPrintable(w.StatusText()));
    QVERIFY(!w.HFiles()->Names().contains(c.path));
    // The text still counts as changed: Save writes it to its own file.
    w.Item("mfSave")->trigger();
    QCOMPARE(ReadFile(mine), QByteArray("edited mine\n"));
  }
}

void FileSafetyTest::FileChangedOrDeletedByAnotherProgram() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir.filePath("shared.txt"), "first\nsecond\n");
  ScriptedToolkit tk;
  tk.firstArgument = path;
  MainWindow w(tk);
  w.mText()->setCursorPosition(1, 3);
  // Unchanged text follows the file, keeping the caret.
  WriteFile(path, "first\nsecond, longer\n");
  w.CheckDisk();
  QCOMPARE(w.mText()->Bytes(), std::string("first\nsecond, longer\n"));
  int line = -1, index = -1;
  w.mText()->getCursorPosition(&line, &index);
  QCOMPARE(line, 1);
  QCOMPARE(index, 3);
  QVERIFY(tk.log.isEmpty());
  QVERIFY(!w.TextChanged());
  // Changed text asks; keeping it asks once, not on every return to the window.
  Type(w, "mine ");
  WriteFile(path, "theirs\n");
  tk.answers = {Answer::No};
  w.CheckDisk();
  QCOMPARE(tk.log.size(), 2);
  QCOMPARE(tk.log[0], QStringLiteral("choice|Reload it (losing your changes)/Keep your text|1"));
  QVERIFY(w.mText()->Bytes().find("mine ") != std::string::npos);
  w.CheckDisk();
  QCOMPARE(tk.log.size(), 2);
  // Reload gives the text up for the file's.
  WriteFile(path, "theirs again\n");
  tk.answers = {Answer::Yes};
  w.CheckDisk();
  QCOMPARE(w.mText()->Bytes(), std::string("theirs again\n"));
  QVERIFY(!w.TextChanged());
  QVERIFY(!w.windowTitle().endsWith('*'));
  // Deleted: said in the status bar; the text now exists only here, so closing asks to save it.
  QVERIFY(QFile::remove(path));
  w.CheckDisk();
  QVERIFY(w.StatusText().contains("deleted"));
  QVERIFY(w.TextChanged());
  tk.log.clear();
  tk.answers = {Answer::Yes, Answer::Yes};
  QVERIFY(w.close());
  QVERIFY(tk.log.value(0).startsWith("question|Oops!|Save this file?"));
  QCOMPARE(ReadFile(path), QByteArray("theirs again\n"));
}

void FileSafetyTest::SaveOverAFileChangedOnDiskAsks() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir.filePath("race.txt"), "base\n");
  ScriptedToolkit tk;
  tk.firstArgument = path;
  MainWindow w(tk);
  Type(w, "mine ");
  WriteFile(path, "theirs, written meanwhile\n");
  tk.answers = {Answer::No};
  w.Item("mfSave")->trigger();
  QCOMPARE(ReadFile(path), QByteArray("theirs, written meanwhile\n"));
  QVERIFY(w.TextChanged());
  QVERIFY(w.windowTitle().endsWith('*'));
  tk.answers = {Answer::Yes};
  w.Item("mfSave")->trigger();
  QCOMPARE(ReadFile(path), QByteArray("mine base\n"));
  QVERIFY(!w.TextChanged());
}

// Owner, group and the special mode bits survive a save, and so does a second hard link (which a
// rename would leave holding the old text). Changing owners needs root, as in CI.
void FileSafetyTest::SaveKeepsOwnerGroupModeAndHardLinks() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir.filePath("tool.sh"), "old\n");
  const QByteArray native = QFile::encodeName(path);
  QCOMPARE(::chmod(native.constData(), 02755), 0);
  if (IsRoot()) QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
  struct stat before {};
  QCOMPARE(::stat(native.constData(), &before), 0);
  EditorControl e;
  QVERIFY(LoadDocument(path, e));
  e.SetBytes("new\n");
  QString error;
  QVERIFY2(SaveDocument(path, e, &error), qPrintable(error));
  struct stat after {};
  QCOMPARE(::stat(native.constData(), &after), 0);
  QCOMPARE(ReadFile(path), QByteArray("new\n"));
  QCOMPARE(after.st_uid, before.st_uid);
  QCOMPARE(after.st_gid, before.st_gid);
  QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);

  const QString link = dir.filePath("other-name.sh");
  QCOMPARE(::link(native.constData(), QFile::encodeName(link).constData()), 0);
  e.SetBytes("linked\n");
  QVERIFY2(SaveDocument(path, e, &error), qPrintable(error));
  QCOMPARE(ReadFile(link), QByteArray("linked\n"));
  QCOMPARE(::stat(native.constData(), &after), 0);
  QCOMPARE(after.st_uid, before.st_uid);
  QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
  // No safety copy stays behind.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A failed save names the file's real problem and leaves the file as it was.
void FileSafetyTest::SaveFailuresNameTheReasonAndKeepTheFile() {
  QTemporaryDir dir;
  QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
  const QString fifo = dir.filePath("fifo");
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
  QVERIFY(QDir(dir.path()).mkdir("folder"));
  QVERIFY(QDir(dir.path()).mkdir("locked"));
  const QString inLocked = WriteFile(dir.filePath("locked/writable.txt"), "old\n");
  QFile::setPermissions(inLocked, QFileDevice::Permissions(0x6666));
  QFile::setPermissions(dir.filePath("locked"), QFileDevice::Permissions(0x5555));
  const QString readOnly = WriteFile(dir.filePath("read-only.txt"), "old\n");
  QFile::setPermissions(readOnly, QFileDevice::Permissions(0x4444));
  struct Case {
    QString path;
    const char* reason;  // empty: the save works
  };
  const Case cases[] = {
      {fifo, "FIFO"},
      {dir.filePath("folder"), "folder"},
      {QStringLiteral("/proc/self/comm"), "system file"},
      {dir.filePath("no/such/folder/x.txt"), "no such file or folder"},
      {dir.filePath("locked/new.txt"), "the folder"},
      {readOnly, "read-only"},
      // A writable file in a folder we may not write to is saved in place.
      {inLocked, ""},
  };
  for (const Case& c : cases) {
    AsNobody nobody;
    const bool regular = QFileInfo(c.path).isFile() && !c.path.startsWith("/proc");
    const QByteArray before = regular ? ReadFile(c.path) : QByteArray();
    QString error;
    const bool saved = WriteFileBytes(c.path, "new text\n", &error);
    if (*c.reason == '\0') {
      QVERIFY2(saved, qPrintable(c.path + ": " + error));
      QCOMPARE(ReadFile(c.path), QByteArray("new text\n"));
    } else {
      QVERIFY2(!saved && error.contains(c.reason), qPrintable(c.path + ": " + error));
      if (regular) QCOMPARE(ReadFile(c.path), before);
    }
  }
  // A write that fails half-way (here a file-size limit; a full disk fails the same way) leaves
  // the old file whole, both when replacing and when writing in place.
  const QString big = WriteFile(dir.filePath("big.txt"), "old\n");
  const QString linked = dir.filePath("big-link.txt");
  std::signal(SIGXFSZ, SIG_IGN);
  for (const QString& path : {big, linked}) {
    if (path == linked) QCOMPARE(::link(QFile::encodeName(big).constData(), QFile::encodeName(linked).constData()), 0);
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    QString error;
    const bool saved = WriteFileBytes(path, std::string(100000, 'x'), &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(!saved);
    QVERIFY2(error.contains("too large"), qPrintable(error));
    QCOMPARE(ReadFile(path), QByteArray("old\n"));
  }
  QCOMPARE(SystemReason(ENOSPC), QStringLiteral("the disk is full"));
  QCOMPARE(SystemReason(EROFS), QStringLiteral("the file system is read-only"));
}

QTEST_MAIN(FileSafetyTest)
#include "file_safety_test.moc"
