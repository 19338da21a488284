#!/usr/bin/env bash
# The client's lifecycle end to end under Wine: every way out sends one
# LOGOUT (the taskbar's close, the end of the Windows session, the
# misconfigured account's "No", the menus' "Close", an exit whose last save
# fails), a start hidden in the
# tray, the right-click menus of the caller display and of the tray icon
# with each item reached by a click, and a CALLER.LOG held by another
# program while the client starts. One display, one prefix and one simulator
# serve every client run.
#
#   lifecycle_e2e.sh BUILD_DIR
#
# Screen captures go to BUILD_DIR/e2e-artifacts/lifecycle/.
set -u
. "$(dirname "$0")/../doubles/e2e_lib.sh"
e2e_begin "$1"
ART=$E2E_BUILD/e2e-artifacts/lifecycle
rm -rf "$ART" && mkdir -p "$ART"

field() { local w; read -r -a w <<<"$E2E_REPLY"; echo "${w[$1]}"; }
shot() { e2e_capture "$ART/$1.png" "${@:2}" || e2e_fail "capture $1"; }

e2e_sim
e2e_driver
MAIN=(NUV "NUV: Monitoring (204) 555-3636")
OWNER=(NUVMAIN "NUV: Monitoring (204) 555-3636")
LOGIN='h SUCCESS .*\(login\)'
LOGOUT=' b LOGOUT '

python3 "$E2E_SOURCE/scripts/make-caller-log.py" caller.three \
  "Alice Example|(204) 555-1111|9:15 AM 3/15/99|Answered" \
  "Bob Sample|(204) 555-2222|10:40 AM 3/15/99|Missed Call" \
  "Carol Test|(204) 555-3333|2:32 PM 3/15/99|Ignored"

# The names of CALLER.LOG, oldest first, one per line.
log_names() {
  python3 - <<'PY'
import struct
d = open('CALLER.LOG', 'rb').read()
n = struct.unpack('<i', d[1:5])[0]
for i in range(max(0, min(n, 80))):
    print(d[9 + 130 * i: 9 + 130 * i + 30].split(b'\0')[0].decode('latin-1'))
PY
}

