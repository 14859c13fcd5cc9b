/*
 * Keeps a block of menu items in step with a numbered list of file names in an INI file. Adding a
 * file loads the INI, edits it, saves it and then rebuilds the menu, which reads the file again
 * instead of relying on anything held in memory. A rebuild may itself change the list, by dropping
 * missing files, and so saves too. A menu must be set before either operation, and failures
 * surface as std::runtime_error.
 */
#include "recent/history_files.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

#include "app/translate.h"
#include "recent/history_ini.h"

namespace ostrel {

namespace {

const char kFileNameProperty[] = "historyFileName";

// Gives -1 when there is no separator, which the + 1 below turns into an empty folder and a whole
// name. For "/a/b.txt" the result is 2, so the folder is "/a/", separator included, and the name
// "b.txt".
qsizetype LastSeparator(const QString& path) {
  return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString FolderOf(const QString& path) { return path.left(LastSeparator(path) + 1); }
QString NameOf(const QString& path) { return path.mid(LastSeparator(path) + 1); }

[[noreturn]] void Fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

}  // namespace

HistoryFiles::HistoryFiles(QObject* parent) : QObject(parent) {}

// The items belong to the menu and stay there.
HistoryFiles::~HistoryFiles() = default;

void HistoryFiles::SetMaxItems(int value) { maxItems_ = std::clamp(value, 1, 255); }

void HistoryFiles::SetParentMenu(QMenu* menu) {
  // Must come before the pointer changes, because the items are taken out of the old menu.
  RemoveItems();
  parentMenu_ = menu;
  parentCount_ = menu != nullptr ? static_cast<int>(menu->actions().size()) : 0;
  if (menu != nullptr && position_ > parentCount_) position_ = parentCount_;
}

void HistoryFiles::SetPosition(int value) {
  // A value equal to the number of actions is accepted and means the end of the menu. Without a
  // menu only negative values are refused; SetParentMenu lowers the position later if needed.
  if (value < 0 || (parentMenu_ != nullptr && parentMenu_->actions().size() < value)) {
    Fail(Tr("Position out of range"));
  }
  position_ = value;
}

std::vector<QAction*> HistoryFiles::InsertedItems() const {
  std::vector<QAction*> items;
  for (const QPointer<QAction>& a : inserted_) {
    if (a != nullptr) items.push_back(a);
  }
  return items;
}

void HistoryFiles::RemoveItems() {
  // An item may be the very one whose click led here, so it goes once its signal has returned.
  for (QPointer<QAction>& a : inserted_) {
    if (a == nullptr) continue;
    // Taken out at once, since RebuildMenu indexes into the menu's actions right afterwards and
    // the deferred deletion would still leave the item among them.
    if (parentMenu_ != nullptr) parentMenu_->removeAction(a);
    a->deleteLater();
  }
  inserted_.clear();
  names_.clear();
  fileCount_ = 0;
}

void HistoryFiles::LoadIni(HistoryIni& ini) const {
  QFile file(iniFile_);
  if (!file.exists()) {
    ini.Load({});
    return;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    Fail(Tr("Cannot read the recent-files list %1: %2").arg(iniFile_, file.errorString()));
  }
  const QByteArray bytes = file.readAll();
  // readAll returns whatever it got before an error, and saving such a partial list would cut the
  // file short.
  if (file.error() != QFileDevice::NoError) {
    Fail(Tr("Cannot read the recent-files list %1: %2").arg(iniFile_, file.errorString()));
  }
  ini.Load(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void HistoryFiles::SaveIni(const HistoryIni& ini) const {
  // Checked first, so a file that cannot be rewritten can still be shown as long as nothing has to
  // be stored.
  if (!ini.Changed()) return;
  // Rewriting a file the parser could not read whole would lose what it did not see.
  if (!ini.Faithful()) {
    Fail(Tr("The recent-files list was not saved: %1 is not a text INI file").arg(iniFile_));
  }
  const QString folder = QFileInfo(iniFile_).absolutePath();
  if (!QDir().mkpath(folder)) {
    Fail(Tr("Cannot write the recent-files list %1: cannot create its folder").arg(iniFile_));
  }
  const std::string bytes = ini.Save();
  // QSaveFile replaces the target only on commit, so a failed write leaves the previous list
  // intact.
  QSaveFile file(iniFile_);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0 ||
      !file.commit()) {
    Fail(Tr("Cannot write the recent-files list %1: %2").arg(iniFile_, file.errorString()));
  }
}

void HistoryFiles::AddToHistory(const QString& path) {
  QString name = path;
  if (FolderOf(name).isEmpty()) name = localPath_ + name;
  const std::string bytes = name.toUtf8().toStdString();
  HistoryIni ini;
  LoadIni(ini);
  // A name the INI file cannot hold unchanged (a line break, blanks at its ends) would come back
  // as another path, or break the file's lines; such a file is not recorded.
  if (StorableValue(bytes)) {
    // With a limit of 3 and A, B, C stored, adding D unsorted writes D, A, B, C to keys 1 to 4.
    // The fourth is not shown, but moves up when a missing file is dropped.
    AddHistoryEntry(ini, iniKey_.toStdString(), maxItems_, sorted_, bytes,
                    [](const std::string& a, const std::string& b) {
                      return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) < 0;
                    });
    SaveIni(ini);
  }
  RebuildMenu();
}

QString HistoryFiles::Caption(int key, const QString& value) const {
  QString caption = NameOf(value);
  if (showFullPath_ && FolderOf(value) != localPath_) caption = value;
  // A "&" in a file name is shown as itself, not taken as the item's accelerator.
  caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
  // Added after the doubling above, so this "&" stays an accelerator: key 2 with "R&D.txt" gives
  // "&2 R&&D.txt".
  if (showNumber_) caption = QLatin1Char('&') + QString::number(key) + QLatin1Char(' ') + caption;
  return caption;
}

void HistoryFiles::RebuildMenu() {
  if (parentMenu_ == nullptr) {
    Fail(Tr("ParentMenu not assigned"));
  }
  RemoveItems();
  HistoryIni ini;
  LoadIni(ini);
  const auto shown =
      ShownHistoryEntries(ini, iniKey_.toStdString(), maxItems_, fileMustExist_,
                          [](const std::string& value) { return QFileInfo(QString::fromUtf8(value)).isFile(); });
  SaveIni(ini);

  const auto insert = [this](QAction* action) {
    const QList<QAction*> actions = parentMenu_->actions();
    // Counting the items already inserted keeps them in order: at position 2, a top separator gets
    // index 2 and the first file 3. Past the end, the null below appends.
    const qsizetype index = position_ + static_cast<qsizetype>(inserted_.size());
    parentMenu_->insertAction(index < actions.size() ? actions[index] : nullptr, action);
    inserted_.emplace_back(action);
  };
  const auto separator = [this]() {
    auto* action = new QAction(parentMenu_);
    action->setSeparator(true);
    return action;
  };
  bool topDone = false;
  for (const auto& [key, bytes] : shown) {
    const QString value = QString::fromUtf8(bytes);
    if ((separator_ == sepTop || separator_ == sepBoth) && !topDone) {
      insert(separator());
      topDone = true;
    }
    auto* item = new QAction(Caption(key, value), parentMenu_);
    item->setData(key);
    item->setProperty("Tag", key);
    item->setProperty(kFileNameProperty, value);
    // With this object as context, the connection ends when it is destroyed, although the item
    // stays in the menu.
    connect(item, &QAction::triggered, this, [this, item] { ItemClicked(item); });
    names_ << value;
    insert(item);
    if (onCreate_) onCreate_(this, item, value);
    ++fileCount_;
  }
  if ((separator_ == sepBottom || separator_ == sepBoth) && !inserted_.empty()) insert(separator());
}

void HistoryFiles::ItemClicked(QAction* item) {
  const QString name = item->property(kFileNameProperty).toString();
  if (onClick_ && !name.isEmpty()) onClick_(this, item, name);
}

QString HistoryFiles::IniPathFor(const QString& programDir, const QString& fileName) {
  const QFileInfo dir(programDir);
  // The name is appended directly, so programDir has to end with a separator. No folder is created
  // here; SaveIni does that when it writes.
  if (!programDir.isEmpty() && dir.isDir() && dir.isWritable()) return programDir + fileName;
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (config.isEmpty()) return QDir(programDir).filePath(fileName);
  return QDir(config).filePath(fileName);
}

}  // namespace ostrel
