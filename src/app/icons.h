// The image list: one icon per image index of the menus and the toolbar, from the desktop's icon
// theme with Qt's own standard icons where the theme has none.
#pragma once

#include <QIcon>

class QStyle;

namespace ostrel {

[[nodiscard]] QIcon ImageListIcon(int index, const QStyle* style);
// The window's own icon.
[[nodiscard]] QIcon ProgramIcon();

}  // namespace ostrel
