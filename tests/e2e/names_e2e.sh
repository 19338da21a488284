#!/usr/bin/env bash
# The client under a user folder named in letters that the ANSI code page
# cannot hold, end to end under Wine: a Western code page, the working
# folder and the temporary folder (TEMP, TMP) inside a folder named in
# Chinese letters. The number and password typed at the first start are
# kept over a restart, a call is logged in CALLER.LOG there, and Export
# writes callers.txt into that temporary folder and has the shell open it.
#
#   names_e2e.sh BUILD_DIR
#
# Screen captures go to BUILD_DIR/e2e-artifacts/names/.
set -u
# The Windows side in a Western (Latin-1) code page, the Linux side's file
# names in UTF-8.
export LC_ALL=C.UTF-8
. "$(dirname "$0")/../doubles/e2e_lib.sh"
e2e_begin "$1"
ART=$E2E_BUILD/e2e-artifacts/names
rm -rf "$ART" && mkdir -p "$ART"

field() { local w; read -r -a w <<<"$E2E_REPLY"; echo "${w[$1]}"; }
shot() { e2e_capture "$ART/$1.png" "${@:2}" || e2e_fail "capture $1"; }
e2e_sim
e2e_driver

# "User Wang Xiaoming": the folder a Chinese user name gives.
USER_DIR=$E2E_WORK/用户王小明
mkdir -p "$USER_DIR/NUV" "$USER_DIR/Temp"
for var in TEMP TMP; do
  e2e_reg add 'HKCU\Environment' /v "$var" /d "$(e2e_winpath "$USER_DIR/Temp")" /f ||
    e2e_fail "cannot set $var"
done
# What the shell opens a text file with: the probe.
e2e_shell_opener .txt || e2e_fail "cannot register the opener"
printf '[PARAMS]\r\nRAS=0\r\nSERVERLIST=0:1\r\nSERVER0=127.0.0.1/%s\r\n' "$E2E_SIM_PORT" >"$USER_DIR/NUV/NUV.INI"

MAIN=(NUV "NUV: Monitoring (204) 555-3636")
# start NAME: the client started in the user's folder (its working folder).
start() {
  cd "$USER_DIR/NUV" || e2e_fail "no folder"
  e2e_start "$1" nuvmain.exe
  cd "$E2E_WORK" || exit 1
}
stop() {
  drive_ok post "${MAIN[@]}" WM_COMMAND 6005
  e2e_wait_exit "$1" 30 || e2e_fail "$1 did not end"
}

# --- First start: the number and password asked for, typed and kept --------
start first
drive_ok waitvisible "#32770" "" $((E2E_START_WAIT * 1000))
PW=$(field 1)
drive_ok clickid "$PW" 301
drive_ok type 2045553636
drive_ok key TAB
drive_ok type secret1
drive_ok key TAB
drive_ok type secret1
drive_ok clickid "$PW" 1
drive_ok waitvisible "${MAIN[@]}" 30000
sim_wait_count 'h SUCCESS .*\(login\)' 1 30
tr -d '\r' <"$USER_DIR/NUV/NUV.INI" | grep -qx 'USERID=(204) 555-3636' || e2e_fail "USERID not stored"
tr -d '\r' <"$USER_DIR/NUV/NUV.INI" | grep -qx 'PASSWORD=secret1' || e2e_fail "PASSWORD not stored"

# --- A call, ignored: logged in CALLER.LOG of that folder --------------------
sim 'call 401 "Li Wei" 2045551234'
drive_ok waitvisible PopupClass "*Calling" 10000
drive_ok rect PopupClass "*Calling"
drive_ok click $(($(field 2) + 227)) $(($(field 3) + 159))
drive_ok waitgone PopupClass "*Calling" 10000
sim_wait_count 'c PIGNORE .*"401' 1 10
logged() {
  python3 - "$USER_DIR/NUV/CALLER.LOG" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
n = struct.unpack('<i', d[1:5])[0]
for i in range(max(0, min(n, 80))):
    r = d[9 + 130 * i: 9 + 130 * (i + 1)]
    print(r[0:30].split(b'\0')[0].decode('latin-1') + '|' + r[80:130].split(b'\0')[0].decode('latin-1'))
PY
}
[ "$(logged)" = "Li Wei|Ignored" ] || e2e_fail "CALLER.LOG holds: $(logged)"
stop first

# --- A restart: no question, straight to the login ------------------------
start second
drive_ok waitvisible "${MAIN[@]}" $((E2E_START_WAIT * 1000))
sim_wait_count 'h SUCCESS .*\(login\)' 2 30
drive_ok list "#32770" ""
[ "$(field 1)" = 0 ] || e2e_fail "a dialog at the restart: $E2E_REPLY"
shot restarted

# --- Export: callers.txt in the temporary folder, opened by the shell --------
LOG=("#32770" "NUV Caller Log")
drive_ok post "${MAIN[@]}" WM_COMMAND 6006
drive_ok waitvisible "${LOG[@]}" 20000
drive_ok clickid "${LOG[@]}" 8005
export_file=$USER_DIR/Temp/callers.txt
e2e_wait_file "$export_file" '^Li Wei +\(204\) 555-1234 ' 20 ||
  e2e_fail "no callers.txt in $USER_DIR/Temp: $(ls -R "$USER_DIR")"
opened=$(e2e_winpath "$export_file")
e2e_wait_file "$USER_DIR/NUV/shellprobe.log" "\"${opened//\\/\\\\}\"\$" 30 ||
  e2e_fail "the shell was not handed $opened: $(cat "$USER_DIR/NUV/shellprobe.log" 2>/dev/null)"
drive_ok post "${LOG[@]}" WM_CLOSE
stop second
echo "a Chinese user folder end to end: settings kept, the call logged, the export written and opened"
