#!/bin/bash
# The real program on a private Xvfb display with --lang ru: the catalogue is found beside the
# program, the File menu opens in Russian, Esc asks the exit question under its Russian caption;
# with an unknown language the question is English. Screenshots go to OUTPUT_DIR.
# Usage: translation_xvfb_test.sh PROGRAM OUTPUT_DIR
set -u
program=$1
out=${2:-.}
mkdir -p "$out"

display=""
for n in $(seq 141 190); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display number"; exit 1; }

xvfb_pid=""
app_pid=""
home=$(mktemp -d)
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "Xvfb did not start"; exit 1; }

shot() { xwd -root -silent -display "$display" | convert xwd:- png:"$out/$1"; }
# A menu or a message box may use a visual of its own, which the root window's image leaves
# black: such a window is taken by itself.
shot_window() { xwd -id "$1" -silent -display "$display" | convert xwd:- png:"$out/$2"; }

# The recent-files list beside the program, which also keeps the window's place, is put back as
# it was after the runs.
ini="$(dirname "$(readlink -f "$program")")/hfiles.ini"
saved_ini=""
[ -f "$ini" ] && { saved_ini=$(mktemp); cp "$ini" "$saved_ini"; }
restore_ini() { rm -f "$ini"; [ -n "$saved_ini" ] && mv "$saved_ini" "$ini"; }

# Starts the program with the given arguments, opens the File menu for a screenshot, then presses
# Esc and expects the exit question under the given caption, which Return (Yes) answers.
run() {
  local caption=$1 name=$2
  shift 2
  rm -f "$ini"
  HOME=$home LANG=C.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES= QT_QPA_PLATFORM=xcb "$program" "$@" &
  app_pid=$!
  local title="unknown.txt - Ostrel v0.2.6 by Wexdrol"
  local wid
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^${title//./\\.}\$" | head -1)
  [ -n "$wid" ] || { echo "no window titled '$title'"; return 1; }
  sleep 0.5
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  # The File menu, opened with a click on the menu bar's first title.
  xdotool mousemove --window "$wid" 20 10 click 1
  sleep 1.5
  shot "${name}_window.png"
  local popup
  for popup in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [ "$popup" != "$wid" ] && shot_window "$popup" "${name}_file_menu.png"
  done
  # Esc closes the menu; a click in the text takes the keyboard from the menu bar.
  xdotool key Escape
  sleep 0.3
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

status=0
run "Внимание!" russian --lang ru || status=1
[ "$status" -eq 0 ] && { run "Oops!" unknown_language --lang xx || status=1; }
restore_ini
[ "$status" -eq 0 ] && echo "translation test passed"
exit "$status"
