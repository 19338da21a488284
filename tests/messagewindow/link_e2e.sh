#!/usr/bin/env bash
# The message window's link end to end under Wine: a server's message whose
# link names a program on the disk (or a file: address) starts nothing when
# the link button is clicked; the user is told and the trace shows it. A web
# address still goes to the shell.
#
#   link_e2e.sh BUILD_DIR
#
# Screen captures go to BUILD_DIR/e2e-artifacts/link/.
set -u
. "$(dirname "$0")/../doubles/e2e_lib.sh"
e2e_begin "$1"
ART=$E2E_BUILD/e2e-artifacts/link
rm -rf "$ART" && mkdir -p "$ART"

field() { local w; read -r -a w <<<"$E2E_REPLY"; echo "${w[$1]}"; }
shot() { e2e_capture "$ART/$1.png" "${@:2}" || e2e_fail "capture $1"; }
e2e_sim
e2e_driver
# What the shell opens web addresses and text files with: the probe.
e2e_shell_opener http .txt || e2e_fail "cannot register the opener"
# The program a link names: started, it would write shellprobe.log.
cp "$E2E_BUILD/shellprobe.exe" prize.exe
printf 'notes\r\n' >notes.txt

printf '[PARAMS]\r\nUSERID=(204) 555-3636\r\nPASSWORD=secret1\r\nRAS=0\r\nOBXPROTOWIN=Window\r\n' >NUV.INI
printf 'SERVERLIST=0:1\r\nSERVER0=127.0.0.1/%s\r\n' "$E2E_SIM_PORT" >>NUV.INI
e2e_start client nuvmain.exe
sim_wait_count 'h SUCCESS .*\(login\)' 1 "$E2E_START_WAIT"
drive_ok waitvisible "#32770" "NUV Debug" 20000
TRACE=$(field 1)
# Past the splash screen: the main window, shown when it ends, would come up
# over a refusal box shown before.
drive_ok waitvisible NUV "NUV: Monitoring*" 30000

# A MESSAGE datagram as the protocol lays it out: "url=" LINK, a line feed,
# the text.
raw_message() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
payload = b'url=' + sys.argv[1].encode() + b'\n' + sys.argv[2].encode() + b'\0'
seq = sys.argv[3].encode()
head = b'7.0'.ljust(5, b'\0') + b'2045553636'.ljust(16, b'\0') + seq.ljust(4, b'\0')
head += b'm' + b'\0\0' + len(payload).to_bytes(4, 'big')
print((head + payload + b'\0\0\0').hex())
PY
}
# click_link LINK SEQ: the message, its link button clicked; MSG its window.
click_link() {
  # The trace log emptied first: what follows is read from an empty start.
  drive_ok post "$TRACE" WM_COMMAND 301
  drive_ok waittext "$TRACE" 303 "" 10000
  sim raw "$(raw_message "$1" "You have won a prize." "$2")"
  drive_ok waitvisible MessageClass "*" 20000
  MSG=$(field 1)
  local x=$(field 2) y=$(field 3)
  drive_ok click $((x + 145)) $((y + 210))
}
# The refusal box, read and closed.
refused() {
  drive_ok waitvisible "#32770" "NUV: Link Not Opened" 10000
  drive_ok children "#32770" "NUV: Link Not Opened"
  [[ $E2E_REPLY == *'NUV did not open this link.'* ]] || e2e_fail "refusal text: $E2E_REPLY"
  shot "refused-$1"
  drive_ok clickid "#32770" "NUV: Link Not Opened" 1
  drive_ok waitgone "#32770" "NUV: Link Not Opened" 20000
  drive_ok gettext "$TRACE" 303
  # nuvdrive writes a backslash of a text as two.
  [[ $E2E_REPLY == *"Link not opened: ${2//\\/\\\\}\r\n"* ]] || e2e_fail "no trace line for $2: $E2E_REPLY"
}

prize=$(e2e_winpath "$E2E_WORK/prize.exe")
click_link "$prize" 901
refused program "$prize"
notes="file:///$(e2e_winpath "$E2E_WORK/notes.txt" | tr '\\' /)"
drive_ok rect "$MSG"
[ "$(field 6)" = visible ] || e2e_fail "the message window closed"
drive_ok post "$MSG" WM_CLOSE
drive_ok waitgone "$MSG" 10000
click_link "$notes" 902
refused file "$notes"
# Nothing was started: no program, no viewer.
[ -e shellprobe.log ] && e2e_fail "the shell was handed a link: $(cat shellprobe.log)"
drive_ok post "$MSG" WM_CLOSE
drive_ok waitgone "$MSG" 10000

# A web address still opens.
click_link "http://www.ravelo.example/renew" 903
e2e_wait_file shellprobe.log '"http://www.ravelo.example/renew"$' 30 ||
  e2e_fail "the web address did not reach the shell: $(cat shellprobe.log 2>/dev/null)"
drive_ok list "#32770" "NUV: Link Not Opened"
[ "$(field 1)" = 0 ] || e2e_fail "a web address was refused"

drive_ok post NUV "NUV: Monitoring*" WM_COMMAND 6005
e2e_wait_exit client 30 || e2e_fail "client did not end"
echo "message links end to end: a program and a file: address refused, a web address opened"
