// The recent-files list: its INI file (through a temporary folder), the items it puts into a menu,
// its errors, and its place in the window (start-up, Open, clicking an item).
#include <QAction>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/editor_control.h"
#include "app/main_window.h"
#include "recent/history_files.h"
#include "recent/history_ini.h"
#include "scripted_toolkit.h"

using namespace ostrel;
using ostrel::test::ScriptedToolkit;
using Answer = Toolkit::Answer;

namespace {

QString WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return path;
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keys 1 to `last` of the list's section, "" for a missing key.
QStringList Keys(const QString& iniPath, int last) {
  const QByteArray bytes = ReadFile(iniPath);
  HistoryIni ini;
  ini.Load(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  QStringList keys;
  for (int i = 1; i <= last; ++i) keys << QString::fromStdString(ini.Read("History Files", i));
  return keys;
}

bool HasKey(const QString& iniPath, int key) {
  return ReadFile(iniPath).contains("\n" + QByteArray::number(key) + "=");
}

QStringList Texts(QMenu* menu) {
  QStringList texts;
  for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return texts;
}

// A component on a menu of three items, writing into a temporary folder.
struct Fixture {
  QTemporaryDir dir;
  QMenu menu;
  HistoryFiles files;
  Fixture() {
    for (const char* t : {"A", "B", "C"}) menu.addAction(QString::fromLatin1(t));
    files.SetIniFile(dir.filePath("h.ini"));
    files.SetLocalPath(dir.path() + "/");
    files.SetParentMenu(&menu);
  }
  QString Path(const QString& name) { return dir.filePath(name); }
  QString Ini() { return files.IniFile(); }
};

}  // namespace

class HistoryFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void init() { QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/hfiles.ini"); }
  void AddingKeepsOrderAndSize();
  void AddingKeepsEverythingElseInTheFile();
  void BareNameGetsLocalPath();
  void FileMustExistRemovesMissingEntries();
  void SortedIgnoresLetterCase();
  void ItemsCaptionsAndSeparators_data();
  void ItemsCaptionsAndSeparators();
  void ErrorsOfTheComponent();
  void FileTheListCannotRewriteIsLeftAlone();
  void NamesTheFileCannotHoldAreNotRecorded();
  void IniFileBesideTheProgramOrInConfigFolder();
  void WindowRecordsOpenedFilesAtIndexSix();
  void WindowRebuildsAtStartUpAndOpensClickedItem();
};

void HistoryFilesTest::AddingKeepsOrderAndSize() {
  Fixture f;
  f.files.SetMaxItems(7);
  // A fresh file: key 1 holds the path, keys 2 to 7 are written empty, key 8 not at all.
  f.files.AddToHistory(f.Path("a.txt"));
  QCOMPARE(Keys(f.Ini(), 8), QStringList({f.Path("a.txt"), "", "", "", "", "", "", ""}));
  QVERIFY(HasKey(f.Ini(), 7));
  QVERIFY(!HasKey(f.Ini(), 8));
  QVERIFY(ReadFile(f.Ini()).startsWith("[History Files]\n1=" + f.Path("a.txt").toUtf8() + "\n2=\n"));
  // A file already at entry 3 moves to entry 1; the gap closes.
  f.files.AddToHistory(f.Path("b.txt"));
  f.files.AddToHistory(f.Path("c.txt"));
  f.files.AddToHistory(f.Path("a.txt"));
  QCOMPARE(Keys(f.Ini(), 4), QStringList({f.Path("a.txt"), f.Path("c.txt"), f.Path("b.txt"), ""}));
  QCOMPARE(f.files.Names(), QStringList({f.Path("a.txt"), f.Path("c.txt"), f.Path("b.txt")}));
  // Nine files: keys 1 to 8 hold the eight most recent, seven are shown.
  for (int i = 1; i <= 9; ++i) f.files.AddToHistory(f.Path(QStringLiteral("f%1").arg(i)));
  QStringList expected;
  for (int i = 9; i >= 2; --i) expected << f.Path(QStringLiteral("f%1").arg(i));
  QCOMPARE(Keys(f.Ini(), 8), expected);
  QCOMPARE(f.files.Names(), expected.mid(0, 7));
  QVERIFY(!HasKey(f.Ini(), 9));
  // A value made only of blanks is dropped when a file is added.
  WriteFile(f.Ini(), "[History Files]\n1=x\n2=   \n3=\t\n4=y\n");
  f.files.AddToHistory(f.Path("z"));
  QCOMPARE(Keys(f.Ini(), 4), QStringList({f.Path("z"), "x", "y", ""}));
}

void HistoryFilesTest::AddingKeepsEverythingElseInTheFile() {
  Fixture f;
  WriteFile(f.Ini(),
            "; kept comment\n\n[Other]\nKey=Value\nkey=second\nKey=repeat\nbare line\n"
            "[History Files]\n; about the list\n1=/old\nExtra=x\n[Last]\nv = spaced\n");
  f.files.AddToHistory("/new");
  const QByteArray text = ReadFile(f.Ini());
  for (const char* part : {"; kept comment", "[Other]\nKey=Value\nKey=repeat\nkey=second\nbare line=\n",
                           "; about the list\n1=/new\n", "Extra=x\n", "2=/old\n", "[Last]\nv=spaced\n"}) {
    QVERIFY2(text.contains(part), part);
  }
  // Reading it again gives the same sections.
  HistoryIni ini;
  QVERIFY(ini.Load(text.toStdString()));
  QCOMPARE(static_cast<int>(ini.Sections().size()), 3);
}

void HistoryFilesTest::BareNameGetsLocalPath() {
  Fixture f;
  f.files.SetLocalPath("/opt/prog/");
  f.files.AddToHistory("notes.txt");
  QCOMPARE(Keys(f.Ini(), 1), QStringList({"/opt/prog/notes.txt"}));
}

void HistoryFilesTest::FileMustExistRemovesMissingEntries() {
  Fixture f;
  f.files.SetMaxItems(3);
  const QString a = WriteFile(f.Path("a"), "a");
  const QString c = WriteFile(f.Path("c"), "c");
  const QString d = WriteFile(f.Path("d"), "d");
  WriteFile(f.Ini(), ("[History Files]\n1=" + a + "\n2=" + f.Path("gone") + "\n3=" + c + "\n4=" + d + "\n").toUtf8());
  f.files.RebuildMenu();
  QCOMPARE(f.files.Names(), QStringList({a, f.Path("gone"), c}));
  f.files.SetFileMustExist(true);
  f.files.RebuildMenu();
  // The hidden fourth entry moves back into view.
  QCOMPARE(f.files.Names(), QStringList({a, c, d}));
  QCOMPARE(Keys(f.Ini(), 4), QStringList({a, c, d, ""}));
  QVERIFY(HasKey(f.Ini(), 4));
  // Two missing in a row, one of them the last shown.
  QFile::remove(c);
  QFile::remove(d);
  f.files.RebuildMenu();
  QCOMPARE(f.files.Names(), QStringList({a}));
  QCOMPARE(Keys(f.Ini(), 4), QStringList({a, "", "", ""}));
}

void HistoryFilesTest::SortedIgnoresLetterCase() {
  Fixture f;
  f.files.SetMaxItems(4);
  f.files.SetSorted(true);
  for (const char* n : {"/b", "/C", "/a", "/É", "/é2"}) f.files.AddToHistory(QString::fromUtf8(n));
  QCOMPARE(Keys(f.Ini(), 5), QStringList({"/a", "/b", "/C", "/É", QString::fromUtf8("/é2")}));
}

void HistoryFilesTest::ItemsCaptionsAndSeparators_data() {
  QTest::addColumn<int>("separator");
  QTest::addColumn<bool>("fullPath");
  QTest::addColumn<bool>("number");
  QTest::addColumn<QStringList>("menu");
  QTest::newRow("top, names") << int(sepTop) << false << true
                              << QStringList({"A", "-", "&1 a&&b.txt", "&2 x.txt", "B", "C"});
  QTest::newRow("bottom, full paths") << int(sepBottom) << true << true
                                      << QStringList({"A", "&1 a&&b.txt", "&2 /elsewhere/x.txt", "-", "B", "C"});
  QTest::newRow("both, no numbers") << int(sepBoth) << false << false
                                    << QStringList({"A", "-", "a&&b.txt", "x.txt", "-", "B", "C"});
  QTest::newRow("none") << int(sepNone) << false << true << QStringList({"A", "&1 a&&b.txt", "&2 x.txt", "B", "C"});
}

void HistoryFilesTest::ItemsCaptionsAndSeparators() {
  QFETCH(int, separator);
  QFETCH(bool, fullPath);
  QFETCH(bool, number);
  QFETCH(QStringList, menu);
  Fixture f;
  f.files.SetSeparator(static_cast<SeparatorStyle>(separator));
  f.files.SetShowFullPath(fullPath);
  f.files.SetShowNumber(number);
  f.files.SetPosition(1);
  QStringList created;
  f.files.SetOnCreateItem([&](HistoryFiles* sender, QAction* item, const QString& name) {
    QCOMPARE(sender, &f.files);
    created << item->text() + "=" + name;
  });
  f.files.AddToHistory("/elsewhere/x.txt");
  f.files.AddToHistory("a&b.txt");
  QCOMPARE(Texts(&f.menu), menu);
  // Every rebuild creates its items afresh: one, then two.
  QCOMPARE(created.size(), 3);
  // A rebuild replaces the items instead of adding more.
  f.files.RebuildMenu();
  QCOMPARE(Texts(&f.menu), menu);
  // Items carry their key as tag; a click reports the item's own file name.
  QStringList clicked;
  f.files.SetOnClickHistoryItem([&](HistoryFiles*, QAction* item, const QString& name) {
    clicked << QString::number(item->data().toInt()) + "=" + name;
  });
  for (QAction* a : f.files.InsertedItems()) a->trigger();
  QCOMPARE(clicked, QStringList({"1=" + f.Path("a&b.txt"), "2=/elsewhere/x.txt"}));
  // Another menu takes the items away from the first.
  QMenu other;
  f.files.SetParentMenu(&other);
  QCOMPARE(Texts(&f.menu), QStringList({"A", "B", "C"}));
  QCOMPARE(f.files.Position(), 0);
}

// The message an error carries; empty when there was none.
template <typename F>
QString ErrorOf(F&& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

void HistoryFilesTest::ErrorsOfTheComponent() {
  Fixture f;
  QCOMPARE(ErrorOf([&] { f.files.SetPosition(4); }), QStringLiteral("Position out of range"));
  QCOMPARE(f.files.Position(), 0);
  QCOMPARE(ErrorOf([&] { f.files.SetPosition(-1); }), QStringLiteral("Position out of range"));
  f.files.SetPosition(3);
  QCOMPARE(f.files.Position(), 3);
  f.files.SetParentMenu(nullptr);
  QCOMPARE(ErrorOf([&] { f.files.RebuildMenu(); }), QStringLiteral("ParentMenu not assigned"));
  // A missing INI file reads as empty; a folder in its place is an error for the caller.
  f.files.SetParentMenu(&f.menu);
  f.files.SetIniFile(f.Path("missing.ini"));
  f.files.RebuildMenu();
  QCOMPARE(Texts(&f.menu), QStringList({"A", "B", "C"}));
  QDir().mkpath(f.Path("folder.ini"));
  f.files.SetIniFile(f.Path("folder.ini"));
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.files.AddToHistory("/x"));
}

void HistoryFilesTest::FileTheListCannotRewriteIsLeftAlone() {
  Fixture f;
  static const char raw[] = "[History Files]\n1=/a\n[Binary]\nk=v\0tail\n[After]\nx=1\n";
  const QByteArray bytes(raw, sizeof raw - 1);
  WriteFile(f.Ini(), bytes);
  f.files.RebuildMenu();
  QCOMPARE(f.files.Names(), QStringList({"/a"}));
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.files.AddToHistory("/b"));
  QCOMPARE(ReadFile(f.Ini()), bytes);
}

