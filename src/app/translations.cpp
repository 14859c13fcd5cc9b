/*
 * Turns the wanted language into an ordered list of catalogue names, then installs the first one
 * that can be used. WantedLanguages builds the list from the option or, failing that, the
 * environment; InstallTranslations walks it in order, so a name's place in the list decides which
 * language wins. The translators it installs are children of the application and live until that
 * is destroyed.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include "app/po_translator.h"
#include "highlight/highlighter_strings.h"

namespace ostrel {

namespace {

// "ru_RU.UTF-8@mod", then "ru_RU", then "ru".
void AddWithShorterForms(QStringList& names, QString name) {
  name = name.trimmed();
  if (name.isEmpty()) return;
  const auto add = [&](const QString& n) {
    if (!n.isEmpty() && !names.contains(n)) names << n;
  };
  add(name);
  // "de_DE.UTF-8" is cut at 5 to "de_DE" and then at 2 to "de"; the lambda drops empty and
  // repeated names.
  const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
  if (cut > 0) name = name.left(cut);
  add(name);
  const qsizetype underscore = name.indexOf(QLatin1Char('_'));
  if (underscore > 0) add(name.left(underscore));
}

// With none of the locale variables set the locale is empty and counts as C, so LANGUAGE alone
// does not turn translation on.
bool IsCLocale(const QString& locale) {
  return locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX") ||
         locale.startsWith(QLatin1String("C."));
}

}  // namespace

QStringList WantedLanguages(const QString& option, const std::function<QString(const char* name)>& environment) {
  QStringList names;
  if (!option.trimmed().isEmpty()) {
    AddWithShorterForms(names, option);
    return names;
  }
  QString locale;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = environment(variable);
    if (!locale.isEmpty()) break;
  }
  // gettext ignores LANGUAGE when the locale is C: such a user asked for untranslated texts.
  if (IsCLocale(locale)) return names;
  const QString language = environment("LANGUAGE");
  for (const QString& name : language.split(QLatin1Char(':'), Qt::SkipEmptyParts)) AddWithShorterForms(names, name);
  if (names.isEmpty()) AddWithShorterForms(names, locale);
  return names;
}

QString CatalogueFolder(const QString& programDir) {
  return QDir::cleanPath(programDir + QStringLiteral("/../share/ostrel/translations"));
}

QString InstallTranslations(QCoreApplication& app, const QStringList& languages, const QString& folder) {
  for (const QString& language : languages) {
    // English is what the code already holds, so the walk ends here; going on would let "en:de"
    // end in German.
    if (language == QLatin1String("en") || language.startsWith(QLatin1String("en_"))) return {};
    const QString path = QDir(folder).filePath(language + QStringLiteral(".po"));
    if (!QFileInfo(path).isFile()) continue;
    auto* catalogue = new PoTranslator(&app);
    if (!catalogue->LoadFile(path)) {
      delete catalogue;
      continue;
    }
    QCoreApplication::installTranslator(catalogue);
    // The lambda keeps a bare pointer to the catalogue, which stays valid because the application
    // owns it.
    TranslateHighlighterStrings([catalogue](std::string_view key) -> std::optional<std::string> {
      const std::optional<QString> text = catalogue->ByContext(QString::fromUtf8(key.data(), key.size()));
      if (!text) return std::nullopt;
      return text->toStdString();
    });
    // Qt's own dialogs (file, font, print, message box buttons) in the same language.
    auto* qt = new QTranslator(&app);
    // Failing to load Qt's texts is no error: the program's own catalogue stays installed and its
    // language is still returned.
    if (qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(qt);
    } else {
      delete qt;
    }
    return language;
  }
  return {};
}

}  // namespace ostrel
