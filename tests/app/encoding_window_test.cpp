// File encodings through the window: open + Save As writes every encoding back byte for byte, an
// edited 8-bit file saves in its encoding, a character that does not fit is refused with its line,
// View > Encoding reopens and saves in a chosen encoding, binary files stay bytes, and the status
// bar shows the encoding.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/editor_control.h"
#include "app/main_window.h"
#include "app/recovery.h"
#include "encoding_samples.h"
#include "scripted_toolkit.h"
#include "test_files.h"

using namespace ostrel;
using ostrel::test::ReadFile;
using ostrel::test::WriteFile;
using ostrel::test::ScriptedToolkit;
using Answer = Toolkit::Answer;

namespace {

void Open(MainWindow& w, ScriptedToolkit& tk, const QString& path) {
  tk.openPaths = {path};
  w.Item("mfOpen")->trigger();
}

// Puts UTF-8 text at the start of a line, as typing would.
void InsertAt(MainWindow& w, int line, const QString& text) {
  w.mText()->setCursorPosition(line, 0);
  w.mText()->insert(text);
  w.mText()->Settle();
}

QByteArray Utf16(const QString& text, bool le) {
  QByteArray bytes;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    bytes += static_cast<char>(le ? u & 0xFF : u >> 8);
    bytes += static_cast<char>(le ? u >> 8 : u & 0xFF);
  }
  return bytes;
}

const QByteArray kRussian(test::kRussian);
const QByteArray kRussian1251(test::kRussianWindows1251);
const QByteArray kRussianKoi8(test::kRussianKoi8R);

}  // namespace

class EncodingWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void EveryEncodingRoundTrips();
  void EditedWindows1251SavesInWindows1251();
  void UnencodableCharacterIsRefusedWithItsLine();
  void ReopenWithEncoding();
  void SaveWithEncoding();
  void BinaryFileStaysBytes();
  void EncodingMenuMarksTheFileEncoding();
  void RecoveryRecordHoldsTheDecodedText();
};

void EncodingWindowTest::EveryEncodingRoundTrips() {
  const QString mixed = QStringLiteral("Grüße, Ёлка, 日本\r\nline two\r\n");
  struct Case {
    QString name;
    QByteArray bytes;
    QByteArray text;  // the editor's UTF-8
    QString field;
  };
  const QList<Case> cases = {
      {"utf-8", mixed.toUtf8(), mixed.toUtf8(), "UTF-8"},
      {"utf-8 with bom", "\xEF\xBB\xBF" + mixed.toUtf8(), mixed.toUtf8(), "UTF-8 with BOM"},
      {"utf-16 le", "\xFF\xFE" + Utf16(mixed, true), mixed.toUtf8(), "UTF-16 LE"},
      {"utf-16 be", "\xFE\xFF" + Utf16(mixed, false), mixed.toUtf8(), "UTF-16 BE"},
      {"windows-1251", kRussian1251, kRussian, "Windows-1251"},
      {"koi8-r", kRussianKoi8, kRussian, "KOI8-R"},
      {"iso-8859-1", test::kWesternLatin1, test::kWestern, ""},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    ScriptedToolkit tk;
    MainWindow w(tk);
    const QString path = WriteFile(dir, c.name + ".txt", c.bytes);
    Open(w, tk, path);
    QVERIFY2(w.mText()->Bytes() == c.text.toStdString(), qPrintable(c.name));
    if (!c.field.isEmpty()) QCOMPARE(w.EncodingField(), c.field);
    const QString copy = dir.filePath(c.name + " copy.txt");
    tk.savePaths = {copy};
    w.Item("mfSaveAs")->trigger();
    QVERIFY2(ReadFile(copy) == c.bytes, qPrintable(c.name));
    QVERIFY(!tk.log.join('\n').contains("question"));
  }
}