void HistoryFilesTest::NamesTheFileCannotHoldAreNotRecorded() {
  Fixture f;
  f.files.AddToHistory("/a");
  for (const char* bad : {"/x\n[Injected]\nk=v", "/trailing ", "/cr\rname"}) {
    f.files.AddToHistory(QString::fromUtf8(bad));
    QVERIFY(!ReadFile(f.Ini()).contains("Injected"));
    QCOMPARE(Keys(f.Ini(), 2), QStringList({"/a", ""}));
  }
}

void HistoryFilesTest::IniFileBesideTheProgramOrInConfigFolder() {
  QTemporaryDir dir;
  QCOMPARE(HistoryFiles::IniPathFor(dir.path() + "/", "hfiles.ini"), dir.path() + "/hfiles.ini");
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QCOMPARE(HistoryFiles::IniPathFor("/nonexistent/bin/", "hfiles.ini"), config + "/hfiles.ini");
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  if (!QFileInfo(dir.path()).isWritable()) {
    QCOMPARE(HistoryFiles::IniPathFor(dir.path() + "/", "hfiles.ini"), config + "/hfiles.ini");
  }
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void HistoryFilesTest::WindowRecordsOpenedFilesAtIndexSix() {
  QTemporaryDir dir;
  const QString a = WriteFile(dir.filePath("docs/a.txt"), "alpha\n");
  const QString b = WriteFile(dir.filePath("docs/b.ini"), "[s]\n");
  ScriptedToolkit tk;
  tk.programPath = dir.filePath("ostrel");
  MainWindow w(tk);
  const QString ini = dir.filePath("hfiles.ini");
  QCOMPARE(w.HFiles()->IniFile(), ini);
  QCOMPARE(w.HFiles()->LocalPath(), dir.path() + "/");
  tk.openPaths = {a};
  w.Item("mfOpen")->trigger();
  QCOMPARE(Keys(ini, 8), QStringList({a, "", "", "", "", "", "", ""}));
  QMenu* file = w.Menu("mFile");
  QCOMPARE(Texts(file).mid(5, 4), QStringList({"Save &As ...", "-", "&1 a.txt", "-"}));
  QCOMPARE(file->actions()[8], w.Item("MenuItem19"));
  // ReOpen and dropped files are recorded too; Save As is not.
  w.FormDropFiles({b});
  w.Item("mfReOpen")->trigger();
  QCOMPARE(Keys(ini, 3), QStringList({b, a, ""}));
  QCOMPARE(Texts(file).mid(6, 3), QStringList({"-", "&1 b.ini", "&2 a.txt"}));
  QTest::keyClicks(w.mText(), "x");
  w.mText()->Settle();
  tk.savePaths = {dir.filePath("docs/c.txt")};
  w.Item("mfSaveAs")->trigger();
  QCOMPARE(Keys(ini, 3), QStringList({b, a, ""}));
  QVERIFY(tk.log.filter("error").isEmpty());
  // A list that cannot be read is an error box; the file still opens.
  QFile::remove(ini);
  QDir().mkpath(ini);
  tk.answers = {Answer::No};
  tk.openPaths = {a};
  w.Item("mfOpen")->trigger();
  QCOMPARE(w.FileName(), a);
  QCOMPARE(w.StatusText(), "File " + a + " was opened");
  const QStringList errors = tk.log.filter("error");
  QCOMPARE(errors.size(), 1);
  QVERIFY2(errors[0].startsWith("error||Cannot read the recent-files list " + ini + ": "), qPrintable(errors[0]));
}

void HistoryFilesTest::WindowRebuildsAtStartUpAndOpensClickedItem() {
  QTemporaryDir dir;
  const QString a = WriteFile(dir.filePath("a.js"), "var a;\n");
  const QString b = WriteFile(dir.filePath("b.txt"), "bee\n");
  WriteFile(dir.filePath("hfiles.ini"),
            ("[History Files]\n1=" + b + "\n2=" + dir.filePath("gone.txt") + "\n3=" + a + "\n").toUtf8());
  ScriptedToolkit tk;
  tk.programPath = dir.filePath("ostrel");
  MainWindow w(tk);
  QCOMPARE(Texts(w.Menu("mFile")).mid(6, 4), QStringList({"-", "&1 b.txt", "&2 gone.txt", "&3 a.js"}));
  // Clicking an item opens its file without a dialog and records it again.
  w.HFiles()->InsertedItems()[3]->trigger();
  QCOMPARE(w.FileName(), a);
  QCOMPARE(w.StatusText(), "File " + a + " was opened");
  QVERIFY(w.Item("mvhJs")->isChecked());
  QCOMPARE(Keys(dir.filePath("hfiles.ini"), 3), QStringList({a, b, dir.filePath("gone.txt")}));
  // A missing file: nothing opens, the list stays, the status bar says why.
  w.HFiles()->InsertedItems()[3]->trigger();
  QCOMPARE(w.FileName(), a);
  QCOMPARE(w.StatusText(), "File " + dir.filePath("gone.txt") + " was not found");
  QCOMPARE(w.HFiles()->Names().size(), 3);
  // Changed text: the question comes first, and a Yes saves to the current file, not the clicked one.
  QTest::keyClicks(w.mText(), "x");
  w.mText()->Settle();
  tk.answers = {Answer::Yes};
  w.HFiles()->InsertedItems()[2]->trigger();
  QCOMPARE(w.FileName(), b);
  QCOMPARE(ReadFile(a), QByteArray("xvar a;\n"));
  QCOMPARE(ReadFile(b), QByteArray("bee\n"));
  QCOMPARE(w.mText()->Bytes(), std::string("bee\n"));
}

QTEST_MAIN(HistoryFilesTest)
#include "history_files_test.moc"
