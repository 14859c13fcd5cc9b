/*
 * Carries a window's rectangle and maximised state between runs through an INI file and fits a
 * rectangle to the screens present now. Loading and saving share LoadIni, which takes a missing
 * file as an empty one, so a first save can create it. LoadWindowPlace checks only that the size
 * is positive; whether the place can still be seen is left to PlaceOnScreens, which never touches
 * the file.
 */
#include "app/window_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <charconv>

#include "recent/history_ini.h"

namespace ostrel {

namespace {

// The least of a window that must lie on a screen for it to count as there: enough of its
// title bar to grab it.
constexpr int kVisibleWidth = 100;
constexpr int kVisibleHeight = 40;

// The whole value must be a number that fits an int: "-20" is read, while "12px", "+5" and an
// empty value give none.
std::optional<int> ReadInt(const HistoryIni& ini, const char* key) {
  const std::string text = ini.Read(kWindowPlaceSection, std::string_view(key));
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool LoadIni(const QString& iniPath, HistoryIni& ini) {
  QFile file(iniPath);
  if (!file.exists()) {
    ini.Load({});
    return true;
  }
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // readAll returns what it got even when reading fails; without this check a save could write
  // back a shortened file.
  if (file.error() != QFileDevice::NoError) return false;
  return ini.Load(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace

std::optional<WindowPlace> LoadWindowPlace(const QString& iniPath) {
  HistoryIni ini;
  if (!LoadIni(iniPath, ini)) return std::nullopt;
  const auto left = ReadInt(ini, "Left");
  const auto top = ReadInt(ini, "Top");
  const auto width = ReadInt(ini, "Width");
  const auto height = ReadInt(ini, "Height");
  if (!left || !top || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  WindowPlace place;
  place.geometry = QRect(*left, *top, *width, *height);
  place.maximized = ReadInt(ini, "Maximized").value_or(0) != 0;
  return place;
}

bool SaveWindowPlace(const QString& iniPath, const WindowPlace& place) {
  HistoryIni ini;
  // The file is read afresh for each save, so what was written to it since the start is kept.
  if (!LoadIni(iniPath, ini) || !ini.Faithful()) return false;
  const auto write = [&](const char* key, int value) {
    ini.Write(kWindowPlaceSection, std::string_view(key), std::to_string(value));
  };
  write("Left", place.geometry.x());
  write("Top", place.geometry.y());
  write("Width", place.geometry.width());
  write("Height", place.geometry.height());
  write("Maximized", place.maximized ? 1 : 0);
  if (!ini.Changed()) return true;
  if (!QDir().mkpath(QFileInfo(iniPath).absolutePath())) return false;
  const std::string bytes = ini.Save();
  QSaveFile file(iniPath);
  // QSaveFile replaces the old file only in commit, so a failed open or write leaves it as it was.
  return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), static_cast<qint64>(bytes.size())) >= 0 &&
         file.commit();
}

QRect PlaceOnScreens(const QRect& window, const QList<QRect>& screens) {
  if (screens.isEmpty()) return window;
  for (const QRect& screen : screens) {
    // Each screen is judged alone. On one spanning 0 to 1919, a window 800 wide at left 1850 shows
    // 70 pixels, fewer than 100, and does not count as there.
    const QRect seen = screen.intersected(window);
    // The top edge must be on the screen as well, or the title bar is out of reach.
    if (seen.width() >= std::min(kVisibleWidth, window.width()) &&
        seen.height() >= std::min(kVisibleHeight, window.height()) && window.top() >= screen.top()) {
      return window;
    }
  }
  const auto distance = [&](const QRect& screen) {
    const QPoint d = screen.center() - window.center();
    // Widened before multiplying, since an offset of 50000 squared no longer fits an int.
    return static_cast<long long>(d.x()) * d.x() + static_cast<long long>(d.y()) * d.y();
  };
  const QRect target = *std::min_element(screens.begin(), screens.end(),
                                         [&](const QRect& a, const QRect& b) { return distance(a) < distance(b); });
  // Shrinking comes first: a window larger than the screen would give the clamps below an upper
  // bound under the lower one.
  QRect placed(window.topLeft(), window.size().boundedTo(target.size()));
  // QRect's right() is the last pixel inside, hence the + 1: for the same window the largest left
  // is 1919 - 800 + 1 = 1120.
  placed.moveLeft(std::clamp(placed.left(), target.left(), target.right() - placed.width() + 1));
  placed.moveTop(std::clamp(placed.top(), target.top(), target.bottom() - placed.height() + 1));
  return placed;
}

}  // namespace ostrel
