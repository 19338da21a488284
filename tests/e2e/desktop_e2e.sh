#!/usr/bin/env bash
# What a real PC does that Wine by itself does not, played end to end under
# Wine: the shell loses the tray icon and announces a new taskbar, the
# computer sleeps and wakes (the power messages around a freeze of the
# client's process), a call is missed while the user types in another
# program, and CALLER.LOG is held for a moment while a call is logged. One display, one prefix, one simulator and one client run.
#
#   desktop_e2e.sh BUILD_DIR
#
# Screen captures go to BUILD_DIR/e2e-artifacts/desktop/.
set -u
. "$(dirname "$0")/../doubles/e2e_lib.sh"
e2e_begin "$1"
ART=$E2E_BUILD/e2e-artifacts/desktop
rm -rf "$ART" && mkdir -p "$ART"

field() { local w; read -r -a w <<<"$E2E_REPLY"; echo "${w[$1]}"; }
shot() { e2e_capture "$ART/$1.png" "${@:2}" || e2e_fail "capture $1"; }

e2e_sim
e2e_driver
MAIN=(NUV "NUV: Monitoring (204) 555-3636")
OWNER=(NUVMAIN "NUV: Monitoring (204) 555-3636")
LOGIN='h SUCCESS .*\(login\)'
LOGOUT=' b LOGOUT '
TRAY=("*" "Wine System Tray")

printf '[PARAMS]\r\nUSERID=(204) 555-3636\r\nPASSWORD=secret1\r\nRAS=0\r\nSERVICE=1\r\n' >NUV.INI
printf 'SERVERLIST=0:1\r\nSERVER0=127.0.0.1/%s\r\n' "$E2E_SIM_PORT" >>NUV.INI
e2e_start client nuvmain.exe
sim_wait_count "$LOGIN" 1 "$E2E_START_WAIT"
drive_ok waitvisible "${MAIN[@]}" 20000
MX=$(field 2) MY=$(field 3)
minimise() {
  drive_ok click $((MX + 284)) $((MY + 14))
  drive_ok waithidden "${MAIN[@]}" 5000
  drive_ok waithidden "${OWNER[@]}" 5000
}
# A click on the tray icon shows the main window.
tray_click() {
  drive_ok waitvisible "${TRAY[@]}" 10000
  e2e_tray_icon
  drive_ok click "$E2E_TRAY_X" "$E2E_TRAY_Y"
  drive_ok waitvisible "${MAIN[@]}" 10000
}

# --- 1. The shell loses the icon and starts anew: the icon comes back -------
minimise
drive_ok traydelete "${MAIN[@]}" 2000
drive_ok waithidden "${TRAY[@]}" 10000   # Wine hides a tray without icons
drive_ok post "${MAIN[@]}" reg:TaskbarCreated
drive_ok waitvisible "${TRAY[@]}" 3000
shot tray-icon-back
tray_click

# --- 2. Sleep and wake: a LOGOUT going to sleep, a fresh LOGIN on waking ----
logins=$(sim_count "$LOGIN")
logouts=$(sim_count "$LOGOUT")
drive_ok post "${MAIN[@]}" WM_POWERBROADCAST 4   # PBT_APMSUSPEND
sim_wait_count "$LOGOUT" $((logouts + 1)) 10
# Asleep: the process stands still, as the whole machine would.
kill -STOP "$E2E_PID_client"
sleep 3
kill -CONT "$E2E_PID_client"
[ "$(sim_count "$LOGIN")" = "$logins" ] || e2e_fail "logged in again before the wake"
drive_ok post "${MAIN[@]}" WM_POWERBROADCAST 18  # PBT_APMRESUMEAUTOMATIC
sim_wait_count "$LOGIN" $((logins + 1)) 10
[ "$(sim_count "$LOGOUT")" = $((logouts + 1)) ] || e2e_fail "more than one LOGOUT for the sleep"
sim "call 51 \"Wake Up\" 2045550051"
drive_ok waitvisible PopupClass "*Calling" 10000
PX=$(field 2) PY=$(field 3)
drive_ok click $((PX + 227)) $((PY + 159))   # Ignore
drive_ok waitgone PopupClass "*Calling" 10000
sim_wait_count 'c PIGNORE .*"51' 1 10

# --- 3. A call missed while the user types elsewhere: the keyboard stays ----
minimise
e2e_user_typing user "Notes"
sim "call 52 \"Missed Meanwhile\" 2045550052"
drive_ok waitvisible PopupClass "*Calling" 10000
drive_ok waitgone PopupClass "*Calling" 30000
drive_ok waitvisible "${MAIN[@]}" 5000
drive_ok waitvisible "${OWNER[@]}" 5000
drive_ok waitfocus "AOL Frame25" "Notes" 100 1000
drive_ok foreground
[[ $E2E_REPLY == *'"Notes"'* ]] || e2e_fail "the missed call took the foreground: $E2E_REPLY"
drive_ok type "still mine"
drive_ok waittext "AOL Frame25" "Notes" 100 "still mine" 5000
shot missed-while-typing
kill "$E2E_PID_user" 2>/dev/null

# --- 4. CALLER.LOG held for a moment while a call is logged: no box, saved --
sim "call 53 \"Held Moment\" 2045550053"
drive_ok waitvisible PopupClass "*Calling" 10000
PX=$(field 2) PY=$(field 3)
e2e_start lock nuvlock.exe CALLER.LOG --ms 700
e2e_wait_file "$E2E_WORK/lock.out" 'locked|cannot' 60 || e2e_fail "nuvlock did not start"
grep -q locked "$E2E_WORK/lock.out" || e2e_fail "nuvlock: $(cat "$E2E_WORK/lock.out")"
drive_ok click $((PX + 227)) $((PY + 159))   # Ignore, while the log is held
drive_ok waitgone PopupClass "*Calling" 10000
sim_wait_count 'c PIGNORE .*"53' 1 10
e2e_wait_exit lock 30 || e2e_fail "nuvlock did not let go"
grep -q released "$E2E_WORK/lock.out" || e2e_fail "nuvlock: $(cat "$E2E_WORK/lock.out")"
deadline=$((SECONDS + 10))
until grep -aq "Held Moment" CALLER.LOG; do
  [ $SECONDS -ge $deadline ] && e2e_fail "the call never reached CALLER.LOG"
  sleep 0.2
done
# Longer than the ticks that try again: no box about the brief hold.
drive_ok sleep 3000
drive list "#32770" "NUV: Error"
[ "$(field 1)" = 0 ] || e2e_fail "a box about a log held for a moment"

drive_ok post "${MAIN[@]}" WM_CLOSE
e2e_wait_exit client 30 || e2e_fail "the client did not end"
e2e_log "desktop: every check passed"
