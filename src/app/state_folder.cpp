#include "app/state_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdlib>

namespace ostrel {

QString StateSubfolder(const QString& name) {
  QString base = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
  // The variable counts only when it is an absolute path.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
    // Test mode keeps a test's records apart from the user's.
    base = QStandardPaths::isTestModeEnabled() ? QDir::tempPath() + QStringLiteral("/qttest-state")
                                               : QDir::homePath() + QStringLiteral("/.local/state");
  }
  const QString folder = base + QStringLiteral("/ostrel/") + name;
  if (!QDir().mkpath(folder)) return {};
  const auto privateFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  QFile::setPermissions(base + QStringLiteral("/ostrel"), privateFolder);
  QFile::setPermissions(folder, privateFolder);
  return folder;
}

}  // namespace ostrel