void EncodingWindowTest::EditedWindows1251SavesInWindows1251() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "ru.txt", kRussian1251);
  ScriptedToolkit tk;
  MainWindow w(tk);
  Open(w, tk, path);
  InsertAt(w, 3, QStringLiteral("Ещё строка.\n"));
  QVERIFY(w.TextChanged());
  w.Item("mfSave")->trigger();
  QVERIFY(!w.TextChanged());
  QCOMPARE(ReadFile(path), kRussian1251 + "\xC5\xF9\xB8 \xF1\xF2\xF0\xEE\xEA\xE0.\n");
  QCOMPARE(w.EncodingField(), QStringLiteral("Windows-1251"));
}

void EncodingWindowTest::UnencodableCharacterIsRefusedWithItsLine() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "ru.txt", kRussianKoi8);
  ScriptedToolkit tk;
  MainWindow w(tk);
  w.show();
  Open(w, tk, path);
  InsertAt(w, 1, QStringLiteral("€ "));
  const QStringList question = {
      "choice|Save as UTF-8/Cancel|1",
      "question|Oops!|Line 2 holds a character that KOI8-R cannot hold, so the file cannot be saved in KOI8-R.\n\n"
      "Save it as UTF-8 instead?"};
  // No: nothing is written and the text stays changed.
  tk.answers = {Answer::No};
  w.Item("mfSave")->trigger();
  QVERIFY(tk.log.value(0).startsWith("open|Open file|"));
  QCOMPARE(tk.log.mid(1), question);
  QCOMPARE(ReadFile(path), kRussianKoi8);
  QVERIFY(w.TextChanged());
  QVERIFY(w.windowTitle().endsWith('*'));
  QCOMPARE(w.EncodingField(), QStringLiteral("KOI8-R"));
  // Closing asks to save; the refusal keeps the window open.
  tk.answers = {Answer::Yes, Answer::No};
  QVERIFY(!w.close());
  QCOMPARE(ReadFile(path), kRussianKoi8);
  // Yes: the file is written in UTF-8.
  tk.log.clear();
  tk.answers = {Answer::Yes};
  w.Item("mfSave")->trigger();
  QCOMPARE(tk.log, question);
  QByteArray expected = kRussian;
  expected.insert(expected.indexOf('\n') + 1, "€ ");
  QCOMPARE(ReadFile(path), expected);
  QVERIFY(!w.TextChanged());
  QCOMPARE(w.EncodingField(), QStringLiteral("UTF-8"));
}

void EncodingWindowTest::ReopenWithEncoding() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "ru.txt", kRussian1251);
  ScriptedToolkit tk;
  MainWindow w(tk);
  Open(w, tk, path);
  QCOMPARE(w.mText()->Bytes(), kRussian.toStdString());
  // Read as KOI8-R the same bytes are other letters; saving gives back the same bytes.
  w.Item("mverKOI8R")->trigger();
  QCOMPARE(w.EncodingField(), QStringLiteral("KOI8-R"));
  QVERIFY(w.mText()->Bytes() != kRussian.toStdString());
  QCOMPARE(w.StatusText(), QStringLiteral("File %1 was reopened as KOI8-R").arg(path));
  QVERIFY(!w.TextChanged());
  // With changes the save question comes first; No gives them up.
  InsertAt(w, 0, QStringLiteral("x"));
  tk.log.clear();
  tk.answers = {Answer::No};
  w.Item("mverWindows1251")->trigger();
  QCOMPARE(tk.log, QStringList({"question|Oops!|Save this file?\n\n" + path}));
  QCOMPARE(w.mText()->Bytes(), kRussian.toStdString());
  QCOMPARE(w.EncodingField(), QStringLiteral("Windows-1251"));
  QVERIFY(!w.TextChanged());
  QVERIFY(!w.windowTitle().endsWith('*'));
  QCOMPARE(ReadFile(path), kRussian1251);
  // Bytes that are not text in the chosen encoding: an error, and the text stays, changes and all.
  InsertAt(w, 0, QStringLiteral("y"));
  tk.log.clear();
  tk.answers = {Answer::No};
  w.Item("mverUTF8")->trigger();
  QCOMPARE(tk.log, QStringList({"question|Oops!|Save this file?\n\n" + path,
                                "error||File " + path + " could not be reopened: its bytes are not UTF-8 text"}));
  QCOMPARE(w.mText()->Bytes(), "y" + kRussian.toStdString());
  QVERIFY(w.TextChanged());
  QCOMPARE(w.EncodingField(), QStringLiteral("Windows-1251"));
}

