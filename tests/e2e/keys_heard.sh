#!/bin/sh
# Real mouse presses on keys of the real window, in all three octaves and on
# black and white keys: each sounds its key's tone at the timer's pitch while
# the button is held, and letting go silences it.
. "$(dirname "$0")/harness.sh"
e2e_setup "$1"

e2e_main_picture

e2e_start "$E2E_DIR/speaker.raw"
e2e_key space
e2e_picture main

# x y hz: C# and B of octave 1, F# of octave 2, C and A# of octave 3.
keys="43 320 148
204 400 263
333 320 394
435 400 556
594 320 992"
echo "$keys" | while read -r x y hz; do
  e2e_mouse "$x" "$y"
  sleep 0.2
  e2e_hold 400
  sleep 0.3
done
e2e_key F1
e2e_wait_exit
[ "$E2E_EXIT" -eq 0 ] || e2e_fail "F1 ended the program with $E2E_EXIT"

e2e_tones >"$E2E_DIR/tones.txt"
echo "heard (start ms, length ms, Hz, peak):"
cat "$E2E_DIR/tones.txt"
echo "$keys" | awk -v tones="$E2E_DIR/tones.txt" '
  BEGIN { while ((getline line < tones) > 0) { n++; split(line, f, " "); len[n] = f[2]; pitch[n] = f[3] } }
  {
    k++
    want = 1193182 / int(1193182 / $3)  # the timer divides its clock by a whole number
    if (k > n) { print "FAIL: no tone heard for the key at " $1 "," $2; bad = 1; next }
    if (pitch[k] < want * 0.995 || pitch[k] > want * 1.005) {
      printf "FAIL: the key at %d,%d sounded %.2f Hz, not %.2f Hz\n", $1, $2, pitch[k], want; bad = 1
    }
    # Held 400 ms: a tone that outlasts the release by far never stopped.
    if (len[k] < 300 || len[k] > 600) {
      printf "FAIL: the key at %d,%d sounded for %.0f ms, held for 400 ms\n", $1, $2, len[k]; bad = 1
    }
  }
  END {
    if (n != k) { print "FAIL: " n " tones heard for " k " presses"; bad = 1 }
    exit bad
  }' || e2e_fail "the keys were not heard as pressed"
echo "ok"
