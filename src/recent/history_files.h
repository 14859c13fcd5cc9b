// The list of recently opened files: kept in an INI file and shown as numbered items inside a
// menu of the window. Nothing is held between rebuilds but the items themselves; the INI file is
// read and written afresh each time.
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace ostrel {

class HistoryIni;

enum class SeparatorStyle : std::uint8_t { sepNone, sepTop, sepBottom, sepBoth };
using SeparatorStyle::sepBoth;
using SeparatorStyle::sepBottom;
using SeparatorStyle::sepNone;
using SeparatorStyle::sepTop;

class HistoryFiles;
using HistoryItemClick = std::function<void(HistoryFiles* Sender, QAction* Item, const QString& Filename)>;
using HistoryCreateItem = std::function<void(HistoryFiles* Sender, QAction* Item, const QString& Filename)>;

class HistoryFiles : public QObject {
  Q_OBJECT

 public:
  explicit HistoryFiles(QObject* parent = nullptr);
  ~HistoryFiles() override;

  // The component's errors ("ParentMenu not assigned", "Position out of range") and failures of
  // its INI file are std::runtime_error, which the window shows in an error box.

  // A whole number from 1 to 255; other values are brought into that range.
  [[nodiscard]] int MaxItems() const { return maxItems_; }
  void SetMaxItems(int value);
  [[nodiscard]] const QString& IniKey() const { return iniKey_; }
  void SetIniKey(const QString& value) { iniKey_ = value; }
  [[nodiscard]] const QString& LocalPath() const { return localPath_; }
  void SetLocalPath(const QString& value) { localPath_ = value; }
  [[nodiscard]] const QString& IniFile() const { return iniFile_; }
  void SetIniFile(const QString& value) { iniFile_ = value; }
  [[nodiscard]] QMenu* ParentMenu() const { return parentMenu_; }
  void SetParentMenu(QMenu* menu);
  [[nodiscard]] SeparatorStyle Separator() const { return separator_; }
  void SetSeparator(SeparatorStyle value) { separator_ = value; }
  [[nodiscard]] int Position() const { return position_; }
  void SetPosition(int value);
  [[nodiscard]] bool ShowFullPath() const { return showFullPath_; }
  void SetShowFullPath(bool value) { showFullPath_ = value; }
  [[nodiscard]] bool FileMustExist() const { return fileMustExist_; }
  void SetFileMustExist(bool value) { fileMustExist_ = value; }
  [[nodiscard]] bool Sorted() const { return sorted_; }
  void SetSorted(bool value) { sorted_ = value; }
  [[nodiscard]] bool ShowNumber() const { return showNumber_; }
  void SetShowNumber(bool value) { showNumber_ = value; }
  [[nodiscard]] const HistoryItemClick& OnClickHistoryItem() const { return onClick_; }
  void SetOnClickHistoryItem(HistoryItemClick handler) { onClick_ = std::move(handler); }
  [[nodiscard]] const HistoryCreateItem& OnCreateItem() const { return onCreate_; }
  void SetOnCreateItem(HistoryCreateItem handler) { onCreate_ = std::move(handler); }

  // Records `path` as the most recent file and rebuilds the items.
  void AddToHistory(const QString& path);
  // Removes the component's items from ParentMenu and creates them again from the INI file.
  void RebuildMenu();

  // The file names of the shown items, in item order.
  [[nodiscard]] const QStringList& Names() const { return names_; }
  // The items inserted into ParentMenu (file items and separators), top to bottom.
  [[nodiscard]] std::vector<QAction*> InsertedItems() const;

  // Where the window keeps the list: beside the program when its folder is writable, otherwise in
  // the user's configuration folder (created when missing).
  [[nodiscard]] static QString IniPathFor(const QString& programDir, const QString& fileName);

 private:
  void RemoveItems();
  void LoadIni(HistoryIni& ini) const;
  void SaveIni(const HistoryIni& ini) const;
  void ItemClicked(QAction* item);
  [[nodiscard]] QString Caption(int key, const QString& value) const;

  int maxItems_ = 5;
  QString iniKey_ = QStringLiteral("History Files");
  QString localPath_;
  QString iniFile_ = QStringLiteral("History.ini");
  QPointer<QMenu> parentMenu_;
  SeparatorStyle separator_ = sepNone;
  int position_ = 0;
  bool showFullPath_ = true;
  bool fileMustExist_ = false;
  bool sorted_ = false;
  bool showNumber_ = true;
  HistoryItemClick onClick_;
  HistoryCreateItem onCreate_;

  QStringList names_;
  // The inserted items by pointer, so that a rebuild removes exactly them even when the menu or
  // Position changed in between.
  std::vector<QPointer<QAction>> inserted_;
  int fileCount_ = 0;
  int parentCount_ = 0;
};

}  // namespace ostrel
