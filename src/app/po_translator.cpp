/*
 * Parses a PO catalogue into two hash tables and answers lookups from them. A file's bytes go
 * through LoadText, which walks the lines, unquotes strings into one pending entry and stores that
 * entry once the following lines, or the end of the input, show it complete. Entries with a
 * msgctxt land in byContext_, the others in plain_, and each lookup reads one table. A load
 * replaces both tables, and a line it rejects leaves both empty.
 */
#include "app/po_translator.h"

#include <QFile>
#include <QStringList>

#include "app/translate.h"

namespace ostrel {

namespace {

// One entry while it is read.
struct Entry {
  // Kept as bytes until the entry is complete, because octal escapes can spell one UTF-8 character
  // in pieces: \303\251 gives the bytes C3 A9, which decode to é only as a pair.
  QByteArray context;
  QByteArray id;
  QByteArray str;
  bool hasContext = false;
  bool hasStr = false;  // a msgstr was read: the next msgctxt or msgid starts a new entry
  bool fuzzy = false;
  bool plural = false;
};

// The bytes of a C-style quoted string ("..." with \n, \t, \", \\ and octal escapes); none when
// the line is not one.
std::optional<QByteArray> Unquote(QByteArray text) {
  text = text.trimmed();
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  QByteArray out;
  for (qsizetype i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c == '"') return std::nullopt;  // an unescaped quote inside
    if (c != '\\') {
      out += c;
      continue;
    }
    // The escaped character must stand before the closing quote. For the three characters "\" i
    // moves to 2, and 3 > 2 rejects the text, because its last quote is the escaped one.
    if (++i + 1 > text.size() - 1) return std::nullopt;
    c = text[i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      default:
        if (c >= '0' && c <= '7') {
          int value = 0;
          int digits = 0;
          // Takes up to three octal digits: \101 goes 1, 8, 65, the letter A. A fourth digit is
          // ordinary text.
          while (digits < 3 && i + 1 < text.size() && text[i] >= '0' && text[i] <= '7') {
            value = value * 8 + (text[i] - '0');
            ++i;
            ++digits;
          }
          // The loop stops one past the last digit; without this step the outer ++i would skip a
          // character.
          --i;
          out += static_cast<char>(value);
        } else {
          return std::nullopt;
        }
    }
  }
  return out;
}

}  // namespace

PoTranslator::PoTranslator(QObject* parent) : QTranslator(parent) {}

bool PoTranslator::LoadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    plain_.clear();
    byContext_.clear();
    return false;
  }
  return LoadText(file.readAll());
}

bool PoTranslator::LoadText(const QByteArray& bytes) {
  plain_.clear();
  byContext_.clear();
  Entry entry;
  QByteArray* field = nullptr;  // the string that continuation lines extend
  bool ok = true;
  const auto finish = [&] {
    // An empty msgid also drops the catalogue's header entry. For a repeated key the last
    // translation wins, since insert replaces.
    if (!entry.id.isEmpty() && !entry.str.isEmpty() && !entry.fuzzy && !entry.plural) {
      const QString id = QString::fromUtf8(entry.id);
      const QString str = QString::fromUtf8(entry.str);
      if (entry.hasContext) {
        // Keyed by context alone: the only entries with one are the highlighters' texts.
        byContext_.insert(QString::fromUtf8(entry.context), str);
      } else {
        plain_.insert(id, str);
      }
    }
    entry = Entry();
    field = nullptr;
  };
  bool entryStarted = false;
  for (const QByteArray& line : bytes.split('\n')) {
    const QByteArray t = line.trimmed();
    if (t.isEmpty()) {
      if (entryStarted) finish();
      entryStarted = false;
      continue;
    }
    if (t.startsWith('#')) {
      // A comment before a new entry ends the one before it.
      if (entryStarted && entry.hasStr) {
        finish();
        entryStarted = false;
      }
      // Has to follow the finish above: the flag belongs to the entry still to come, and finish
      // resets it.
      if (t.startsWith("#,") && t.contains("fuzzy")) entry.fuzzy = true;
      continue;
    }
    const auto keyword = [&](const QByteArray& name) {
      // The blank after the name keeps msgid from matching msgid_plural.
      return t.startsWith(name) && t.size() > name.size() && (t[name.size()] == ' ' || t[name.size()] == '\t');
    };
    QByteArray rest;
    QByteArray* target = nullptr;
    if (keyword("msgctxt")) {
      if (entryStarted && entry.hasStr) finish();
      entryStarted = true;
      entry.hasContext = true;
      target = &entry.context;
      rest = t.mid(7);
    } else if (keyword("msgid")) {
      // After a msgctxt hasStr is still false, so this msgid joins the same entry instead of
      // starting another.
      if (entryStarted && entry.hasStr) finish();
      entryStarted = true;
      target = &entry.id;
      rest = t.mid(5);
    } else if (keyword("msgid_plural")) {
      entry.plural = true;
      field = nullptr;
      continue;
    } else if (keyword("msgstr")) {
      entry.hasStr = true;
      target = &entry.str;
      rest = t.mid(6);
    } else if (t.startsWith("msgstr[")) {
      entry.plural = true;
      entry.hasStr = true;
      field = nullptr;
      continue;
    } else if (t.startsWith('"')) {
      // Tested before field, which is null after a plural line: a wrapped plural string would
      // otherwise reject the whole catalogue.
      if (entry.plural) continue;
      const std::optional<QByteArray> more = Unquote(t);
      if (!more || field == nullptr) {
        ok = false;
        continue;
      }
      *field += *more;
      continue;
    } else {
      ok = false;
      continue;
    }
    const std::optional<QByteArray> value = Unquote(rest);
    if (!value) {
      ok = false;
      continue;
    }
    *target = *value;
    // Quoted lines that follow are appended here: msgid "" followed by "Open " and "file" gives
    // Open file.
    field = target;
  }
  // The last entry may have no blank line after it.
  if (entryStarted) finish();
  if (!ok) {
    plain_.clear();
    byContext_.clear();
  }
  // Empty input passes as a catalogue without entries.
  return ok;
}

QString PoTranslator::translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                                int /*n*/) const {
  if (context == nullptr || sourceText == nullptr || qstrcmp(context, kTranslationContext) != 0) return {};
  // A missing text gives a null QString, on which Qt tries its other translators and then falls
  // back to the source text.
  return plain_.value(QString::fromUtf8(sourceText));
}

std::optional<QString> PoTranslator::Translation(const QString& msgid) const {
  const auto it = plain_.constFind(msgid);
  if (it == plain_.constEnd()) return std::nullopt;
  return *it;
}

std::optional<QString> PoTranslator::ByContext(const QString& context) const {
  const auto it = byContext_.constFind(context);
  if (it == byContext_.constEnd()) return std::nullopt;
  return *it;
}

}  // namespace ostrel