void EncodingWindowTest::SaveWithEncoding() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "ru.txt", kRussian);
  ScriptedToolkit tk;
  MainWindow w(tk);
  Open(w, tk, path);
  QCOMPARE(w.EncodingField(), QStringLiteral("UTF-8"));
  // Written at once, though the text is unchanged.
  w.Item("mvesUTF16LE")->trigger();
  QCOMPARE(ReadFile(path), "\xFF\xFE" + Utf16(QString::fromUtf8(kRussian), true));
  QCOMPARE(w.EncodingField(), QStringLiteral("UTF-16 LE"));
  QCOMPARE(w.StatusText(), QStringLiteral("File %1 was saved in UTF-16 LE").arg(path));
  w.Item("mvesWindows1251")->trigger();
  QCOMPARE(ReadFile(path), kRussian1251);
  QCOMPARE(w.EncodingField(), QStringLiteral("Windows-1251"));
  // Cyrillic does not fit Latin-1: refused on line 1, and the file and its encoding stay.
  tk.log.clear();
  tk.answers = {Answer::No};
  w.Item("mvesISO88591")->trigger();
  QCOMPARE(tk.log.size(), 2);
  QVERIFY(tk.log[1].startsWith("question|Oops!|Line 1 holds a character that ISO-8859-1 cannot hold"));
  QCOMPARE(ReadFile(path), kRussian1251);
  QCOMPARE(w.EncodingField(), QStringLiteral("Windows-1251"));
  // A new text saved with an encoding goes through Save As.
  w.Item("mfNew")->trigger();
  QCOMPARE(w.EncodingField(), QStringLiteral("UTF-8"));
  InsertAt(w, 0, QStringLiteral("Ёж"));
  const QString other = dir.filePath("new.txt");
  tk.savePaths = {other};
  w.Item("mvesKOI8R")->trigger();
  QCOMPARE(ReadFile(other), QByteArray("\xB3\xD6"));
  QCOMPARE(w.FileName(), other);
  QCOMPARE(w.EncodingField(), QStringLiteral("KOI8-R"));
}

void EncodingWindowTest::BinaryFileStaysBytes() {
  QTemporaryDir dir;
  static const char raw[] =
      "\x7F"
      "ELF\x02\x01\x01\0\0\0\xFF\xFE\xC3(text)\n\x80\x81";
  const QByteArray bytes(raw, sizeof raw - 1);
  const QString path = WriteFile(dir, "program", bytes);
  ScriptedToolkit tk;
  MainWindow w(tk);
  Open(w, tk, path);
  QCOMPARE(w.EncodingField(), QStringLiteral("Binary file, shown as bytes"));
  QCOMPARE(w.mText()->Bytes(), bytes.toStdString());
  const QString copy = dir.filePath("copy");
  tk.savePaths = {copy};
  w.Item("mfSaveAs")->trigger();
  QCOMPARE(ReadFile(copy), bytes);
  // An edit changes only what it touches.
  InsertAt(w, 1, QStringLiteral("x"));
  w.Item("mfSave")->trigger();
  QByteArray edited = bytes;
  edited.insert(bytes.indexOf('\n') + 1, 'x');
  QCOMPARE(ReadFile(copy), edited);
}

