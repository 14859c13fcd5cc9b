// The window's language: the PO catalogue reader, the choice of the language from --lang and the
// environment, and the window with the Russian catalogue the program ships.
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QtTest>
#include <map>

#include "app/main_window.h"
#include "app/po_translator.h"
#include "app/text_encoding.h"
#include "app/translations.h"
#include "highlight/highlighter_strings.h"
#include "recent/history_files.h"
#include "scripted_toolkit.h"

using namespace ostrel;
using ostrel::test::ScriptedToolkit;

// Checks PoTranslator and WantedLanguages on their own, then both through InstallTranslations with
// a real MainWindow. The wanted languages form a list from the most to the least specific;
// InstallTranslations takes the first with a usable catalogue and returns its name, or an empty
// string. Installing changes state that outlives a window, namely the application's translators
// and the highlighter strings. The Russian test therefore undoes both at its end, and the English
// test after it relies on that. Windows are built after the installation, since their captions are
// expected in the chosen language from the start.
class TranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  // Keeps the settings file that init removes apart from the user's own.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void init() { QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/hfiles.ini"); }
  void ReadsEntriesAndLeavesOutUnfinishedOnes();
  void BrokenCatalogueHoldsNothing();
  void LanguageFromOptionOrEnvironmentInGettextOrder();
  void RussianWindowEverywhere();
  void UnknownLanguageStaysEnglish();
};

void TranslationsTest::ReadsEntriesAndLeavesOutUnfinishedOnes() {
  // In a raw string the backslashes reach the reader untouched, so undoing \" and \n and \t is the
  // reader's work, not the compiler's.
  const QByteArray po = R"(# a comment
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

#: src/app/main_window.cpp
msgid "Oops!"
msgstr "Внимание!"

msgid "Two "
"lines"
msgstr "Две "
"строки"

msgid "Say \"%1\"\n\tnow"
msgstr "Скажи «%1»\n\tсейчас"

#, fuzzy
msgid "Exit"
msgstr "Вход"

msgid "Untranslated"
msgstr ""

msgid "One file"
msgid_plural "%n files"
msgstr[0] "%n файл"
msgstr[1] "%n файла"
msgctxt "highlighterstrings.str_attrcomment"
msgid "Comment"
msgstr "Комментарий"
msgid "Undo"
msgstr "Отменить"
)";
  PoTranslator t;
  QVERIFY(t.LoadText(po));
  QCOMPARE(t.Translation("Oops!"), std::optional<QString>(QString::fromUtf8("Внимание!")));
  QCOMPARE(t.Translation("Two lines"), std::optional<QString>(QString::fromUtf8("Две строки")));
  QCOMPARE(t.Translation("Say \"%1\"\n\tnow"), std::optional<QString>(QString::fromUtf8("Скажи «%1»\n\tсейчас")));
  // A fuzzy or empty translation, a plural and the header are not used.
  QVERIFY(!t.Translation("Exit"));
  QVERIFY(!t.Translation("Untranslated"));
  QVERIFY(!t.Translation("One file"));
  // The header is the entry with an empty msgid; looking up an empty string must not return it.
  QVERIFY(!t.Translation(""));
  // An entry with a context is found by the context; entries follow each other without blank lines.
  QCOMPARE(t.ByContext("highlighterstrings.str_attrcomment"), std::optional<QString>(QString::fromUtf8("Комментарий")));
  // An entry with a context is kept out of the plain lookup, so the same word can be translated
  // differently elsewhere.
  QVERIFY(!t.Translation("Comment"));
  QCOMPARE(t.Translation("Undo"), std::optional<QString>(QString::fromUtf8("Отменить")));
  // The five are "Oops!", the joined "Two lines", the one with escapes, "Comment" by its context,
  // and "Undo".
  QCOMPARE(t.Count(), 5);
  // Qt asks with a context: only the program's own is answered, Qt's widgets keep theirs.
  QCOMPARE(t.translate("ostrel", "Oops!"), QString::fromUtf8("Внимание!"));
  // An empty result tells Qt that there is no translation here.
  QCOMPARE(t.translate("QMessageBox", "Oops!"), QString());
  QCOMPARE(t.translate("ostrel", "Not there"), QString());
}

