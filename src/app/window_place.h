// The window's size, position and maximised state from one run to the next, kept in a section of
// its own in the recent-files INI file.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace ostrel {

struct WindowPlace {
  QRect geometry;  // the window's client area when not maximised, in desktop coordinates
  bool maximized = false;
};

inline constexpr const char* kWindowPlaceSection = "Window";

// None when the file or the section is missing or holds no usable size.
[[nodiscard]] std::optional<WindowPlace> LoadWindowPlace(const QString& iniPath);
// Writes the section, keeping every other section, key and comment of the file. False when the
// file could not be written or holds something a rewrite would lose (then it stays as it is).
bool SaveWindowPlace(const QString& iniPath, const WindowPlace& place);

// `window` where it stands when enough of it lies on one of the screens (available areas) to be
// seen and grabbed; otherwise moved, and shrunk to fit, onto the screen nearest to it.
[[nodiscard]] QRect PlaceOnScreens(const QRect& window, const QList<QRect>& screens);

}  // namespace ostrel