// Opening View > Encoding checks the file's encoding in both lists; a screenshot shows the menu.
void EncodingWindowTest::EncodingMenuMarksTheFileEncoding() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "ru.txt", "\xEF\xBB\xBF" + kRussian);
  ScriptedToolkit tk;
  MainWindow w(tk);
  w.move(0, 0);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  Open(w, tk, path);
  QCOMPARE(w.EncodingField(), QStringLiteral("UTF-8 with BOM"));

  QMenu* view = w.Menu("mView");
  QMenu* encoding = w.Menu("mvEnc");
  QMenu* save = w.Menu("mveSave");
  view->popup(w.menuBar()->mapToGlobal(w.menuBar()->actionGeometry(view->menuAction()).bottomLeft()));
  encoding->popup(view->mapToGlobal(view->actionGeometry(encoding->menuAction()).topRight()));
  save->popup(encoding->mapToGlobal(encoding->actionGeometry(save->menuAction()).topRight()));
  QCoreApplication::processEvents();
  QVERIFY(w.Item("mvesUTF8withBOM")->isChecked());
  QVERIFY(w.Item("mverUTF8")->isChecked());
  QVERIFY(!w.Item("mvesUTF8")->isChecked());
  QVERIFY(w.Item("mveReopen")->isEnabled());
  QStringList items;
  for (QAction* a : save->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
  QCOMPARE(items.mid(0, 8), QStringList({"UTF-8", "UTF-8 with BOM", "UTF-16 LE", "UTF-16 BE", "UTF-32 LE", "UTF-32 BE",
                                         "-", "ISO-8859-1"}));
  QVERIFY(items.contains("Windows-1251") && items.contains("KOI8-R") && items.contains("Windows-1252") &&
          items.contains("ISO-8859-15"));
  QVERIFY(!w.Menu("mveReopen")->actions().contains(w.Item("mvesUTF8withBOM")));

  // The window with its open menus, as one picture.
  const QRect area = w.frameGeometry().united(view->geometry()).united(encoding->geometry()).united(save->geometry());
  QPixmap shot(area.size());
  shot.fill(Qt::white);
  QPainter painter(&shot);
  painter.drawPixmap(w.geometry().topLeft() - area.topLeft(), w.grab());
  for (QMenu* menu : {view, encoding, save})
    painter.drawPixmap(menu->geometry().topLeft() - area.topLeft(), menu->grab());
  painter.end();
  QDir().mkpath(QStringLiteral(OSTREL_TEST_OUTPUT));
  const QString file = QStringLiteral(OSTREL_TEST_OUTPUT "/encoding_menu.png");
  QVERIFY(shot.save(file));
  QVERIFY(QFileInfo(file).size() > 0);
  save->hide();
  encoding->hide();
  view->hide();

  // A new text has no file to read again.
  w.Item("mfNew")->trigger();
  emit encoding->aboutToShow();
  QVERIFY(!w.Item("mveReopen")->isEnabled());
  QVERIFY(w.Item("mvesUTF8")->isChecked());
}

// The crash-recovery record of an edited file rebuilds the text on screen, whatever the file's
// encoding (its bytes on disk are not the text's).
void EncodingWindowTest::RecoveryRecordHoldsTheDecodedText() {
  QTemporaryDir dir;
  const QList<QByteArray> files = {kRussian, kRussian1251, "\xEF\xBB\xBF" + kRussian,
                                   "\xFF\xFE" + Utf16(QString::fromUtf8(kRussian), true)};
  for (const QByteArray& bytes : files) {
    const QString path = WriteFile(dir, "ru.txt", bytes);
    ScriptedToolkit tk;
    MainWindow w(tk);
    Open(w, tk, path);
    QVERIFY(w.Recovery() != nullptr);
    w.mText()->setSelection(1, 0, 1, 2);
    w.mText()->removeSelectedText();
    InsertAt(w, 2, QStringLiteral("Ёж "));
    QVERIFY(w.Recovery()->Active());
    w.SyncRecovery();
    const std::optional<RecoveredText> recovered = RecoverRecord(w.Recovery()->RecordPath());
    QVERIFY(recovered.has_value());
    QVERIFY2(recovered->problems.isEmpty(), qPrintable(recovered->problems.join(' ')));
    QCOMPARE(recovered->text, w.mText()->Bytes());
  }
}

QTEST_MAIN(EncodingWindowTest)
#include "encoding_window_test.moc"
