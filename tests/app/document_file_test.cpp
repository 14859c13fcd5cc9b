// A document's file: loading and saving keep every byte and the file's line ends; saving keeps
// the file's permissions, writes through a symbolic link, and a failure changes nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <string>
#include <vector>

#include "app/document_file.h"
#include "app/editor_control.h"

using namespace ostrel;

namespace {

void WriteBytes(const QString& path, const std::string& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

std::string ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
  return f.readAll().toStdString();
}

// The permission bits a file keeps, without those Qt adds for the user running the test.
QFileDevice::Permissions OwnerGroupOther(const QString& path) {
  return QFile::permissions(path) & QFileDevice::Permissions(0x7077);
}

long EolMode(EditorControl& e) { return e.SendScintilla(QsciScintillaBase::SCI_GETEOLMODE); }

}  // namespace

class DocumentFileTest : public QObject {
  Q_OBJECT

 private slots:
  void LoadAndSaveKeepBytes();
  void LineEndIsTheFirstOneInTheText();
  void SaveKeepsPermissionsAndWritesThroughSymlinks();
  void FailuresKeepTextAndFile();
};

void DocumentFileTest::LoadAndSaveKeepBytes() {
  QTemporaryDir dir;
  struct Case {
    std::string bytes;
    long eol;
  };
  const std::vector<Case> cases = {{"", QsciScintillaBase::SC_EOL_LF},
                                   {"no line end", QsciScintillaBase::SC_EOL_LF},
                                   {"lf\nlines\n", QsciScintillaBase::SC_EOL_LF},
                                   {"crlf\r\nlines\r\n", QsciScintillaBase::SC_EOL_CRLF},
                                   {"cr\rlines\r", QsciScintillaBase::SC_EOL_CR},
                                   {"mixed\r\nends\n\r", QsciScintillaBase::SC_EOL_CRLF},
                                   {std::string("nul\0byte\n", 9), QsciScintillaBase::SC_EOL_LF},
                                   {"latin \xE4\xF6\n", QsciScintillaBase::SC_EOL_LF},
                                   {"last line open\nx", QsciScintillaBase::SC_EOL_LF},
                                   // Read in pieces, with the first CR LF split between two of them.
                                   {std::string((4 << 20) - 1, 'a') + "\r\nb\r\n", QsciScintillaBase::SC_EOL_CRLF}};
  for (const Case& c : cases) {
    const QString path = dir.filePath("f.txt");
    WriteBytes(path, c.bytes);
    EditorControl e;
    e.SetBytes("old\r\ntext\r\n");
    QVERIFY(LoadDocument(path, e));
    QVERIFY(e.Bytes() == c.bytes);
    QCOMPARE(EolMode(e), c.eol);
    QVERIFY(!e.Modified());
    QVERIFY(SaveDocument(dir.filePath("g.txt"), e));
    QVERIFY(ReadBytes(dir.filePath("g.txt")) == c.bytes);
  }
}

void DocumentFileTest::LineEndIsTheFirstOneInTheText() {
  struct Case {
    std::vector<std::string_view> pieces;
    LineEnd want;
  };
  const Case cases[] = {
      {{}, LineEnd::LF},
      {{"none"}, LineEnd::LF},
      {{"a\nb\r\n"}, LineEnd::LF},
      {{"a\r\nb\n"}, LineEnd::CRLF},
      {{"a\rb\r\n"}, LineEnd::CR},
      {{"a\r", "\nb"}, LineEnd::CRLF},
      {{"a\r", "", "\nb"}, LineEnd::CRLF},
      {{"a\r", "b\n"}, LineEnd::CR},
      {{"a\r"}, LineEnd::CR},
      {{"a", "b\r\n", "\n"}, LineEnd::CRLF},
  };
  for (const Case& c : cases) {
    LineEndDetector d;
    for (std::string_view piece : c.pieces) d.Feed(piece);
    QCOMPARE(static_cast<int>(d.Result()), static_cast<int>(c.want));
  }
}

void DocumentFileTest::SaveKeepsPermissionsAndWritesThroughSymlinks() {
  QTemporaryDir dir;
  const QString path = dir.filePath("script.sh");
  WriteBytes(path, "echo old\n");
  const QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup;
  QVERIFY(QFile::setPermissions(path, perms));
  EditorControl e;
  QVERIFY(LoadDocument(path, e));
  e.SetBytes("echo new\n");
  QVERIFY(SaveDocument(path, e));
  QCOMPARE(ReadBytes(path), std::string("echo new\n"));
  QCOMPARE(OwnerGroupOther(path), perms);

  // Saved through a link, the link stays a link and its target gets the text.
  const QString link = dir.filePath("link.sh");
  QVERIFY(QFile::link(path, link));
  e.SetBytes("echo linked\n");
  QVERIFY(SaveDocument(link, e));
  QVERIFY(QFileInfo(link).isSymLink());
  QCOMPARE(ReadBytes(path), std::string("echo linked\n"));
  QCOMPARE(OwnerGroupOther(path), perms);
}

void DocumentFileTest::FailuresKeepTextAndFile() {
  QTemporaryDir dir;
  EditorControl e;
  e.SetBytes("keep me\n");
  QString error;
  QVERIFY(!LoadDocument(dir.filePath("missing.txt"), e, &error));
  QVERIFY(!error.isEmpty());
  QCOMPARE(e.Bytes(), std::string("keep me\n"));
  // A folder is no file to read.
  error.clear();
  QVERIFY(!LoadDocument(dir.path(), e, &error));
  QVERIFY(!error.isEmpty());
  QCOMPARE(e.Bytes(), std::string("keep me\n"));
  error.clear();
  QVERIFY(!SaveDocument(dir.filePath("no/such/folder/file.txt"), e, &error));
  QVERIFY(!error.isEmpty());
  // A save that cannot replace its target (here a folder) leaves it as it was.
  QVERIFY(QDir(dir.path()).mkdir("taken"));
  QVERIFY(!SaveDocument(dir.filePath("taken"), e, &error));
  QVERIFY(QFileInfo(dir.filePath("taken")).isDir());
}

QTEST_MAIN(DocumentFileTest)
#include "document_file_test.moc"
