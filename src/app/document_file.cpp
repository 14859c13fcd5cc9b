#include "app/document_file.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "app/editor_control.h"

namespace ostrel {

void LineEndDetector::Feed(std::string_view bytes) {
  if (bytes.empty() || seen_ == Seen::Decided) return;
  if (seen_ == Seen::Cr) {
    result_ = bytes[0] == '\n' ? LineEnd::CRLF : LineEnd::CR;
    seen_ = Seen::Decided;
    return;
  }
  const size_t eol = bytes.find_first_of("\r\n");
  if (eol == std::string_view::npos) return;
  if (bytes[eol] == '\n') {
    result_ = LineEnd::LF;
  } else if (eol + 1 < bytes.size()) {
    result_ = bytes[eol + 1] == '\n' ? LineEnd::CRLF : LineEnd::CR;
  } else {
    seen_ = Seen::Cr;
    return;
  }
  seen_ = Seen::Decided;
}

LineEnd LineEndDetector::Result() const { return seen_ == Seen::Cr ? LineEnd::CR : result_; }

bool LoadDocument(const QString& path, EditorControl& editor, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error != nullptr) *error = file.errorString();
    return false;
  }
  // Scintilla addresses its text with int positions (and keeps a style byte per text byte).
  constexpr qint64 kMaxBytes = 1LL << 30;
  if (file.size() > kMaxBytes) {
    if (error != nullptr) *error = QStringLiteral("The file is too large to open (%1 bytes)").arg(file.size());
    return false;
  }
  // Read in pieces straight into the control: no second copy of a large file in memory. A read
  // error before the first piece leaves the text as it was.
  constexpr qint64 kPiece = 4 << 20;
  QByteArray piece(static_cast<qsizetype>(std::min<qint64>(kPiece, std::max<qint64>(file.size(), 64 << 10))),
                   Qt::Uninitialized);
  qint64 got = file.read(piece.data(), piece.size());
  if (got < 0) {
    if (error != nullptr) *error = file.errorString();
    return false;
  }
  LineEndDetector lineEnd;
  editor.BeginLoad(static_cast<size_t>(std::max<qint64>(file.size(), got)));
  while (got > 0) {
    const std::string_view bytes(piece.constData(), static_cast<size_t>(got));
    lineEnd.Feed(bytes);
    editor.AppendLoad(bytes);
    got = file.read(piece.data(), piece.size());
  }
  editor.EndLoad(lineEnd.Result());
  if (got < 0) {
    if (error != nullptr) *error = file.errorString();
    return false;
  }
  return true;
}

bool SaveDocument(const QString& path, const EditorControl& editor, QString* error) {
  // QSaveFile writes a temporary file beside the target and renames it over the target only when
  // everything was written; it gives the temporary file the target's permissions and follows a
  // symbolic link to the file it names.
  QSaveFile file(path);
  const std::string_view bytes = editor.BytesView();
  const auto length = static_cast<qint64>(bytes.size());
  if (!file.open(QIODevice::WriteOnly) || (length > 0 && file.write(bytes.data(), length) != length) ||
      !file.commit()) {
    if (error != nullptr) *error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace ostrel
