/*
 * Finds icons by trying the desktop's theme first and something the program can supply itself
 * second. For a command, a table row gives the theme name and the substitute, which is either a
 * standard pixmap of the style or a 16 by 16 picture painted on the spot. The program's own icon
 * falls back to pictures in the linked resource, which has to be registered before its folders are
 * listed.
 */
#include "app/icons.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QPen>
#include <QStyle>

#include "ostrel_version.h"

// The icon pictures are a resource of this static library; naming it keeps it in the program.
static void InitIconResource() { Q_INIT_RESOURCE(ostrel_icons); }

namespace ostrel {

namespace {

using Drawing = void (*)(QPainter&);

// One row per image; when drawn is set, fallback is not used.
struct ImageEntry {
  Image image;
  const char* themeName;
  QStyle::StandardPixmap fallback;
  Drawing drawn = nullptr;  // the bundled image, where no standard one shows the command
};

const QColor kInk(0x30, 0x30, 0x30);

// A clipboard with a sheet on it.
void DrawPaste(QPainter& p) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(0xC8, 0x96, 0x5A));
  // With a pen one pixel wide, edges at half coordinates cover whole pixels, so they stay sharp
  // under antialiasing.
  p.drawRoundedRect(QRectF(2.5, 2.5, 10, 12), 1, 1);
  p.setBrush(QColor(0x90, 0x90, 0x90));
  p.drawRect(QRectF(5.5, 1.5, 4, 2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(7.5, 6.5, 7, 8));
  for (int y = 9; y <= 13; y += 2) p.drawLine(QPointF(9, y), QPointF(13, y));
}

// Two sheets, one over the other.
void DrawCopy(QPainter& p) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 1.5, 8, 10));
  // Drawn second, so its white fill hides the corner of the sheet behind it.
  p.drawRect(QRectF(6.5, 4.5, 8, 10));
  for (int y = 7; y <= 13; y += 2) p.drawLine(QPointF(8, y), QPointF(13, y));
}

// A magnifier and an arrow.
void DrawReplace(QPainter& p) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(QColor(0xD0, 0xE4, 0xF8));
  p.drawEllipse(QRectF(1.5, 1.5, 7, 7));
  p.drawLine(QPointF(7.5, 7.5), QPointF(10, 10));
  p.setPen(QPen(QColor(0x20, 0x70, 0x20), 1.5));
  p.drawLine(QPointF(4, 13), QPointF(13, 13));
  // Both strokes of the arrow head start at the tip (13, 13) and run back 2.5 to the left, one up
  // and one down.
  p.drawLine(QPointF(13, 13), QPointF(10.5, 10.5));
  p.drawLine(QPointF(13, 13), QPointF(10.5, 15.5));
}

QIcon DrawnIcon(Drawing draw) {
  QPixmap pixmap(16, 16);
  // A new pixmap's contents are undefined, so it is cleared before anything is painted.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  // The painter has to let go of the pixmap before the icon takes it.
  p.end();
  return QIcon(pixmap);
}

// Rows are found by their image value, not by position, so their order is free and the gaps in the
// numbering need no filler.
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
    {Image::Copy, "edit-copy", QStyle::SP_FileLinkIcon, DrawCopy},
    {Image::Paste, "edit-paste", QStyle::SP_DialogApplyButton, DrawPaste},
    {Image::SelectAll, "edit-select-all", QStyle::SP_FileDialogListView},
    {Image::ReOpen, "document-revert", QStyle::SP_BrowserReload},
    {Image::ExportHtml, "text-html", QStyle::SP_DirLinkIcon},
    {Image::HighlightOff, "text-x-generic", QStyle::SP_FileIcon},
    {Image::HighlightOn, "text-x-script", QStyle::SP_FileDialogDetailedView},
    {Image::About, "help-about", QStyle::SP_MessageBoxInformation},
    {Image::Replace, "edit-find-replace", QStyle::SP_FileDialogInfoView, DrawReplace},
    {Image::Font, "preferences-desktop-font", QStyle::SP_DesktopIcon},
    {Image::SizeUp, "zoom-in", QStyle::SP_ArrowUp},
    {Image::SizeDown, "zoom-out", QStyle::SP_ArrowDown},
    {Image::Run, "system-run", QStyle::SP_MediaPlay},
};

}  // namespace

QIcon ImageListIcon(Image image, const QStyle* style) {
  for (const ImageEntry& e : kImages) {
    if (e.image != image) continue;
    // The substitute is made even when the theme turns out to have the icon. The style is used
    // only for rows without a drawing, and must not be null for them.
    const QIcon fallback = e.drawn != nullptr ? DrawnIcon(e.drawn) : style->standardIcon(e.fallback);
    return QIcon::fromTheme(QLatin1String(e.themeName), fallback);
  }
  // Image::None has no row and ends here with a null icon.
  return {};
}

QIcon ProgramIcon() {
  // The desktop's icon theme has the installed icon; the program carries the same pictures so a
  // build that is not installed shows it too.
  InitIconResource();
  QIcon bundled;
  QDirIterator sizes(QStringLiteral(":/icons"), QDir::Dirs | QDir::NoDotAndDotDot);
  while (sizes.hasNext()) {
    const QString dir = sizes.next();
    // The folder's name is the picture's size in pixels: one named 48 registers a 48 by 48
    // picture. It must be a plain number, as toInt gives 0 for anything else.
    const int size = QFileInfo(dir).fileName().toInt();
    bundled.addFile(dir + QStringLiteral("/" OSTREL_DESKTOP_ID ".png"), QSize(size, size));
  }
  return QIcon::fromTheme(QStringLiteral(OSTREL_DESKTOP_ID), bundled);
}

}  // namespace ostrel
