#!/bin/bash
# Starts the real program on a private Xvfb display, checks the window title, takes a screenshot,
# and closes the window through Esc and Yes. Usage: smoke_test.sh PROGRAM OUTPUT_DIR
set -u
program=$1
out=${2:-.}
mkdir -p "$out"

. "$(dirname "$0")/xvfb_session.sh" 91 140

HOME=$home QT_QPA_PLATFORM=xcb "$program" &
app_pid=$!

title="unknown.txt - Ostrel v0.2.6 by Wexdrol"
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^${title//./\\.}\$" | head -1)
[ -n "$wid" ] || { echo "no window titled '$title'"; exit 1; }
[ "$(xdotool getwindowname "$wid")" = "$title" ] || { echo "wrong title: $(xdotool getwindowname "$wid")"; exit 1; }
sleep 0.5

xwd -root -silent -display "$display" | convert xwd:- png:"$out/smoke_window.png" || { echo "no screenshot"; exit 1; }
[ -s "$out/smoke_window.png" ] || { echo "empty screenshot"; exit 1; }

xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool key Escape
box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Oops!$' | head -1)
[ -n "$box" ] || { echo "Esc did not ask 'Do you really want to exit?'"; exit 1; }
sleep 0.5
xwd -root -silent -display "$display" | convert xwd:- png:"$out/smoke_question.png"
# Yes is the default button.
xdotool key Return

for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then echo "window still open after Yes"; exit 1; fi
wait "$app_pid"
status=$?
app_pid=""
[ "$status" -eq 0 ] || { echo "program ended with status $status"; exit 1; }

# Started with a file: its path is in the title, and the recent-files list beside the program holds
# it under key 1.
js="$home/script.js"
printf 'function f() {\n  return 1;\n}\n' > "$js"
ini="$(dirname "$(readlink -f "$program")")/hfiles.ini"
saved_ini=""
[ -f "$ini" ] && { saved_ini=$(mktemp); cp "$ini" "$saved_ini"; }
rm -f "$ini"
HOME=$home QT_QPA_PLATFORM=xcb "$program" "$js" &
app_pid=$!
title="$js - Ostrel v0.2.6 by Wexdrol"
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^$(printf '%s' "$title" | sed 's/[.[\*^$/]/\\&/g')\$" | head -1)
restore_ini() { rm -f "$ini"; [ -n "$saved_ini" ] && mv "$saved_ini" "$ini"; }
[ -n "$wid" ] || { restore_ini; echo "no window titled '$title'"; exit 1; }
key1=$(sed -n 's/^1=//p' "$ini" 2>/dev/null | head -1)
[ "$key1" = "$js" ] || { restore_ini; echo "hfiles.ini holds '$key1' under key 1, not '$js'"; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool key Escape
timeout 10 xdotool search --sync --onlyvisible --name '^Oops!$' >/dev/null
sleep 0.3
xdotool key Return
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && { restore_ini; echo "window with a file still open after Yes"; exit 1; }
app_pid=""
restore_ini
echo "smoke test passed"
