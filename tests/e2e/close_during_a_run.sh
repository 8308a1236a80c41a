#!/usr/bin/env bash
# The window manager's close during a run leaves the window on screen: the run goes on with every
# box shown and answered, and then the program ends with exit code 0 and lets a new start run.
source "$(dirname "$0")/lib/x_session.sh" "$1"
source "$(dirname "$0")/lib/download_run.sh"

"$VORN" & vorn=$!
window=$(wait_for_window "Vorn v:1.0 by Oxblen") || fail "no window"
start_run "$window"

"$VORN_SEND_CLOSE" "$window"
touch "$WORK/go"
failure=$(wait_for_box) || fail "no box for missing.mp3"
is_on_screen "Vorn v:1.0 by Oxblen" || fail "the close hid the window during the run"
xdotool windowfocus --sync "$failure"
xdotool key Return
complete=$(wait_for_box "$failure") || fail "no completion box"
is_on_screen "Vorn v:1.0 by Oxblen" || fail "the window left before the run's end"
xdotool windowfocus --sync "$complete"
xdotool key Return

wait_for_exit "$vorn" || fail "the program did not end after the run"
[[ $EXIT_CODE -eq 0 ]] || fail "the program ended with $EXIT_CODE"
[[ $(ls -A "$DOWNLOADS") == $'fine.mp3\nslow.mp3' ]] || fail "the folder holds: $(ls -A "$DOWNLOADS")"
[[ $(stat -c %s "$DOWNLOADS/slow.mp3") -eq 100000 ]] || fail "slow.mp3 is incomplete"

"$VORN" & again=$!
wait_for_window "Vorn v:1.0 by Oxblen" >/dev/null || fail "a new start after the run was refused"
kill "$again"
echo "PASS"
