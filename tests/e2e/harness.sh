# The real noterama on a fresh X server, driven like a user: sourced by the
# end-to-end tests, which are run as `sh TEST.sh BUILD_DIR`.
#
# A test calls e2e_setup once, then e2e_start for each run of the program, and
# drives it with the helpers below. Every wait has a generous limit; a failed
# step ends the test with a message, and the X server, the program and the
# test's folder (unless it failed) go with it.

E2E_STEP_S=30
E2E_HERE=$(cd "$(dirname "$0")" && pwd)

e2e_fail() {
  echo "FAIL: $*"
  [ -n "$E2E_DIR" ] && echo "(the test's files are in $E2E_DIR)"
  exit 1
}

e2e_cleanup() {
  code=$?
  for pid in $E2E_PID $E2E_X_PID; do
    kill "$pid" 2>/dev/null
    tries=50
    while e2e_running "$pid" && [ "$tries" -gt 0 ]; do
      sleep 0.1
      tries=$((tries - 1))
    done
    e2e_running "$pid" && kill -9 "$pid" 2>/dev/null
  done
  [ "$code" -eq 0 ] && [ -n "$E2E_DIR" ] && rm -rf "$E2E_DIR"
}

# Whether the process runs still (one that ended but was not waited for does not).
e2e_running() {
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  state=${stat##*) }
  [ "${state%% *}" != Z ]
}

# Polls the command until it succeeds, for at most E2E_STEP_S seconds.
e2e_wait_until() {
  what=$1
  shift
  tries=$((E2E_STEP_S * 10))
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || e2e_fail "waited ${E2E_STEP_S} s for $what"
    sleep 0.1
  done
}

# e2e_setup BUILD_DIR: a folder with the data files, and an X server of its own
# on a display number that it picks itself.
e2e_setup() {
  E2E_BUILD=$(cd "$1" && pwd) || e2e_fail "no build folder $1"
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/noterama-e2e.XXXXXX")
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM
  for file in noterama.pal pointer.spr finger.spr; do
    cp "$E2E_BUILD/data/$file" "$E2E_DIR/" || e2e_fail "no data file $file"
  done
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$E2E_DIR/display" >"$E2E_DIR/xvfb.log" 2>&1 &
  E2E_X_PID=$!
  e2e_wait_until "the X server" test -s "$E2E_DIR/display"
  DISPLAY=:$(cat "$E2E_DIR/display")
  export DISPLAY
}

# e2e_headless SCRIPT: runs the script on the scripted PC in the test's
# folder, for the pictures that the real window must show.
e2e_headless() {
  (cd "$E2E_DIR" && "$E2E_BUILD/noterama-headless" --script "$1" >/dev/null) ||
    e2e_fail "noterama-headless with $1 ended with $?"
}

# e2e_main_picture: main.png, the main screen as the scripted PC draws it.
e2e_main_picture() {
  printf 'key Space\nwait 500\nshot main.png\nkey F1\nwait 100\n' >"$E2E_DIR/main.script"
  e2e_headless "$E2E_DIR/main.script"
}

# e2e_start AUDIO_FILE: starts noterama in the test's folder with SDL's disk
# audio driver writing to AUDIO_FILE, and waits for its window. Then the
# desktop's pointer leaves the window, so that the program's mouse rests at
# (0, 0), where no pointer shows, until the test moves it.
e2e_start() {
  E2E_AUDIO=$1
  cd "$E2E_DIR" || e2e_fail "no folder $E2E_DIR"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_AUDIO" \
    LSAN_OPTIONS="suppressions=$E2E_HERE/../lsan_suppressions.txt" ASAN_OPTIONS=fast_unwind_on_malloc=0 \
    "$E2E_BUILD/noterama" </dev/null >>"$E2E_DIR/stdout.txt" 2>>"$E2E_DIR/stderr.txt" &
  E2E_PID=$!
  cd - >/dev/null || e2e_fail "no way back from $E2E_DIR"
  E2E_WINDOW=$(timeout "$E2E_STEP_S" xdotool search --sync --name '^Noterama$' | head -n 1)
  [ -n "$E2E_WINDOW" ] || e2e_fail "no window named Noterama appeared"
  geometry=$(xdotool getwindowgeometry "$E2E_WINDOW" | sed -n 's/.*Geometry: //p')
  E2E_WIDTH=${geometry%x*}
  E2E_HEIGHT=${geometry#*x}
  xdotool windowfocus --sync "$E2E_WINDOW" || e2e_fail "the window took no focus"
  e2e_wait_until "the desktop's pointer to leave the window" e2e_pointer_in_corner
}

e2e_pointer_in_corner() {
  xdotool mousemove 0 0 && xdotool getmouselocation | grep -q '^x:0 y:0 '
}

# e2e_wait_exit: waits for the program to end; its exit code in E2E_EXIT.
e2e_wait_exit() {
  e2e_wait_until "the program to end" e2e_program_ended
  wait "$E2E_PID"
  E2E_EXIT=$?
  E2E_PID=
}

e2e_program_ended() {
  ! e2e_running "$E2E_PID"
}

# e2e_picture NAME: waits until the window shows the scripted PC's picture
# NAME.png from the test's folder.
e2e_picture() {
  "$E2E_BUILD/e2e_window_tool" wait "$E2E_WINDOW" "$E2E_DIR/$1.png" "$E2E_STEP_S" "$E2E_DIR/$1-window.png" ||
    e2e_fail "the window never showed the picture $1"
}

# e2e_mouse X Y: the desktop's pointer to the PC screen's pixel (X, Y), mapped
# through the window's scale as the program shows its screen.
e2e_mouse() {
  scale_num=$E2E_WIDTH
  scale_den=640
  if [ $((E2E_HEIGHT * 640)) -lt $((E2E_WIDTH * 480)) ]; then
    scale_num=$E2E_HEIGHT
    scale_den=480
  fi
  left=$(((E2E_WIDTH - 640 * scale_num / scale_den) / 2))
  top=$(((E2E_HEIGHT - 480 * scale_num / scale_den) / 2))
  # The middle of the PC pixel's square of window pixels.
  x=$((left + (2 * $1 + 1) * scale_num / (2 * scale_den)))
  y=$((top + (2 * $2 + 1) * scale_num / (2 * scale_den)))
  xdotool mousemove --window "$E2E_WINDOW" "$x" "$y" || e2e_fail "xdotool mousemove"
}

e2e_key() {
  xdotool key --delay 50 "$@" || e2e_fail "xdotool key $*"
}

e2e_type() {
  xdotool type --delay 50 "$1" || e2e_fail "xdotool type $1"
}

# e2e_hold MS: the left button held down for MS milliseconds.
e2e_hold() {
  xdotool mousedown 1 || e2e_fail "xdotool mousedown"
  sleep "$(echo "$1" | awk '{ print $1 / 1000 }')"
  xdotool mouseup 1 || e2e_fail "xdotool mouseup"
}

# e2e_audio_samples: the sound written so far, in samples.
e2e_audio_samples() {
  echo $(($(stat -c %s "$E2E_AUDIO") / 4))
}

# e2e_heard N: whether N tones have been heard so far.
e2e_heard() {
  [ "$("$E2E_BUILD/e2e_tone_track" "$E2E_AUDIO" | wc -l)" -ge "$1" ]
}

# e2e_tones [--rate R]: the tones heard so far, one "START_MS LENGTH_MS HZ PEAK"
# line each.
e2e_tones() {
  "$E2E_BUILD/e2e_tone_track" "$E2E_AUDIO" "$@" || e2e_fail "no tones from $E2E_AUDIO"
}
