#!/usr/bin/env bash
# A second copy shows its warning and, once dismissed, ends with 0; the first copy runs on.
source "$(dirname "$0")/lib/x_session.sh" "$1"

"$VORN" & first=$!
wait_for_window "Vorn v:1.0 by Oxblen" >/dev/null || fail "the first copy shows no window"

"$VORN" & second=$!
warning=$(wait_for_window "Warning") || fail "the second copy shows no warning"
[[ $(xdotool search --onlyvisible --name "^Vorn v:1.0 by Oxblen\$" | wc -l) -eq 1 ]] || fail "the second copy opened a window"

xdotool windowfocus --sync "$warning"
xdotool key Return
wait_for_exit "$second" || fail "the second copy did not end"
[[ $EXIT_CODE -eq 0 ]] || fail "the second copy ended with $EXIT_CODE"
kill -0 "$first" || fail "the first copy ended too"
echo "PASS"
