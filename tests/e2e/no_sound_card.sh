#!/bin/sh
# With no sound card to be had, the real program runs silently: the main
# screen shows, a phrase is recorded with a held key and played back, the
# screen comes back, and F1 ends the program with code 0.
. "$(dirname "$0")/harness.sh"
e2e_setup "$1"

e2e_main_picture

# SDL's disk audio driver cannot create its file in a folder that does not
# exist, so no audio device opens.
e2e_start "$E2E_DIR/no-such-folder/speaker.raw"
e2e_key space
e2e_picture main
e2e_key F8
e2e_mouse 30 400
sleep 0.2
e2e_hold 300
e2e_key F10
e2e_mouse 0 0
sleep 0.2
e2e_key F5
sleep 1
e2e_picture main
e2e_program_ended && e2e_fail "the program ended before F1"
e2e_key F1
e2e_wait_exit
[ "$E2E_EXIT" -eq 0 ] || e2e_fail "F1 ended the program with $E2E_EXIT"
[ -e "$E2E_DIR/no-such-folder" ] && e2e_fail "something made the audio driver's folder"
echo "ok"
