#include "app/icons.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace ostrel {

namespace {

struct ImageEntry {
  Image image;
  const char* themeName;
  QStyle::StandardPixmap fallback;
};

constexpr ImageEntry kImages[] = {
    {Image::New, "document-new", QStyle::SP_FileIcon},
    {Image::Open, "document-open", QStyle::SP_DialogOpenButton},
    {Image::Save, "document-save", QStyle::SP_DialogSaveButton},
    {Image::SaveAs, "document-save-as", QStyle::SP_DriveFDIcon},
    {Image::Print, "document-print", QStyle::SP_ComputerIcon},
    {Image::Exit, "application-exit", QStyle::SP_DialogCloseButton},
    {Image::Find, "edit-find", QStyle::SP_FileDialogContentsView},
    {Image::Undo, "edit-undo", QStyle::SP_ArrowBack},
    {Image::Redo, "edit-redo", QStyle::SP_ArrowForward},
    {Image::Cut, "edit-cut", QStyle::SP_TrashIcon},
    {Image::Copy, "edit-copy", QStyle::SP_FileLinkIcon},
    {Image::Paste, "edit-paste", QStyle::SP_DialogApplyButton},
    {Image::SelectAll, "edit-select-all", QStyle::SP_FileDialogListView},
    {Image::ReOpen, "document-revert", QStyle::SP_BrowserReload},
    {Image::ExportHtml, "text-html", QStyle::SP_DirLinkIcon},
    {Image::HighlightOff, "text-x-generic", QStyle::SP_FileIcon},
    {Image::HighlightOn, "text-x-script", QStyle::SP_FileDialogDetailedView},
    {Image::About, "help-about", QStyle::SP_MessageBoxInformation},
    {Image::Replace, "edit-find-replace", QStyle::SP_FileDialogInfoView},
    {Image::Font, "preferences-desktop-font", QStyle::SP_DesktopIcon},
    {Image::SizeUp, "zoom-in", QStyle::SP_ArrowUp},
    {Image::SizeDown, "zoom-out", QStyle::SP_ArrowDown},
    {Image::Run, "system-run", QStyle::SP_MediaPlay},
};

}  // namespace

QIcon ImageListIcon(Image image, const QStyle* style) {
  for (const ImageEntry& e : kImages) {
    if (e.image == image) return QIcon::fromTheme(QLatin1String(e.themeName), style->standardIcon(e.fallback));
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
