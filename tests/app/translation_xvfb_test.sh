#!/bin/bash
# The real program on a private Xvfb display with --lang ru: the catalogue is found beside the
# program, every menu of the menu bar and the submenus of View open under their Russian captions
# (a menu's window carries its caption), and Esc asks the exit question under its Russian caption;
# with an unknown language the same menus and the question are English. Screenshots go to
# OUTPUT_DIR: the window and its menus in Russian, and the icon the window carries at 16, 48 and
# 256 px. Usage: translation_xvfb_test.sh PROGRAM OUTPUT_DIR
set -u
program=$1
out=${2:-.}
mkdir -p "$out"

. "$(dirname "$0")/xvfb_session.sh" 141 190

shot() { xwd -root -silent -display "$display" | convert xwd:- png:"$out/$1"; }
# A menu or a message box may use a visual of its own, which the root window's image leaves
# black: such a window is taken by itself.
shot_window() { xwd -id "$1" -silent -display "$display" | convert xwd:- png:"$out/$2"; }
# The screen with the program's open menu laid over it where it is.
shot_with_menus() {
  local image="$out/$1" w X Y WIDTH HEIGHT SCREEN WINDOW
  shot "$1"
  for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [ "$w" = "$wid" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    xwd -id "$w" -silent -display "$display" | convert "$image" xwd:- -geometry "+$X+$Y" -composite png:"$image"
  done
}

# The pictures of the window's icon (_NET_WM_ICON: width, height, then ARGB pixels, for each
# size) at 16, 48 and 256 px; each size must be there.
save_icons() {
  local wid=$1 raw
  raw=$(mktemp -d)
  xprop -len 4000000 -id "$wid" -notype 32c _NET_WM_ICON >"$raw/icon.txt"
  python3 - "$raw" <<'EOF' || return 1
import sys
from pathlib import Path
folder = Path(sys.argv[1])
text = (folder / "icon.txt").read_text()
if "=" not in text:
    sys.exit("the window has no icon")
values = [int(v) for v in text.split("=", 1)[1].replace("\n", " ").split(",")]
found = []
i = 0
while i + 2 <= len(values):
    width, height = values[i], values[i + 1]
    pixels = values[i + 2:i + 2 + width * height]
    i += 2 + width * height
    found.append(width)
    if width == height and width in (16, 48, 256):
        data = bytearray()
        for p in pixels:
            data += bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255, (p >> 24) & 255))
        (folder / ("%d.rgba" % width)).write_bytes(bytes(data))
missing = [s for s in (16, 48, 256) if s not in found]
if missing:
    sys.exit("the window's icon lacks the sizes %s (it has %s)" % (missing, found))
EOF
  local size
  for size in 16 48 256; do
    convert -size "${size}x${size}" -depth 8 "rgba:$raw/$size.rgba" "png:$out/icon_${size}.png" || return 1
  done
  rm -rf "$raw"
}

# The recent-files list beside the program, which also keeps the window's place, is put back as
# it was after the runs.
ini="$(dirname "$(readlink -f "$program")")/hfiles.ini"
saved_ini=""
[ -f "$ini" ] && { saved_ini=$(mktemp); cp "$ini" "$saved_ini"; }
restore_ini() { rm -f "$ini"; [ -n "$saved_ini" ] && mv "$saved_ini" "$ini"; }

# The captions of the open menus' windows (the main window left out), sorted, joined by "|".
open_menus() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [ "$w" != "$wid" ] && xdotool getwindowname "$w"
  done | sort | paste -sd'|'
}

# Presses a key and expects the menus named (in any order) to be open.
step() {
  local key=$1 expected
  shift
  expected=$(printf '%s\n' "$@" | sort | paste -sd'|')
  [ "$key" = "-" ] || xdotool key "$key"
  local got=""
  for _ in $(seq 20); do
    sleep 0.2
    got=$(open_menus)
    [ "$got" = "$expected" ] && return 0
  done
  echo "after $key: menus '$got', expected '$expected'"
  return 1
}

# Starts the program with the given arguments; walks the menu bar from File to the help menu
# and View's submenus with the keyboard, expecting the captions MENUS (File, Edit, Search, View,
# Syntax HighLight, Font, Encoding, Save with encoding, help); then Esc asks the exit question
# under CAPTION, which Return (Yes) answers.
wid=""
run() {
  local name=$1 caption=$2
  local -n m=$3
  shift 3
  rm -f "$ini"
  HOME=$home LANG=C.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES= QT_QPA_PLATFORM=xcb "$program" "$@" 2>/dev/null &
  app_pid=$!
  local title="unknown.txt - Ostrel v0.2.6 by Wexdrol"
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^${title//./\\.}\$" | head -1)
  [ -n "$wid" ] || { echo "no window titled '$title'"; return 1; }
  sleep 0.5
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  [ "$name" = russian ] && { save_icons "$wid" || return 1; }
  # The File menu, opened with a click on the menu bar's first title.
  xdotool mousemove --window "$wid" 20 10 click 1
  step - "${m[0]}" || return 1
  sleep 0.5
  shot_with_menus "${name}_window.png"
  # A menu opened from the keyboard has its first item active: Right opens a submenu there and
  # moves on to the next menu elsewhere. Reopen with encoding is disabled without a file.
  step Right "${m[1]}" || return 1
  step Right "${m[2]}" || return 1
  step Right "${m[3]}" || return 1
  sleep 0.3
  shot_with_menus "${name}_view_menu.png"
  step Right "${m[3]}" "${m[4]}" || return 1
  step Left "${m[3]}" || return 1
  step Down "${m[3]}" || return 1
  step Right "${m[3]}" "${m[5]}" || return 1
  step Left "${m[3]}" || return 1
  step Up "${m[3]}" || return 1
  step Up "${m[3]}" || return 1
  step Right "${m[3]}" "${m[6]}" || return 1
  step Right "${m[3]}" "${m[6]}" "${m[7]}" || return 1
  sleep 0.3
  local popup
  for popup in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$popup")" = "${m[7]}" ] && shot_window "$popup" "${name}_encodings.png"
  done
  step Left "${m[3]}" "${m[6]}" || return 1
  step Left "${m[3]}" || return 1
  step Up "${m[3]}" || return 1
  step Right "${m[8]}" || return 1
  step Escape || return 1
  # A click in the text takes the keyboard from the menu bar.
  xdotool mousemove --window "$wid" 300 200 click 1
  sleep 0.3
  xdotool key Escape
  local box
  box=$(timeout 10 xdotool search --sync --onlyvisible --name "^${caption}\$" | head -1)
  [ -n "$box" ] || { echo "Esc did not ask under the caption '$caption'"; shot "${name}_failed.png"; return 1; }
  sleep 0.5
  shot_window "$box" "${name}_question.png"
  # Yes is the default button.
  xdotool key Return
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then echo "window still open after Yes"; return 1; fi
  wait "$app_pid"
  app_pid=""
}

# shellcheck disable=SC2034  # read by run through a name reference
russian=("Файл" "Правка" "Поиск" "Вид" "Подсветка синтаксиса" "Шрифт" "Кодировка" "Сохранить в кодировке" "?")
# shellcheck disable=SC2034
english=("File" "Edit" "Search" "View" "Syntax HighLight" "Font" "Encoding" "Save with encoding" "?")
status=0
run russian "Внимание!" russian --lang ru || status=1
[ "$status" -eq 0 ] && { run unknown_language "Oops!" english --lang xx || status=1; }
restore_ini
[ "$status" -eq 0 ] && echo "translation test passed"
exit "$status"
