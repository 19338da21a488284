#!/usr/bin/env bash
# The setup's silent installation for providers, under Wine: invalid numbers
# and passwords end it with exit code 2 and nothing installed; valid ones
# install everything and store the number in its pretty form; a client that
# does not end when asked makes it give up (exit code 3) without touching
# the program; the silent uninstallation removes the programs and keeps the
# settings. Prints the
# time of the silent installation and uninstallation.
#
#   silent_e2e.sh BUILD_DIR SETUP_EXE
set -u
. "$(dirname "$0")/installer_lib.sh"
inst_begin "$1" "$2"

now_ms() { date +%s%3N; }

# number|password|what is wrong ("-" leaves the option out)
invalid=(
  "204555363|secret1|nine digits"
  "1-204-555-3636|secret1|eleven digits"
  "|secret1|an empty number"
  "(204) 555-3636|abcd|four characters"
  "(204) 555-3636|abcdefghijkl|twelve characters"
  "(204) 555-3636|sec:ret|a colon"
  "(204) 555-3636|sec$(printf '\t')ret1|a tab"
  "(204) 555-3636|-|no password"
  "-|secret1|no number"
)
n=0
for case in "${invalid[@]}"; do
  IFS='|' read -r number password what <<<"$case"
  args=(/S)
  [ "$number" = - ] || args+=("/NUMBER=$number")
  [ "$password" = - ] || args+=("/PASSWORD=$password")
  n=$((n + 1))
  e2e_start "bad$n" "$INST_SETUP" "${args[@]}"
  rc=0; e2e_wait_exit "bad$n" 120 || rc=$?
  [ $rc = 2 ] || e2e_fail "silent setup with $what: exit code $rc, not 2"
  inst_check_removed
  [ ! -e "$INST_WORKDIR" ] || e2e_fail "silent setup with $what made the working folder"
done

# Valid values, the number in another shape and a password with a blank.
inst_seed_ini
start=$(now_ms)
e2e_start good "$INST_SETUP" /S /NUMBER=204.555.3636 "/PASSWORD=pass word"
rc=0; e2e_wait_exit good 120 || rc=$?
install_ms=$(($(now_ms) - start))
[ $rc = 0 ] || e2e_fail "silent setup: exit code $rc"
inst_check_installed
[ "$(inst_ini_value USERID)" = "$INST_NUMBER" ] || e2e_fail "NUV.INI USERID: $(inst_ini_value USERID)"
[ "$(inst_ini_value PASSWORD)" = "pass word" ] || e2e_fail "NUV.INI PASSWORD: $(inst_ini_value PASSWORD)"

# A client that does not end when asked (its process stopped): the setup
# waits, gives up with exit code 3 and leaves the program as it was.
inst_start_client client
before=$(inst_epoch_ms "$INST_PROGRAMS/nuvmain.exe")
kill -STOP "$E2E_PID_client" || e2e_fail "cannot stop the client"
e2e_start stuck "$INST_SETUP" /S
rc=0; e2e_wait_exit stuck 120 || rc=$?
kill -CONT "$E2E_PID_client"
[ $rc = 3 ] || e2e_fail "setup over a client that does not end: exit code $rc, not 3"
[ "$(inst_epoch_ms "$INST_PROGRAMS/nuvmain.exe")" = "$before" ] || e2e_fail "the program of a running client was replaced"
# Going on, the client takes the close it was sent.
e2e_wait_exit client 60 || e2e_fail "the client did not end after the close: $?"

# The silent uninstallation keeps the settings.
start=$(now_ms)
e2e_start uninst "$INST_PROGRAMS/uninstall.exe" /S
inst_wait_removed 120
uninstall_ms=$(($(now_ms) - start))
inst_check_removed
[ -f "$INST_WORKDIR/NUV.INI" ] || e2e_fail "the silent uninstallation removed NUV.INI"
echo "silent installation: ${install_ms} ms, silent uninstallation: ${uninstall_ms} ms (Wine process start included)"
echo "installer end to end: $n invalid silent installations refused, a valid one installed and removed"
