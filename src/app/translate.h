// The window's texts in the user's language. A text is written in English where it is used and
// looked up in the catalogue of the language chosen at start-up (see translations.h); without a
// catalogue, or without a translation for the text, the English stands.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Marks a text in a table for the catalogue template; it is translated with Tr where it is shown.
#define N_(text) text

namespace ostrel {

// The catalogue's context for the program's own texts; Qt's own widgets ask with theirs.
inline constexpr const char* kTranslationContext = "ostrel";

[[nodiscard]] inline QString Tr(const char* text) { return QCoreApplication::translate(kTranslationContext, text); }

// A dialog filter ("description|pattern;pattern|...") with its descriptions translated; the
// patterns stay as they are.
[[nodiscard]] inline QString TrFilter(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i < parts.size(); i += 2) parts[i] = Tr(parts[i].toUtf8().constData());
  return parts.join(QLatin1Char('|'));
}

}  // namespace ostrel
