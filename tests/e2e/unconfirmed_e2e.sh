#!/usr/bin/env bash
# A decision the server never had, end to end under Wine: the simulator loses
# every copy of one decision, the client gives it up with its session, logs
# in again and marks the call's entry in CALLER.LOG "(not confirmed)", shown
# in the caller display. Decisions the server acknowledged stay as they were.
#
#   unconfirmed_e2e.sh BUILD_DIR
#
# Screen captures go to BUILD_DIR/e2e-artifacts/unconfirmed/.
set -u
. "$(dirname "$0")/../doubles/e2e_lib.sh"
e2e_begin "$1"
ART=$E2E_BUILD/e2e-artifacts/unconfirmed
rm -rf "$ART" && mkdir -p "$ART"

field() { local w; read -r -a w <<<"$E2E_REPLY"; echo "${w[$1]}"; }

e2e_sim
e2e_driver

# The actions of CALLER.LOG, oldest first, one per line.
log_actions() {
  python3 - <<'PY'
import struct
try:
    d = open('CALLER.LOG', 'rb').read()
except OSError:
    d = b''
n = struct.unpack('<i', d[1:5])[0] if len(d) == 10409 else 0
for i in range(max(0, min(n, 80))):
    r = d[9 + 130 * i: 9 + 130 * (i + 1)]
    print(r[80:130].split(b'\0')[0].decode('latin-1'))
PY
}
# wait_actions EXPECTED SECONDS: until the log's actions, joined by '|', are EXPECTED.
wait_actions() {
  local deadline=$((SECONDS + $2)) got
  while :; do
    got=$(log_actions | paste -sd '|')
    [ "$got" = "$1" ] && return 0
    [ $SECONDS -ge $deadline ] && e2e_fail "logged actions: '$got', expected '$1'"
    sleep 0.2
  done
}

{
  printf '[PARAMS]\r\nUSERID=(204) 555-3636\r\nPASSWORD=secret1\r\n'
  # A quicker time-out than the default 10 s: the loss shows within 10 s.
  printf 'SERVICE=1\r\nRAS=0\r\nSOUND=0\r\nPACKETTIMEOUT=5\r\n'
  printf 'SERVERLIST=0:1\r\nSERVER0=127.0.0.1/%s\r\n' "$E2E_SIM_PORT"
} >NUV.INI
rm -f CALLER.LOG
e2e_start client nuvmain.exe
sim_wait_count 'h SUCCESS .*\(login\)' 1 "$E2E_START_WAIT"
drive_ok waitvisible NUV "NUV: Monitoring*" 20000

CALL_ID=300
# decide NAME DIGITS X Y: a call, and a click at pop-up point (X, Y).
decide() {
  CALL_ID=$((CALL_ID + 1))
  sim "call $CALL_ID \"$1\" $2"
  drive_ok waitvisible PopupClass "*Calling" 10000
  drive_ok rect PopupClass "*Calling"
  local px py
  px=$(field 2) py=$(field 3)
  drive_ok click $((px + $3)) $((py + $4))
  drive_ok waitgone PopupClass "*Calling" 10000
}
ANSWER="38 159" ACK="164 159"

# An acknowledged decision.
decide "Ada Acked" 2045550101 $ACK
sim_wait_count "h SUCCESS .*\(decision $CALL_ID\)" 1 10
wait_actions "Acknowledged" 5

# Every copy of the next decision is lost on the way in.
sim "decision drop"
decide "Lou Lost" 2045550202 $ANSWER
LOST=$CALL_ID
# Its copies reach the simulator and are lost there; after the resend the
# client counts the session as lost and logs in again.
sim_wait_count "e PACCEPT .*\"$LOST:10:2045553636\" \[dropped\] \(lost decision\)" 2 20
sim_wait_count 'h SUCCESS .*\(login\)' 2 30
wait_actions "Acknowledged|Answered (not confirmed)" 10
[ "$(sim_count "\(decision $LOST\)")" = 0 ] || e2e_fail "the simulator acted on the lost decision"
# The marked entry is the one in view.
drive_ok rect NUV "NUV: Monitoring*"
e2e_capture "$ART/marked.png" "$(field 2)" "$(field 3)" "$(( $(field 4) - $(field 2) ))" "$(( $(field 5) - $(field 3) ))" ||
  e2e_fail "capture"

# After the new login the next decision goes through and is not marked.
decide "Ben Back" 2045550303 $ACK
sim_wait_count "h SUCCESS .*\(decision $CALL_ID\)" 1 10
wait_actions "Acknowledged|Answered (not confirmed)|Acknowledged" 5
# Nothing else is marked while the client runs on (past another time-out).
drive_ok sleep 11000
wait_actions "Acknowledged|Answered (not confirmed)|Acknowledged" 1

drive_ok post NUV "NUV: Monitoring*" WM_COMMAND 6005
e2e_wait_exit client 30 || e2e_fail "client did not end"
wait_actions "Acknowledged|Answered (not confirmed)|Acknowledged" 1
echo "unconfirmed decision end to end: all checks passed; capture in $ART"
