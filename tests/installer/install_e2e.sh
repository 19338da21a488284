#!/usr/bin/env bash
# The setup as a subscriber runs it, under Wine, by real clicks and keys:
#  1. Cancel in the account dialog (Yes to the question): nothing is left
#     behind.
#  2. A first installation: welcome, the account dialog (number and
#     password typed), options, progress, finish; the programs, shortcuts,
#     NUV.INI and the Add/Remove Programs entry; "Start NUV now" starts the
#     client in the working folder and it logs in to the simulator.
#  3. The Start menu shortcut started by the shell: the client runs in the
#     working folder again.
#  4. A running client that does not end when asked: the setup says so,
#     replaces nothing, and goes on after Retry once the client has ended.
# Keeps a picture of every page in BUILD_DIR/e2e-artifacts/installer/.
#
#   install_e2e.sh BUILD_DIR SETUP_EXE
set -u
. "$(dirname "$0")/installer_lib.sh"
inst_begin "$1" "$2"

# Only the simulator's address and no dial-up control in the working
# folder: the account is the setup's to ask for.
inst_seed_ini
cp "$INST_WORKDIR/NUV.INI" seeded.ini

# --- 1. Cancel in the account dialog ----------------------------------------
inst_open_account setup1
dlg=$INST_DLG
drive_ok clickid "$dlg" 2
drive_ok waitvisible "#32770" "Install" 20000
question=$(awk '{print $2}' <<<"$E2E_REPLY")
drive_ok clickid "$question" 6
rc=0; e2e_wait_exit setup1 60 || rc=$?
[ $rc = 1 ] || e2e_fail "cancelled setup: exit code $rc"
inst_check_removed
cmp -s seeded.ini "$INST_WORKDIR/NUV.INI" || e2e_fail "the cancelled setup changed NUV.INI"
[ "$(ls "$INST_WORKDIR")" = NUV.INI ] || e2e_fail "the cancelled setup left: $(ls "$INST_WORKDIR")"
ls -d "$INST_TEMP"/ns*.tmp >/dev/null 2>&1 && e2e_fail "the cancelled setup left its temporary folder"

# --- 2. A first installation, page by page ----------------------------------
e2e_start setup2 "$INST_SETUP"
inst_setup_window
inst_page "&Next >"
inst_child "$INST_WIN" Static "Welcome to NUV *"
inst_shot "$INST_WIN" installer-welcome
drive_ok clickid "$INST_WIN" 1

inst_module_dialog
dlg=$INST_DLG
drive_ok waittext "$dlg" 301 "" 5000
drive_ok clickid "$dlg" 301
drive_ok type 204-555-3636
drive_ok clickid "$dlg" 302
drive_ok type "$INST_PASSWORD"
drive_ok clickid "$dlg" 303
drive_ok type "$INST_PASSWORD"
# Leaving the number field showed its pretty form.
drive_ok waittext "$dlg" 301 "$INST_NUMBER" 5000
inst_shot "$INST_WIN" installer-account
drive_ok clickid "$dlg" 1
drive_ok waitgone "$dlg" 20000

inst_page "&Install"
inst_shot "$INST_WIN" installer-options
drive_ok clickid "$INST_WIN" 1
inst_page "&Next >"
inst_child "$INST_WIN" Static "Installation complete"
inst_shot "$INST_WIN" installer-progress
drive_ok clickid "$INST_WIN" 1
inst_page "&Finish"
inst_child "$INST_WIN" Button "Start NUV now"
inst_shot "$INST_WIN" installer-finish

inst_check_installed
[ "$(inst_ini_value USERID)" = "$INST_NUMBER" ] || e2e_fail "NUV.INI USERID: $(inst_ini_value USERID)"
[ "$(inst_ini_value PASSWORD)" = "$INST_PASSWORD" ] || e2e_fail "NUV.INI PASSWORD: $(inst_ini_value PASSWORD)"
[ "$(inst_ini_value RAS)" = 0 ] || e2e_fail "NUV.INI lost RAS"

# "Start NUV now" (checked by default) and Finish.
drive_ok clickid "$INST_WIN" 1
e2e_wait_exit setup2 30 || e2e_fail "setup: exit code $?"
sim_wait_count "user=$INST_DIGITS .* a LOGIN " 1 "$E2E_START_WAIT"
drive_ok waitvisible NUV "$INST_MAIN" 30000
# Its own "Close": it logs out and saves its caller log in its folder.
drive_ok post NUV "$INST_MAIN" WM_COMMAND 6005
drive_ok waitgone NUV "$INST_MAIN" 30000
sim_wait_count ' b LOGOUT ' 1 30
e2e_wait_file "$INST_WORKDIR/CALLER.LOG" . 30 || true
[ -f "$INST_WORKDIR/CALLER.LOG" ] || e2e_fail "the client started by the setup kept no CALLER.LOG in the working folder"

# --- 3. The Start menu shortcut, opened by the shell ------------------------
rm -f "$INST_WORKDIR/CALLER.LOG"
NUV_WINE_BUILD_DIR=$E2E_BUILD e2e_start shell "$NUV_WINEPREFIX/drive_c/windows/command/start.exe" /unix "$INST_MENU/NUV.lnk"
sim_wait_count "user=$INST_DIGITS .* a LOGIN " 2 "$E2E_START_WAIT"
drive_ok waitvisible NUV "$INST_MAIN" 30000
drive_ok post NUV "$INST_MAIN" WM_COMMAND 6005
drive_ok waitgone NUV "$INST_MAIN" 30000
deadline=$((SECONDS + 30))
until [ -f "$INST_WORKDIR/CALLER.LOG" ]; do
  [ $SECONDS -ge $deadline ] && e2e_fail "the client started from the Start menu kept no CALLER.LOG in the working folder"
  sleep 0.05
done
[ ! -e CALLER.LOG ] || e2e_fail "the client kept its log in the shell's folder"

# --- 4. A running client that does not end when asked ----------------------
# Its process stopped: the setup says so and waits for Retry; the program is
# not replaced meanwhile.
inst_start_client client
before=$(inst_epoch_ms "$INST_PROGRAMS/nuvmain.exe")
kill -STOP "$E2E_PID_client" || e2e_fail "cannot stop the client"
inst_open_account setup3
dlg=$INST_DLG
drive_ok waittext "$dlg" 301 "$INST_NUMBER" 5000
drive_ok clickid "$dlg" 1
drive_ok waitgone "$dlg" 20000
inst_page "&Install"
drive_ok clickid "$INST_WIN" 1
inst_find "#32770" "NUV * Setup" "$INST_WIN"
box=$INST_FOUND
drive_ok waitchild "$box" Static "NUV is still running*" 5000
inst_shot "$box" installer-still-running
[ "$(inst_epoch_ms "$INST_PROGRAMS/nuvmain.exe")" = "$before" ] || e2e_fail "the program of a running client was replaced"
# Let go, the client takes the close it was sent and ends; then Retry, as
# the box asks. (Clicked before its end, Retry may land on the client's
# window, which lies over the box until the client is gone.)
kill -CONT "$E2E_PID_client"
e2e_wait_exit client 60 || e2e_fail "the client did not end after the close: $?"
drive_ok clickid "$box" 4
inst_finish_without_start
e2e_wait_exit setup3 30 || e2e_fail "setup after Retry: exit code $?"
inst_check_installed
echo "installer end to end: cancelled, installed page by page, started by the setup and by the Start menu, waited for a client that did not end"