void TranslationsTest::BrokenCatalogueHoldsNothing() {
  PoTranslator t;
  QVERIFY(!t.LoadText("msgid \"Oops!\"\nmsgstr \"open quote\n"));
  QVERIFY(t.isEmpty());
  // A good entry stands before the bad line, yet the catalogue must end up empty: loading is all
  // or nothing.
  QVERIFY(!t.LoadText("msgid \"a\"\nmsgstr \"b\"\nnonsense here\n"));
  QVERIFY(t.isEmpty());
  QVERIFY(!t.LoadFile("/nonexistent/ru.po"));
}

void TranslationsTest::LanguageFromOptionOrEnvironmentInGettextOrder() {
  struct Case {
    const char* what;
    QString option;
    // Stands in for the process environment, which WantedLanguages reads only through the function
    // it is given, so no real variable has to be changed.
    std::map<std::string, QString> environment;
    QStringList expected;
  };
  // Every locale is widened step by step, pt_BR.UTF-8 giving pt_BR and then pt. LANGUAGE is split
  // at colons and replaces the locale's own entries, so uk:ru_RU with a German LANG yields uk,
  // ru_RU, ru and no de. It counts only when a locale other than C or POSIX is set.
  const Case cases[] = {
      {"option wins", "ru", {{"LANG", "de_DE.UTF-8"}}, {"ru"}},
      {"option with territory and encoding", "pt_BR.UTF-8", {}, {"pt_BR.UTF-8", "pt_BR", "pt"}},
      {"LANG alone", "", {{"LANG", "ru_RU.UTF-8"}}, {"ru_RU.UTF-8", "ru_RU", "ru"}},
      {"LC_ALL before LC_MESSAGES before LANG",
       "",
       {{"LC_ALL", "fr_FR"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "ru_RU"}},
       {"fr_FR", "fr"}},
      {"LC_MESSAGES before LANG", "", {{"LC_MESSAGES", "de_DE"}, {"LANG", "ru_RU"}}, {"de_DE", "de"}},
      {"LANGUAGE list before the locale",
       "",
       {{"LANGUAGE", "uk:ru_RU"}, {"LANG", "de_DE.UTF-8"}},
       {"uk", "ru_RU", "ru"}},
      {"LANGUAGE ignored in the C locale", "", {{"LANGUAGE", "ru"}, {"LANG", "C"}}, {}},
      {"LANGUAGE ignored without a locale", "", {{"LANGUAGE", "ru"}}, {}},
      {"POSIX", "", {{"LC_ALL", "POSIX"}, {"LANG", "ru_RU"}}, {}},
      {"modifier", "", {{"LANG", "sr_RS@latin"}}, {"sr_RS@latin", "sr_RS", "sr"}},
  };
  for (const Case& c : cases) {
    const auto environment = [&](const char* name) {
      // An unset variable reads as an empty string, so the two cases are treated alike.
      const auto it = c.environment.find(name);
      return it != c.environment.end() ? it->second : QString();
    };
    QVERIFY2(WantedLanguages(c.option, environment) == c.expected,
             qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what),
                                                     WantedLanguages(c.option, environment).join(','))));
  }
}

