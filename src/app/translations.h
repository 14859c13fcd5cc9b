// Chooses the language of the window's texts at start-up and installs its catalogues: the
// program's own PO catalogue and Qt's translations of its standard dialogs.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QCoreApplication;

namespace ostrel {

class PoTranslator;

// The catalogue names to try, best first, for the --lang option (when not empty) or else the
// environment as gettext reads it: LANGUAGE (a colon-separated list) unless the locale is "C" or
// "POSIX", then the first set of LC_ALL, LC_MESSAGES and LANG. Each name is followed by its
// shorter forms ("ru_RU.UTF-8@x" gives "ru_RU" and "ru"). Empty: English.
[[nodiscard]] QStringList WantedLanguages(const QString& option,
                                          const std::function<QString(const char* name)>& environment);

// The folder of the catalogues beside the program: share/ostrel/translations next to its bin
// folder, which is where both an install and the build folder keep them.
[[nodiscard]] QString CatalogueFolder(const QString& programDir);

// Installs the first catalogue found for `languages` in `folder`, translates the highlighters'
// texts from it and loads Qt's own translations for the same language. Returns the language
// whose catalogue was loaded; empty when none was (the window stays English).
QString InstallTranslations(QCoreApplication& app, const QStringList& languages, const QString& folder);

}  // namespace ostrel