# start_client [SETTING...]: a client run in this folder, logged in to the
# simulator; RUN names it.
RUN=0
start_client() {
  RUN=$((RUN + 1))
  {
    printf '[PARAMS]\r\nUSERID=(204) 555-3636\r\nPASSWORD=secret1\r\nRAS=0\r\nSERVICE=1\r\n'
    printf '%s\r\n' "$@"
    printf 'SERVERLIST=0:1\r\nSERVER0=127.0.0.1/%s\r\n' "$E2E_SIM_PORT"
  } >NUV.INI
  LOGINS=$(sim_count "$LOGIN")
  LOGOUTS=$(sim_count "$LOGOUT")
  e2e_start "client$RUN" nuvmain.exe
  sim_wait_count "$LOGIN" $((LOGINS + 1)) "$E2E_START_WAIT"
}
# ended: the run ended with exit code 0 after exactly one LOGOUT.
ended() {
  e2e_wait_exit "client$RUN" 30 || e2e_fail "$1: the client did not end cleanly ($?)"
  [ "$(sim_count "$LOGOUT")" = $((LOGOUTS + 1)) ] ||
    e2e_fail "$1: $(($(sim_count "$LOGOUT") - LOGOUTS)) LOGOUTs, expected one"
  [ "$(sim_count "$LOGIN")" = $((LOGINS + 1)) ] || e2e_fail "$1: logged in again on the way out"
}
main_origin() {
  drive_ok waitvisible "${MAIN[@]}" 20000
  MX=$(field 2) MY=$(field 3)
}
# menu_items: the open menu's items (not its separators), top to bottom, as
# screen points "x y" in ITEMS, found on a capture of the menu: rows with
# text are items, rows drawn across the whole width are separators.
menu_items() {
  drive_ok waitvisible "#32768" "" 5000
  local l=$(field 2) t=$(field 3) r=$(field 4) b=$(field 5)
  drive_ok capturestill "$E2E_WORK/menu.bmp" "$l" "$t" $((r - l)) $((b - t)) 3000
  mapfile -t ITEMS < <(python3 - "$E2E_WORK/menu.bmp" "$l" "$t" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
off, w, h = struct.unpack('<I', d[10:14])[0], *struct.unpack('<ii', d[18:26])
stride = (w * 3 + 3) & ~3
rows = []
for y in range(abs(h)):
    yy = abs(h) - 1 - y if h > 0 else y
    row = d[off + yy * stride: off + yy * stride + w * 3]
    px = [row[i:i + 3] for i in range(0, w * 3, 3)]
    bg = max(set(px[3:-3]), key=px[3:-3].count) if w > 8 else px[0]
    rows.append(sum(1 for p in px[3:-3] if p != bg) / max(1, w - 6))
items, start = [], None
for y, share in enumerate(rows + [0]):
    text = 0.02 < share < 0.6
    if text and start is None: start = y
    if not text and start is not None:
        if y - start >= 4: items.append((start + y) // 2)
        start = None
for y in items:
    print(int(sys.argv[2]) + 24, int(sys.argv[3]) + y)
PY
)
}
# menu_click N: opens nothing, clicks item N (0 = first) of the open menu.
menu_click() {
  menu_items
  [ "${#ITEMS[@]}" = 4 ] || e2e_fail "menu: ${#ITEMS[@]} items found, expected 4"
  drive_ok click ${ITEMS[$1]}
  drive_ok waitgone "#32768" "" 20000
}
# open_menu display|tray: a right click on the caller display or the tray.
open_menu() {
  if [ "$1" = display ]; then
    main_origin
    drive_ok click $((MX + 100)) $((MY + 80)) right
  else
    e2e_tray_icon
    drive_ok click "$E2E_TRAY_X" "$E2E_TRAY_Y" right
  fi
  drive_ok waitvisible "#32768" "" 5000
  shot "menu-$1"
}

# --- 1. The taskbar's "Close window": a close request to the owner window ----
cp caller.three CALLER.LOG
start_client
drive_ok post "${OWNER[@]}" WM_CLOSE
ended "taskbar close"

# --- 2. The end of the Windows session: logged out before the system ends it -
start_client
drive_ok send "${OWNER[@]}" 0x11 0 0   # WM_QUERYENDSESSION
[ "$(field 1)" = 1 ] || e2e_fail "the session's end was refused: $E2E_REPLY"
drive_ok send "${OWNER[@]}" 0x16 1 0   # WM_ENDSESSION, ending
sim_wait_count "$LOGOUT" $((LOGOUTS + 1)) 10
# The system would end the process now; a close request stands in for it.
drive_ok post "${MAIN[@]}" WM_CLOSE
ended "end of session"

# --- 3. A misconfigured account: "No" logs out and ends the program ---------
sim "service 4"
start_client
drive_ok waitvisible "#32770" "NUV: Account Error" 20000
box=$(field 1)
shot account-error
drive_ok clickid "$box" 7   # No
ended "misconfigured account"
sim "service 1"

# --- 4. Started hidden: no window, no taskbar entry; the tray icon shows it --
start_client MINIMIZE=1
drive_ok waithidden "${MAIN[@]}" 10000
drive_ok waithidden "${OWNER[@]}" 5000
shot started-hidden
e2e_tray_icon
drive_ok click "$E2E_TRAY_X" "$E2E_TRAY_Y"
drive_ok waitvisible "${MAIN[@]}" 10000
drive_ok waitvisible "${OWNER[@]}" 5000
shot shown-from-tray

# --- 5. The menus: every item of the caller display's and the tray's menu ---
for where in display tray; do
  open_menu "$where"
  menu_click 1   # Open Caller Log...
  drive_ok waitvisible "#32770" "NUV Caller Log" 10000
  drive_ok post "$(field 1)" WM_CLOSE
  drive_ok waitgone "#32770" "NUV Caller Log" 10000
  open_menu "$where"
  menu_click 3   # About
  drive_ok waitvisible "#32770" "About NUV" 10000
  drive_ok post "$(field 1)" WM_CLOSE
  drive_ok waitgone "#32770" "About NUV" 10000
  # A click elsewhere closes the menu without a command.
  open_menu "$where"
  drive_ok click 5 5
  drive_ok waitgone "#32768" "" 20000
done
open_menu display
menu_click 0   # Clear Caller Log
drive_ok waitvisible "#32770" "Confirm Clear" 10000
drive_ok clickid "$(field 1)" 6   # Yes
deadline=$((SECONDS + 10))
until [ -z "$(log_names)" ]; do
  [ $SECONDS -ge $deadline ] && e2e_fail "Clear Caller Log left: $(log_names | paste -sd,)"
  sleep 0.2
done
open_menu tray
menu_click 2   # Close
ended "the tray menu's Close"

# --- 6. CALLER.LOG held by another program while the client starts ----------
cp caller.three CALLER.LOG
rm -f release
e2e_start lock nuvlock.exe CALLER.LOG --until release
e2e_wait_file "$E2E_WORK/lock.out" 'locked|cannot' 60 || e2e_fail "nuvlock did not start"
grep -q locked "$E2E_WORK/lock.out" || e2e_fail "nuvlock: $(cat "$E2E_WORK/lock.out")"
start_client
main_origin
shot held-log
: >release
e2e_wait_exit lock 30 || e2e_fail "nuvlock did not let go"
sim "call 41 \"Dave Demo\" 2045554545"
drive_ok waitvisible PopupClass "*Calling" 10000
PX=$(field 2) PY=$(field 3)
drive_ok click $((PX + 227)) $((PY + 159))   # Ignore
drive_ok waitgone PopupClass "*Calling" 10000
sim_wait_count 'c PIGNORE .*"41' 1 10
[ "$(log_names | paste -sd,)" = "Alice Example,Bob Sample,Carol Test,Dave Demo" ] ||
  e2e_fail "the held log lost its records: $(log_names | paste -sd,)"
drive list "#32770" "NUV: Error"
[ "$(field 1)" = 0 ] || e2e_fail "a box about the log, which was readable again"

# --- 7. The last save fails at the way out: nothing logs in again meanwhile --
rm -f release
e2e_start lock2 nuvlock.exe CALLER.LOG --until release
e2e_wait_file "$E2E_WORK/lock2.out" 'locked|cannot' 60 || e2e_fail "nuvlock did not start"
drive_ok post "${MAIN[@]}" WM_CLOSE
drive_ok waitvisible "#32770" "NUV: Error" 20000
box=$(field 1)
shot save-failed-at-exit
# Longer than a network check and a protocol tick: the box's own message
# loop must not bring the login back.
drive_ok sleep 6000
[ "$(sim_count "$LOGIN")" = $((LOGINS + 1)) ] || e2e_fail "logged in again behind the exit's save box"
drive_ok clickid "$box" 1
: >release
ended "the exit's failed save"
e2e_wait_exit lock2 30 || e2e_fail "nuvlock did not let go"

e2e_log "lifecycle: every check passed"
