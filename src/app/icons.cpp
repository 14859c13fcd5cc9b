#include "app/icons.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace ostrel {

namespace {

struct ImageEntry {
  int index;
  const char* themeName;
  QStyle::StandardPixmap fallback;
};

constexpr ImageEntry kImages[] = {
    {0, "document-new", QStyle::SP_FileIcon},
    {1, "document-open", QStyle::SP_DialogOpenButton},
    {2, "document-save", QStyle::SP_DialogSaveButton},
    {3, "document-save-as", QStyle::SP_DriveFDIcon},
    {5, "document-print", QStyle::SP_ComputerIcon},
    {7, "application-exit", QStyle::SP_DialogCloseButton},
    {8, "edit-find", QStyle::SP_FileDialogContentsView},
    {9, "edit-undo", QStyle::SP_ArrowBack},
    {10, "edit-redo", QStyle::SP_ArrowForward},
    {11, "edit-cut", QStyle::SP_TrashIcon},
    {12, "edit-copy", QStyle::SP_FileLinkIcon},
    {13, "edit-paste", QStyle::SP_DialogApplyButton},
    {14, "edit-select-all", QStyle::SP_FileDialogListView},
    {15, "document-revert", QStyle::SP_BrowserReload},
    {16, "text-html", QStyle::SP_DirLinkIcon},
    {17, "text-x-generic", QStyle::SP_FileIcon},
    {18, "text-x-script", QStyle::SP_FileDialogDetailedView},
    {19, "help-about", QStyle::SP_MessageBoxInformation},
    {22, "edit-find-replace", QStyle::SP_FileDialogInfoView},
    {23, "preferences-desktop-font", QStyle::SP_DesktopIcon},
    {24, "zoom-in", QStyle::SP_ArrowUp},
    {25, "zoom-out", QStyle::SP_ArrowDown},
    {27, "system-run", QStyle::SP_MediaPlay},
};

}  // namespace

QIcon ImageListIcon(int index, const QStyle* style) {
  for (const ImageEntry& e : kImages) {
    if (e.index == index) return QIcon::fromTheme(QLatin1String(e.themeName), style->standardIcon(e.fallback));
  }
  return {};
}

QIcon ProgramIcon() {
  // A small drawn icon: a page with coloured lines, so the program needs no image files.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.setBrush(QColor(0xFF, 0xFB, 0xF0));
  p.drawRect(5, 2, 22, 28);
  const QColor colours[] = {QColor(0, 0, 0x80), QColor(0x80, 0, 0x80), QColor(0, 0x80, 0), QColor(0x80, 0x80, 0x80)};
  for (int i = 0; i < 4; ++i) p.fillRect(9, 8 + i * 5, 14 - (i % 2) * 5, 2, colours[i]);
  p.end();
  return QIcon(pixmap);
}

}  // namespace ostrel
