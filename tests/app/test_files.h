// Whole files for the window tests: written in one go, read back whole.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace ostrel::test {

// Writes `bytes` to `path` and returns the path.
inline QString WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return path;
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  return WriteFile(dir.filePath(name), bytes);
}

// The file's bytes; "<unreadable>" when it cannot be read, so no comparison with a text passes.
inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace ostrel::test
