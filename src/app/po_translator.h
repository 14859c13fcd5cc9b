// A translator that reads a PO catalogue: every entry's msgid (with its msgctxt, when it has one)
// and its msgstr. Entries marked fuzzy and entries without a translation are left out, so their
// texts stay English; plural forms are not used by the program and are skipped.
#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>
#include <optional>

namespace ostrel {

class PoTranslator : public QTranslator {
  Q_OBJECT

 public:
  explicit PoTranslator(QObject* parent = nullptr);

  // Replaces the catalogue by the one in `path`. False when the file cannot be read or is not a
  // PO catalogue (then the translator holds nothing).
  bool LoadFile(const QString& path);
  // The same from the catalogue's bytes (UTF-8).
  bool LoadText(const QByteArray& bytes);

  // Qt's lookup: only the program's own context (Tr's) is answered from the catalogue.
  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                    int n = -1) const override;
  [[nodiscard]] bool isEmpty() const override { return plain_.isEmpty() && byContext_.isEmpty(); }

  // The translation of `msgid` with no msgctxt; none when the catalogue has none.
  [[nodiscard]] std::optional<QString> Translation(const QString& msgid) const;
  // The translation of the entry whose msgctxt is `context` (the highlighters' texts are found
  // by their key alone); none when the catalogue has none.
  [[nodiscard]] std::optional<QString> ByContext(const QString& context) const;
  [[nodiscard]] qsizetype Count() const { return plain_.size() + byContext_.size(); }

 private:
  QHash<QString, QString> plain_;
  QHash<QString, QString> byContext_;
};

}  // namespace ostrel
