#!/bin/sh
# Recordings kept across runs of the real program: one saved with F4 and a
# typed name, a second one saved through the questions that the window's close
# button asks; then a new run loads each with F3 and plays it with F5, and the
# playback sounds the cells of its file.
. "$(dirname "$0")/harness.sh"
e2e_setup "$1"

# The pictures of the scripted PC that the window must show on the way.
cat >"$E2E_DIR/pictures.script" <<'SCRIPT'
key Space
wait 500
shot main.png
key F4
type take1
wait 300
shot save-dialog.png
key Enter
wait 300
key F8
wait 100
key F10
wait 300
mouse 610 400
wait 300
close
wait 300
shot quit-question.png
key y
wait 300
shot unsaved-question.png
key y
wait 300
key Esc
wait 300
SCRIPT
e2e_headless "$E2E_DIR/pictures.script"
rm -f "$E2E_DIR/take1"

record() {  # x y ms ...: keys held for ms each, a rest after each
  e2e_key F8
  sleep 0.2
  while [ $# -ge 3 ]; do
    e2e_mouse "$1" "$2"
    sleep 0.2
    e2e_hold "$3"
    sleep 0.2
    shift 3
  done
  e2e_key F10
  sleep 0.2
}

e2e_start "$E2E_DIR/first-run.raw"
e2e_key space
e2e_picture main
record 235 400 300 72 320 200
e2e_key F4
e2e_type take1
e2e_picture save-dialog
e2e_key Return
e2e_wait_until "the file take1" test -s "$E2E_DIR/take1"
record 610 400 300
"$E2E_BUILD/e2e_window_tool" close "$E2E_WINDOW" || e2e_fail "no close message reached the window"
e2e_picture quit-question
e2e_key y
e2e_picture unsaved-question
e2e_key y
e2e_type take2
e2e_key Return
e2e_wait_exit
[ "$E2E_EXIT" -eq 0 ] || e2e_fail "the program ended with $E2E_EXIT after the questions"
for take in take1 take2; do
  [ "$(stat -c %s "$E2E_DIR/$take")" -eq 30000 ] || e2e_fail "$take does not hold 30000 bytes"
done

# The sound file's own pace against the real clock, for the lengths.
e2e_start "$E2E_DIR/second-run.raw"
start_samples=$(e2e_audio_samples)
start_ns=$(date +%s%N)
e2e_key space
e2e_picture main
heard=0
for take in take1 take2; do
  e2e_key F3
  e2e_type "$take"
  e2e_key Return F5
  heard=$((heard + $(od -An -v -tu1 "$E2E_DIR/$take" | awk -f "$E2E_HERE/runs.awk" | wc -l)))
  e2e_wait_until "the playback of $take" e2e_heard "$heard"
  # Play raised again, no finger left: the playback is over.
  e2e_picture main
done
end_samples=$(e2e_audio_samples)
end_ns=$(date +%s%N)
e2e_key F1
e2e_wait_exit
[ "$E2E_EXIT" -eq 0 ] || e2e_fail "F1 ended the program with $E2E_EXIT"

rate=$(echo "$start_samples $start_ns $end_samples $end_ns" | awk '{ printf "%.0f", ($3 - $1) * 1e9 / ($4 - $2) }')
e2e_tones --rate "$rate" >"$E2E_DIR/tones.txt"
echo "heard at $rate samples a second (start ms, length ms, Hz, peak):"
cat "$E2E_DIR/tones.txt"
for take in take1 take2; do od -An -v -tu1 "$E2E_DIR/$take" | awk -f "$E2E_HERE/runs.awk"; done >"$E2E_DIR/cells.txt"
echo "recorded (key, cells):"
cat "$E2E_DIR/cells.txt"
# Each edge of a tone may be late by as much as the disk driver's thread is
# late to its next buffer.
awk -v tones="$E2E_DIR/tones.txt" -v slack=25 '
  BEGIN {
    split("139 148 156 166 174 186 197 209 221 234 248 263", base, " ")
    while ((getline line < tones) > 0) { n++; split(line, f, " "); len[n] = f[2]; pitch[n] = f[3] }
  }
  {
    k++
    hz = base[($1 - 1) % 12 + 1] * 2 ^ int(($1 - 1) / 12)
    want = 1193182 / int(1193182 / hz)
    if (k > n) { print "FAIL: no tone heard for key " $1; bad = 1; next }
    if (pitch[k] < want * 0.995 || pitch[k] > want * 1.005) {
      printf "FAIL: key %d sounded %.2f Hz, not %.2f Hz\n", $1, pitch[k], want; bad = 1
    }
    if (len[k] < $2 * 23 - slack || len[k] > $2 * 23 + slack) {
      printf "FAIL: key %d, recorded for %d cells, played for %.0f ms, not %d ms\n", $1, $2, len[k], $2 * 23
      bad = 1
    }
  }
  END {
    if (n != k) { print "FAIL: " n " tones heard for the " k " runs of keys recorded"; bad = 1 }
    exit bad
  }' "$E2E_DIR/cells.txt" || e2e_fail "the playbacks did not sound what the files hold"
echo "ok"
