// A document's file: loading and saving keep every byte and the file's line ends; a file in
// another encoding than UTF-8 is edited as UTF-8 and written back in its encoding; saving keeps
// the file's permissions, writes through a symbolic link, and a failure changes nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/document_file.h"
#include "app/editor_control.h"
#include "app/text_encoding.h"
#include "encoding_samples.h"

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
  void EveryEncodingRoundTrips();
  void EditedLegacyFileSavesInItsEncoding();
  void UnencodableCharacterRefusesSave();
  void ChosenEncoding();
  void LargeFileAsksAndLoadCanStop();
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

namespace {

std::string Utf16(std::u16string_view text, bool le) {
  std::string bytes;
  for (const char16_t u : text) {
    bytes += static_cast<char>(le ? u & 0xFF : u >> 8);
    bytes += static_cast<char>(le ? u >> 8 : u & 0xFF);
  }
  return bytes;
}

std::string Utf32(std::u32string_view text, bool le) {
  std::string bytes;
  for (const char32_t c : text) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((c >> (le ? 8 * i : 24 - 8 * i)) & 0xFF);
  }
  return bytes;
}

}  // namespace

// Open + save writes the file back byte for byte in every encoding, while the editor holds the
// text as UTF-8 (what the highlighters read).
void DocumentFileTest::EveryEncodingRoundTrips() {
  using test::kRussian;
  const std::string western = test::kWestern;
  const std::u16string text16 = u"Grüße, Ёлка, 日本, 😀\r\nline two\r\n";
  const std::u32string text32 = U"Grüße, Ёлка, 日本, 😀\r\nline two\r\n";
  const std::string text8 = "Grüße, Ёлка, 日本, 😀\r\nline two\r\n";
  // A legacy byte far after the first piece read: the file is found not to be UTF-8 late.
  const std::string lateAscii(5 << 20, 'a');
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;  // what the editor holds; empty: the bytes themselves
    QString encoding;  // the name found, empty when either of two is fine
  };
  const std::vector<Case> cases = {
      {"utf-8", text8, text8, "UTF-8"},
      {"utf-8 with bom", "\xEF\xBB\xBF" + text8, text8, "UTF-8 with BOM"},
      {"utf-16 le", "\xFF\xFE" + Utf16(text16, true), text8, "UTF-16 LE"},
      {"utf-16 be", "\xFE\xFF" + Utf16(text16, false), text8, "UTF-16 BE"},
      {"utf-32 le", std::string("\xFF\xFE\0\0", 4) + Utf32(text32, true), text8, "UTF-32 LE"},
      {"utf-32 be", std::string("\0\0\xFE\xFF", 4) + Utf32(text32, false), text8, "UTF-32 BE"},
      {"windows-1251", test::kRussianWindows1251, kRussian, "Windows-1251"},
      {"koi8-r", test::kRussianKoi8R, kRussian, "KOI8-R"},
      {"iso-8859-1", test::kWesternLatin1, western, ""},
      {"windows-1251 late", lateAscii + "\n" + test::kRussianWindows1251, lateAscii + "\n" + kRussian, "Windows-1251"},
      {"utf-8 bom, then not utf-8", "\xEF\xBB\xBFok \xE4\n", "", "Bytes"},
      {"utf-16 bom, odd length",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       "", "Bytes"},
      {"binary: nul", std::string("ELF\0\1\2\x80\xFF", 8), "", "Bytes"},
      {"binary: control bytes", "\x01\x02\x03\x04\x05\x06\x07 ab", "", "Bytes"},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    const QString path = dir.filePath("f.txt");
    WriteBytes(path, c.bytes);
    EditorControl e;
    QVERIFY2(LoadDocument(path, e), c.name);
    if (!c.encoding.isEmpty()) QCOMPARE(e.FileEncoding().Name(), c.encoding);
    QVERIFY2(e.Bytes() == (c.text.empty() ? c.bytes : c.text), c.name);
    QVERIFY(!e.Modified());
    QVERIFY(SaveDocument(dir.filePath("g.txt"), e));
    QVERIFY2(ReadBytes(dir.filePath("g.txt")) == c.bytes, c.name);
  }
  // Western text is one of the two 8-bit encodings that give it the same characters.
  EditorControl e;
  WriteBytes(dir.filePath("w.txt"), test::kWesternLatin1);
  QVERIFY(LoadDocument(dir.filePath("w.txt"), e));
  QVERIFY2(QStringList({"ISO-8859-1", "Windows-1252", "ISO-8859-15"}).contains(e.FileEncoding().Name()),
           qPrintable(e.FileEncoding().Name()));
}

void DocumentFileTest::EditedLegacyFileSavesInItsEncoding() {
  QTemporaryDir dir;
  const QString path = dir.filePath("ru.txt");
  WriteBytes(path, test::kRussianWindows1251);
  EditorControl e;
  QVERIFY(LoadDocument(path, e));
  e.setCursorPosition(3, 0);
  e.insert(QStringLiteral("Ещё строка.\n"));
  QVERIFY(e.Modified());
  QVERIFY(SaveDocument(path, e));
  QVERIFY(ReadBytes(path) == std::string(test::kRussianWindows1251) + "\xC5\xF9\xB8 \xF1\xF2\xF0\xEE\xEA\xE0.\n");
}

