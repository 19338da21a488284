#!/usr/bin/env bash
# The setup over what is already there, under Wine, by real clicks:
#  1. A re-installation over a NUV.INI with other keys and sections and a
#     CALLER.LOG: the account dialog shows the stored number and password;
#     afterwards the other keys and the log are unchanged.
#  2. A silent re-installation while the client runs: the client logs out
#     (LOGOUT at the simulator) before its program is replaced.
#  3. The uninstaller while the client runs, keeping the settings: LOGOUT
#     before the program goes; NUV.INI and CALLER.LOG stay.
#  4. The uninstaller removing the settings and the log as well.
# Keeps pictures of the uninstaller's pages in BUILD_DIR/e2e-artifacts/installer/.
#
#   upgrade_e2e.sh BUILD_DIR SETUP_EXE
set -u
. "$(dirname "$0")/installer_lib.sh"
inst_begin "$1" "$2"

silent_install() {
  e2e_start "$1" "$INST_SETUP" /S "/NUMBER=$INST_NUMBER" "/PASSWORD=$INST_PASSWORD"
  local rc=0
  e2e_wait_exit "$1" 120 || rc=$?
  [ $rc = 0 ] || e2e_fail "silent setup $1: exit code $rc"
}

# A CALLER.LOG of the client's size; the setup never reads or writes it.
make_log() { head -c 10409 /dev/urandom >"$INST_WORKDIR/CALLER.LOG"; }

# uninstaller_window: the uninstaller's window (it runs from a copy of
# itself, so it is found by its caption); INST_WIN.
uninstaller_window() {
  inst_find "#32770" "Uninstall NUV*"
  INST_WIN=$INST_FOUND
}

# question_box: the uninstaller's question; INST_BOX.
question_box() {
  inst_find "#32770" "Uninstall NUV*" "$INST_WIN"
  INST_BOX=$INST_FOUND
}

# watch_removal: notes in removed.ms the time the program goes.
watch_removal() {
  rm -f removed.ms
  (while [ -e "$INST_PROGRAMS/nuvmain.exe" ]; do sleep 0.01; done; date +%s%3N >removed.ms) &
}

# --- 1. Re-installation over stored settings --------------------------------
# A stored password with characters that would end a quoted text.
odd="it's,(x)"
silent_install setup0
inst_seed_ini "USERID=$INST_NUMBER" "PASSWORD=$odd" "SERVICE=2" "NAME1=Office" "NUMBER1=(204) 555-1000"
printf '[OTHER]\r\nKEPT=yes\r\n' >>"$INST_WORKDIR/NUV.INI"
make_log
cp "$INST_WORKDIR/NUV.INI" before.ini
cp "$INST_WORKDIR/CALLER.LOG" before.log

inst_open_account setup1
dlg=$INST_DLG
drive_ok waittext "$dlg" 301 "$INST_NUMBER" 5000
drive_ok waittext "$dlg" 302 "$odd" 5000
drive_ok waittext "$dlg" 303 "$odd" 5000
drive_ok clickid "$dlg" 1
drive_ok waitgone "$dlg" 20000
inst_page "&Install"
drive_ok clickid "$INST_WIN" 1
# "Start NUV now" off this time.
inst_finish_without_start
e2e_wait_exit setup1 30 || e2e_fail "setup: exit code $?"
drive list NUV "*"
[[ $E2E_REPLY == "ok 0"* ]] || e2e_fail "the client was started although unchecked"
diff <(tr -d '\r' <before.ini) <(tr -d '\r' <"$INST_WORKDIR/NUV.INI") >&2 || e2e_fail "NUV.INI changed"
cmp before.log "$INST_WORKDIR/CALLER.LOG" || e2e_fail "CALLER.LOG changed"
inst_check_installed

# --- 2. Silent re-installation while the client runs ------------------------
inst_start_client client1
logouts=$(sim_count ' b LOGOUT ')
silent_install setup2
drive_ok waitgone NUV "$INST_MAIN" 10000
[ "$(sim_count ' b LOGOUT ')" -gt "$logouts" ] || e2e_fail "no LOGOUT before the program was replaced"
logout_ms=$(inst_logout_ms $((logouts + 1)))
replaced_ms=$(inst_epoch_ms "$INST_PROGRAMS/nuvmain.exe")
[ "$logout_ms" -le "$replaced_ms" ] || e2e_fail "LOGOUT at $logout_ms, program replaced at $replaced_ms"
echo "LOGOUT $((replaced_ms - logout_ms)) ms before the program was replaced"
inst_check_installed

# --- 3. The uninstaller while the client runs, keeping the settings ---------
inst_start_client client2
logouts=$(sim_count ' b LOGOUT ')
cp "$INST_WORKDIR/NUV.INI" kept.ini
e2e_start uninst1 "$INST_PROGRAMS/uninstall.exe"
uninstaller_window
inst_page "&Uninstall"
inst_shot "$INST_WIN" uninstaller-confirm
watch_removal
drive_ok clickid "$INST_WIN" 1
question_box
inst_shot "$INST_BOX" uninstaller-question
# The client is gone before the question.
drive list NUV "*"
[[ $E2E_REPLY == "ok 0"* ]] || e2e_fail "the client still runs at the question"
drive_ok clickid "$INST_BOX" 6
inst_child "$INST_WIN" Static "Uninstall complete"
inst_shot "$INST_WIN" uninstaller-done
drive_ok clickid "$INST_WIN" 1
drive_ok waitgone "$INST_WIN" 30000
inst_wait_removed 30
[ "$(sim_count ' b LOGOUT ')" -gt "$logouts" ] || e2e_fail "no LOGOUT before the program was removed"
e2e_wait_file removed.ms . 10 || e2e_fail "removal time not noted"
logout_ms=$(inst_logout_ms $((logouts + 1)))
[ "$logout_ms" -le "$(cat removed.ms)" ] || e2e_fail "LOGOUT at $logout_ms, program removed at $(cat removed.ms)"
echo "LOGOUT $(($(cat removed.ms) - logout_ms)) ms before the program was removed"
inst_check_removed
[ -f "$INST_WORKDIR/NUV.INI" ] || e2e_fail "NUV.INI removed although kept"
[ -f "$INST_WORKDIR/CALLER.LOG" ] || e2e_fail "CALLER.LOG removed although kept"

# --- 4. The uninstaller removing the settings and the log -------------------
silent_install setup3
inst_check_installed
e2e_start uninst2 "$INST_PROGRAMS/uninstall.exe"
uninstaller_window
inst_page "&Uninstall"
drive_ok clickid "$INST_WIN" 1
question_box
drive_ok clickid "$INST_BOX" 7
inst_child "$INST_WIN" Static "Uninstall complete"
drive_ok clickid "$INST_WIN" 1
drive_ok waitgone "$INST_WIN" 30000
inst_wait_removed 30
inst_check_removed
[ ! -e "$INST_WORKDIR" ] || e2e_fail "the working folder is still there: $(ls "$INST_WORKDIR")"
echo "installer end to end: re-installed over stored settings, replaced and removed a running client after its LOGOUT, uninstalled keeping and removing the settings"