void TranslationsTest::RussianWindowEverywhere() {
  QCOMPARE(
      InstallTranslations(*QCoreApplication::instance(), {"ru_RU.UTF-8", "ru_RU", "ru"}, QStringLiteral(OSTREL_PO_DIR)),
      QStringLiteral("ru"));
  ScriptedToolkit tk;
  MainWindow w(tk);
  // Every menu of the menu bar and every item in it, submenus included, is in Russian (the
  // language names of View > Syntax HighLight and the encodings' names excepted).
  const auto isEnglish = [](const QString& text) {
    // Latin letters alone mark a text as untranslated. A Russian caption with a Latin name in it
    // passes, and so does one without letters, such as "&?".
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))) &&
           !text.contains(QRegularExpression(QString::fromUtf8("[А-Яа-яЁё]")));
  };
  QStringList englishLeft;
  // A std::function, because the lambda calls itself for submenus and cannot name itself while its
  // type is still being deduced.
  std::function<void(QMenu*)> check = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->isSeparator() || a->text().isEmpty()) continue;
      if (isEnglish(a->text())) englishLeft << menu->objectName() + QLatin1Char('/') + a->text();
      // These three submenus hold names that stay as they are. Their own captions are still
      // checked, but their items are not visited.
      const bool names = a->objectName() == QLatin1String("mvHL") || a->objectName() == QLatin1String("mveReopen") ||
                         a->objectName() == QLatin1String("mveSave");
      if (a->menu() != nullptr && !names) check(a->menu());
    }
  };
  QStringList titles;
  for (QAction* top : w.menuBar()->actions()) {
    titles << top->text();
    check(top->menu());
  }
  QCOMPARE(titles, QStringList({"&Файл", "&Правка", "П&оиск", "&Вид", "&?"}));
  QVERIFY2(englishLeft.isEmpty(), qPrintable(englishLeft.join(QStringLiteral(", "))));
  QCOMPARE(w.Item("mfOpen")->text(), QString::fromUtf8("&Открыть ..."));
  // The toolbar shows a caption without its access key; a name stays a name.
  QCOMPARE(w.Item("mfReOpen")->iconText(), QString::fromUtf8("Открыть заново"));
  QCOMPARE(w.Item("mverWindows1251")->text(), QStringLiteral("Windows-1251"));
  QCOMPARE(w.Item("mvesUTF16LE")->text(), QStringLiteral("UTF-16 LE"));
  const TextEncoding utf16{TextEncoding::Form::Utf16LE, false};
  QCOMPARE(utf16.ShownName(), QString::fromUtf8("UTF-16 LE без BOM"));
  // Name stays English in every language because encodings are looked up by it; only ShownName
  // follows the catalogue.
  QCOMPARE(utf16.Name(), QStringLiteral("UTF-16 LE without BOM"));
  QCOMPARE(w.Item("mvhNone")->text(), QString::fromUtf8("Нет"));
  QCOMPARE(w.Item("mfSave")->toolTip(), QString::fromUtf8("Сохранить текущий файл"));
  // Labels are translated, while the patterns after each bar must stay as they are for the filter
  // to match files.
  QVERIFY(w.SumFilter().startsWith(QString::fromUtf8("Все поддерживаемые типы|*.txt;")));
  QVERIFY(w.SumFilter().contains(QString::fromUtf8("|Файлы Pascal (*.pas,*.pp,*.dpr,*.dpk,*.inc)|*.pas;")));
  QCOMPARE(QString::fromStdString(str_attrcomment.text), QString::fromUtf8("Комментарий"));
  // The close question.
  tk.answers = {Toolkit::Answer::No};
  QVERIFY(!w.close());
  QCOMPARE(tk.log.value(0), QString::fromUtf8("question|Внимание!|Вы действительно хотите выйти?"));
  // The window's title and the storage names stay as they are.
  QCOMPARE(w.windowTitle(), QStringLiteral("unknown.txt - Ostrel v0.2.6 by Wexdrol"));
  // This key names the section in hfiles.ini. If it were translated, a list saved under one
  // language would not be found under another.
  QCOMPARE(w.HFiles()->IniKey(), QStringLiteral("History Files"));

  // Each translator is taken off the application before it is deleted. Otherwise the next test
  // would still get Russian captions.
  for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
  // Removing the translators does not bring these strings back, as they were overwritten in place.
  ResetHighlighterStrings();
}

void TranslationsTest::UnknownLanguageStaysEnglish() {
  // xx_YY yields candidates but no catalogue matches them, which is a normal result and not an
  // error.
  QCOMPARE(
      InstallTranslations(*QCoreApplication::instance(), WantedLanguages("xx_YY", {}), QStringLiteral(OSTREL_PO_DIR)),
      QString());
  // The language is known this time, but the folder is missing; the outcome is the same.
  QCOMPARE(InstallTranslations(*QCoreApplication::instance(), {"ru"}, QStringLiteral("/nonexistent")), QString());
  ScriptedToolkit tk;
  MainWindow w(tk);
  QCOMPARE(w.Menu("mFile")->title(), QStringLiteral("&File"));
  tk.answers = {Toolkit::Answer::No};
  QVERIFY(!w.close());
  QCOMPARE(tk.log.value(0), QStringLiteral("question|Oops!|Do you really want to exit?"));
  // Also confirms that the highlighter strings hold their English text again after the Russian
  // test.
  QCOMPARE(QString::fromStdString(str_attrcomment.text), QStringLiteral("Comment"));
}

QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