// A character the file's encoding cannot hold is never written as something else.
void DocumentFileTest::UnencodableCharacterRefusesSave() {
  QTemporaryDir dir;
  const QString path = dir.filePath("ru.txt");
  WriteBytes(path, test::kRussianKoi8R);
  EditorControl e;
  QVERIFY(LoadDocument(path, e));
  e.setCursorPosition(2, 5);
  e.insert(QStringLiteral("日"));
  QString error;
  QVERIFY(!SaveDocument(path, e, &error));
  QCOMPARE(error, QStringLiteral("line 3 holds a character that KOI8-R cannot hold"));
  QVERIFY(ReadBytes(path) == test::kRussianKoi8R);
  QCOMPARE(FirstUnencodableLine(e.BytesView(), e.FileEncoding()), 3);
  // In UTF-8 it saves.
  e.SetFileEncoding({});
  QVERIFY(SaveDocument(path, e, &error));
  QVERIFY(QString::fromStdString(ReadBytes(path)).contains(QStringLiteral("日")));
}

// Reading in a chosen encoding: bytes that are not text in it leave the editor as it was.
void DocumentFileTest::ChosenEncoding() {
  QTemporaryDir dir;
  const QString path = dir.filePath("ru.txt");
  WriteBytes(path, test::kRussianWindows1251);
  EditorControl e;
  const TextEncoding koi8 = *EncodingNamed("KOI8-R");
  QVERIFY(LoadDocument(path, e, nullptr, &koi8));
  QCOMPARE(e.FileEncoding(), koi8);
  QVERIFY(e.Bytes() != test::kRussian);
  QVERIFY(SaveDocument(dir.filePath("again.txt"), e));
  QVERIFY(ReadBytes(dir.filePath("again.txt")) == test::kRussianWindows1251);

  QString error;
  const TextEncoding utf8;
  const std::string before = e.Bytes();
  QVERIFY(!LoadDocument(path, e, &error, &utf8));
  QCOMPARE(error, QStringLiteral("its bytes are not UTF-8 text"));
  QVERIFY(e.Bytes() == before);
  QCOMPARE(e.FileEncoding(), koi8);

  // A byte order mark is the chosen encoding's own, or the file has none.
  WriteBytes(path, std::string("\xFF\xFE"
                               "a\0",
                               4));
  const TextEncoding utf16{TextEncoding::Form::Utf16LE, true};
  QVERIFY(LoadDocument(path, e, nullptr, &utf16));
  QCOMPARE(e.Bytes(), std::string("a"));
  QCOMPARE(e.FileEncoding().Name(), QStringLiteral("UTF-16 LE"));
  WriteBytes(path, std::string("a\0b\0", 4));
  QVERIFY(LoadDocument(path, e, nullptr, &utf16));
  QCOMPARE(e.Bytes(), std::string("ab"));
  QCOMPARE(e.FileEncoding().Name(), QStringLiteral("UTF-16 LE without BOM"));
  QVERIFY(SaveDocument(path, e));
  QVERIFY(ReadBytes(path) == std::string("a\0b\0", 4));
}

void DocumentFileTest::LargeFileAsksAndLoadCanStop() {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.txt");
  std::string bytes;  // three pieces
  while (bytes.size() < (9 << 20)) bytes += std::string(99, 'a') + "\n";
  WriteBytes(path, bytes);
  const auto size = static_cast<qint64>(bytes.size());

  // More than half of the free memory: the caller is asked with both sizes; No keeps the text.
  EditorControl e;
  e.SetBytes("keep me\n");
  qint64 askedFile = 0, askedFree = 0;
  LoadHooks hooks;
  hooks.availableMemory = 2 * size - 1;
  hooks.confirmLarge = [&](qint64 fileBytes, qint64 freeBytes) {
    askedFile = fileBytes;
    askedFree = freeBytes;
    return false;
  };
  QString error = QStringLiteral("stale");
  QVERIFY(!LoadDocument(path, e, &error, hooks));
  QVERIFY(error.isEmpty());
  QCOMPARE(askedFile, size);
  QCOMPARE(askedFree, 2 * size - 1);
  QCOMPARE(e.Bytes(), std::string("keep me\n"));
  // Yes opens it; with twice the room nobody is asked.
  hooks.confirmLarge = [](qint64, qint64) { return true; };
  QVERIFY(LoadDocument(path, e, &error, hooks));
  QVERIFY(e.Bytes() == bytes);
  askedFile = 0;
  hooks.availableMemory = 2 * size;
  hooks.confirmLarge = [&](qint64 fileBytes, qint64) { return (askedFile = fileBytes) < 0; };
  QVERIFY(LoadDocument(path, e, &error, hooks));
  QCOMPARE(askedFile, 0);

  // Progress grows to the size; stopping it leaves an empty, unmodified text, never half the file.
  std::vector<qint64> seen;
  hooks.progress = [&](qint64 done, qint64 total) {
    seen.push_back(done);
    return total == size;
  };
  QVERIFY(LoadDocument(path, e, &error, hooks));
  QVERIFY(seen.size() >= 2 && std::is_sorted(seen.begin(), seen.end()) && seen.back() == size);
  hooks.progress = [](qint64 done, qint64) { return done < (4 << 20); };
  QVERIFY(!LoadDocument(path, e, &error, hooks));
  QVERIFY(error.isEmpty());
  QVERIFY(e.Bytes().empty());
  QVERIFY(!e.Modified());
}

QTEST_MAIN(DocumentFileTest)
#include "document_file_test.moc"
