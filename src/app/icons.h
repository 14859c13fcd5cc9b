// The image list: one icon per image of the menus and the toolbar, from the desktop's icon theme
// with Qt's own standard icons, or small images drawn here, where the theme has none.
#pragma once

#include <QIcon>

class QStyle;

namespace ostrel {

// The images by what they show; the values are the image list's own numbering (an item's image
// index), gaps included.
enum class Image : int {
  None = -1,
  New = 0,
  Open = 1,
  Save = 2,
  SaveAs = 3,
  Print = 5,
  Exit = 7,
  Find = 8,
  Undo = 9,
  Redo = 10,
  Cut = 11,
  Copy = 12,
  Paste = 13,
  SelectAll = 14,
  ReOpen = 15,
  ExportHtml = 16,
  HighlightOff = 17,
  HighlightOn = 18,
  About = 19,
  Replace = 22,
  Font = 23,
  SizeUp = 24,
  SizeDown = 25,
  Run = 27,
};

// Null for Image::None.
[[nodiscard]] QIcon ImageListIcon(Image image, const QStyle* style);
// The window's own icon: the installed one from the icon theme, or the copy built into the program.
[[nodiscard]] QIcon ProgramIcon();

}  // namespace ostrel
