#!/usr/bin/env bash
# The program's window measures 930 x 550 pixels whatever scale the desktop's settings ask for.
source "$(dirname "$0")/lib/x_session.sh" "$1"

title="Vorn v:1.0 by Oxblen"
for setting in QT_SCALE_FACTOR=2 QT_SCREEN_SCALE_FACTORS=2; do
    env "$setting" "$VORN" & copy=$!
    window=$(wait_for_window "$title") || fail "no window under $setting"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [[ ${WIDTH}x${HEIGHT} == 930x550 ]] || fail "the window measures ${WIDTH}x${HEIGHT} under $setting"
    kill "$copy"
    wait_for_exit "$copy" || fail "the copy under $setting did not end"
    for _ in $(seq 150); do
        xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || break
        sleep 0.1
    done
done
echo "PASS"
