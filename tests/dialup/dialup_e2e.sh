#!/usr/bin/env bash
# The dial-up line among other connections, end to end under Wine: the
# remote-access stand-in lists a VPN first and the modem after it. A VPN
# alone is no dial-up (no login); with the modem up the client logs in, and
# Answer hangs up the modem and leaves the VPN alone.
#
#   dialup_e2e.sh BUILD_DIR
#
# Screen captures go to BUILD_DIR/e2e-artifacts/dialup/.
set -u
. "$(dirname "$0")/../doubles/e2e_lib.sh"
e2e_begin "$1"
ART=$E2E_BUILD/e2e-artifacts/dialup
rm -rf "$ART" && mkdir -p "$ART"

field() { local w; read -r -a w <<<"$E2E_REPLY"; echo "${w[$1]}"; }
shot() { e2e_capture "$ART/$1.png" "${@:2}" || e2e_fail "capture $1"; }
export NUV_WINEDLLOVERRIDES=rasapi32=n,b

e2e_sim
e2e_driver

# Only a VPN: the trace window's connection item says what the check found.
e2e_ras "connected type=vpn Office VPN"
{
  printf '[PARAMS]\r\nUSERID=(204) 555-3636\r\nPASSWORD=secret1\r\nSERVICE=1\r\nRAS=1\r\nHANGUP=1\r\n'
  printf 'USEAOL=0\r\nOBXPROTOWIN=Window\r\nSERVERLIST=0:1\r\nSERVER0=127.0.0.1/%s\r\n' "$E2E_SIM_PORT"
} >NUV.INI
e2e_start client nuvmain.exe
drive_ok waitvisible "#32770" "NUV Debug" $((E2E_START_WAIT * 1000))
TRACE=$(field 1)
drive_ok waittext "$TRACE" 310 "No Connection" 20000
drive_ok waitvisible NUV "NUV: Monitoring*" 20000
[ "$(sim_count ' a LOGIN ')" = 0 ] || e2e_fail "a LOGIN over the VPN alone"
grep -q . ras-standin.log 2>/dev/null && e2e_fail "the VPN was examined: $(cat ras-standin.log)"

# The modem comes up behind the VPN: it is the dial-up line.
e2e_ras "connected type=vpn Office VPN" "connected Dialup"
drive_ok waittext "$TRACE" 310 "Dialup" 20000
sim_wait_count 'h SUCCESS .*\(login\)' 1 30

# A call, answered: the question, Yes, the server's SUCCESS, the hang-up.
sim 'call 301 "Ada Answer" 2045556767'
drive_ok waitvisible PopupClass "*Calling" 10000
drive_ok rect PopupClass "*Calling"
drive_ok click $(($(field 2) + 38)) $(($(field 3) + 159))
drive_ok waitvisible "#32770" "Confirm Disconnect" 10000
drive_ok clickid "#32770" "Confirm Disconnect" 6
drive_ok waitgone PopupClass "*Calling" 10000
sim_wait_count 'e PACCEPT .*"301:10:2045553636"' 1 10
e2e_wait_file ras-standin.log '^hangup Dialup$' 20 || e2e_fail "the modem was not hung up"
grep -q 'Office VPN' ras-standin.log && e2e_fail "the VPN was touched: $(cat ras-standin.log)"
[ "$(cat ras-standin.txt)" = "connected type=vpn Office VPN" ] ||
  e2e_fail "connections left: $(cat ras-standin.txt)"
# With only the VPN left the client stays logged out.
sim_wait_count ' b LOGOUT ' 1 20
drive_ok waittext "$TRACE" 310 "No Connection" 20000
shot after-hangup

drive_ok post NUV "NUV: Monitoring*" WM_COMMAND 6005
e2e_wait_exit client 30 || e2e_fail "client did not end"
echo "dial-up among other connections end to end: only the modem was hung up"
