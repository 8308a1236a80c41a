#!/usr/bin/env bash
# "Quit" ends the program with exit code 0, and a new start then runs.
source "$(dirname "$0")/lib/x_session.sh" "$1"

"$VORN" & first=$!
window=$(wait_for_window "Vorn v:1.0 by Oxblen") || fail "no window"
click_in_window "$window" $((791 + 55)) $((128 + 15))
wait_for_exit "$first" || fail "Quit did not end the program"
[[ $EXIT_CODE -eq 0 ]] || fail "Quit ended the program with $EXIT_CODE"

"$VORN" & again=$!
wait_for_window "Vorn v:1.0 by Oxblen" >/dev/null || fail "a new start after Quit was refused"
kill "$again"
echo "PASS"
