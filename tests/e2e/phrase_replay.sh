#!/bin/sh
# A phrase recorded with real mouse presses (F8, keys held for chosen times,
# one key slid into the next without letting go, F10) and played back with F5:
# the playback sounds the phrase's tones in order, each as many 23 ms steps
# long as the key was held for 20 ms cells while recording.
. "$(dirname "$0")/harness.sh"
e2e_setup "$1"

# The phrase: x y hz ms, where ms 0 means "slide on to the next key".
phrase="30 400 139 300
350 400 418 500
88 400 174 0
580 400 936 300"
last_x=580
last_y=400

cat >"$E2E_DIR/pictures.script" <<SCRIPT
key Space
wait 500
shot main.png
mouse $last_x $last_y
wait 200
shot after.png
key F1
wait 100
SCRIPT
e2e_headless "$E2E_DIR/pictures.script"

e2e_start "$E2E_DIR/speaker.raw"
e2e_key space
e2e_picture main

e2e_key F8
sleep 0.2
held=
echo "$phrase" | while read -r x y hz ms; do
  e2e_mouse "$x" "$y"
  if [ -z "$held" ]; then
    sleep 0.2
    xdotool mousedown 1 || e2e_fail "xdotool mousedown"
  fi
  sleep 0.3
  if [ "$ms" -eq 0 ]; then
    held=yes
  else
    sleep "$(echo "$ms" | awk '{ print ($1 - 300) / 1000 }')"
    xdotool mouseup 1 || e2e_fail "xdotool mouseup"
    held=
  fi
done
sleep 0.2
e2e_key F10
sleep 0.2
e2e_key F5

tones=$(echo "$phrase" | wc -l)
e2e_wait_until "the playback's last tone" e2e_heard $((2 * tones))
# The screen as before the playback: Play raised again, no finger left.
e2e_picture after
e2e_key F1
e2e_wait_exit
[ "$E2E_EXIT" -eq 0 ] || e2e_fail "F1 ended the program with $E2E_EXIT"

e2e_tones >"$E2E_DIR/tones.txt"
echo "heard (start ms, length ms, Hz, peak):"
cat "$E2E_DIR/tones.txt"
# The tones heard while recording, then the same again from the playback.
# Both are measured on the sound file's clock, so their ratio does not
# depend on how fast the disk driver writes; each edge of a tone may be late
# by as much as the driver's thread is late to its next buffer, which on a busy
# machine is a few milliseconds and now and then more.
echo "$phrase" | awk -v tones="$E2E_DIR/tones.txt" -v slack=25 '
  BEGIN { while ((getline line < tones) > 0) { n++; split(line, f, " "); len[n] = f[2]; pitch[n] = f[3] } }
  { k++; hz[k] = $3 }
  END {
    if (n != 2 * k) { print "FAIL: " n " tones heard, not the " k " of the phrase twice"; exit 1 }
    for (i = 1; i <= n; i++) {
      key = (i - 1) % k + 1
      want = 1193182 / int(1193182 / hz[key])
      if (pitch[i] < want * 0.995 || pitch[i] > want * 1.005) {
        printf "FAIL: tone %d sounded %.2f Hz, not %.2f Hz\n", i, pitch[i], want; bad = 1
      }
    }
    for (i = 1; i <= k; i++) {
      live = len[i]; played = len[k + i]; want = live * 23 / 20
      if (played < want - slack || played > want + slack) {
        printf "FAIL: tone %d was heard for %.0f ms while recording and played for %.0f ms, not %.0f ms\n",
               i, live, played, want
        bad = 1
      }
    }
    exit bad
  }' || e2e_fail "the playback did not sound the phrase as recorded"
echo "ok"
