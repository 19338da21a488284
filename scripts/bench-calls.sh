#!/usr/bin/env bash
# Figures of incoming calls in the windowed client under Wine, each beside
# its yardstick in the same run (a benchmark, not a test: it prints figures
# and judges nothing).
#
#   scripts/bench-calls.sh [CALLS] [LIVES]
#
#   call to pop-up   from the simulator sending PINCOMING to the pop-up
#                    window being visible, over CALLS calls (default 50);
#                    both ends on the wall clock (nuvsim --clock epoch,
#                    nuvdrive stampvisible); each pop-up is closed by the
#                    simulator's PDISCONNECT and waited for before the next
#   colour cycle     CPU time of all Wine processes of the run (the
#                    simulator left out) per second while one pop-up is
#                    open, over 15 s in the middle of its life (it closes
#                    itself as a missed call after 20 s), LIVES times
#                    (default 3), against
#                    nuv_cycle_ref.exe (a 20 ms timer drawing the two caller
#                    texts in a window of the pop-up's size) and against
#                    nuv_cycle_equal_ref.exe (the equal-work yardstick: a
#                    topmost window with the pop-up's outline and picture
#                    that every 20 ms copies the same background and draws
#                    the same two texts) over as long; also with the ring
#                    off (SOUND=0), which tells the cycle's share from the
#                    ring's, and the client's cost without a pop-up; each
#                    with the pointer resting on the pop-up (on its
#                    Acknowledge button, where the references sit too) and
#                    parked in a corner
#
# NUV_BENCH_POPUP picks the pop-up: "full" (default, SERVICE 1, class
# PopupClass) or "basic" (SERVICE 0, class BasicPopupClass).
# Build folder: build/win64 (or NUV_WIN_BUILD_DIR).
# NUV_BENCH_CLIENT names another nuvmain.exe to measure (another build of
# the client against the same yardsticks).
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CALLS=${1:-50}
LIVES=${2:-3}
WINBUILD=$(realpath -m "${NUV_WIN_BUILD_DIR:-$ROOT/build/win64}")
case ${NUV_BENCH_POPUP:-full} in
  basic) SERVICE=0 POPUP=BasicPopupClass ;;
  *) SERVICE=1 POPUP=PopupClass ;;
esac

[ -f "$WINBUILD/CMakeCache.txt" ] || (cd "$ROOT" && cmake --preset win64 -B "$WINBUILD" >/dev/null)
cmake --build "$WINBUILD" -j2 --target nuvmain nuv_doubles nuvsim nuv_cycle_ref nuv_cycle_equal_ref >/dev/null || exit 1

. "$ROOT/tests/doubles/e2e_lib.sh"
CLIENT=$(realpath -m "${NUV_BENCH_CLIENT:-$WINBUILD/nuvmain.exe}")
e2e_begin "$WINBUILD"

e2e_sim --clock epoch
sim "service $SERVICE"
e2e_driver

# client_up NAME SOUND: the client started with the ring on (1) or off (0),
# logged in, its splash screen and first network checks over.
client_up() {
  printf '[PARAMS]\r\nSERVICE=%s\r\nUSERID=(204) 555-3636\r\nPASSWORD=secret1\r\nRAS=0\r\nSOUND=%s\r\nSERVERLIST=0:1\r\nSERVER0=127.0.0.1/%s\r\n' \
    "$SERVICE" "$2" "$E2E_SIM_PORT" >NUV.INI
  local before deadline=$((SECONDS + 60))
  before=$(sim_count ' h SUCCESS .*\(login\)')
  e2e_start "$1" "$CLIENT"
  until [ "$(sim_count ' h SUCCESS .*\(login\)')" -gt "$before" ]; do
    [ $SECONDS -ge $deadline ] && e2e_fail "no login"
    sleep 0.05
  done
  drive_ok waitvisible NUV "NUV: Monitoring*" 20000
  drive_ok sleep 3000
}
client_down() {
  drive_ok post NUV "NUV: Monitoring*" WM_COMMAND 6005
  e2e_wait_exit "$1" 30 >/dev/null || e2e_fail "client did not close"
}

# stamp_popup_after COMMAND...: runs COMMAND with nuvdrive already watching
# for a pop-up, so the time it reports is when the pop-up appeared, not when
# the driver was asked. Sets E2E_REPLY.
stamp_popup_after() {
  local class=$1
  shift
  printf 'stampvisible %s * 10000\n' "$class" >&"${E2E_DRIVE[1]}"
  "$@"
  E2E_REPLY=
  IFS= read -r -t $((E2E_DRIVE_TIMEOUT + 10)) E2E_REPLY <&"${E2E_DRIVE[0]}" || E2E_REPLY="err no answer"
  E2E_REPLY=${E2E_REPLY%$'\r'}
  echo "drive< $E2E_REPLY" >&2
  [[ $E2E_REPLY == ok* ]]
}
word() { local w; read -r -a w <<<"$E2E_REPLY"; echo "${w[$1]}"; }

# sent_ms CALLID: wall-clock time of the first PINCOMING for the call.
sent_ms() {
  tr -d '\r' <sim.out | awk -v id="\"$1:" '
    / j PINCOMING / && index($0, id) && !/\(resend\)/ { split($1, t, "."); print t[1] t[2]; exit }'
}
wait_sent() {
  local deadline=$((SECONDS + 10)) t
  while [ -z "$(sent_ms "$1")" ]; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.01
  done
}

client_up client 1

# --- call to pop-up ------------------------------------------------------
latencies=()
already=0
for ((n = 1; n <= CALLS; n++)); do
  id=$((1000 + n))
  stamp_popup_after "$POPUP" sim "call $id \"Bench Caller\" 2045551212" || e2e_fail "no pop-up for call $id"
  shown=$(word 1) hwnd=$(word 2)
  # The first pop-up's place: the pointer rests on its Acknowledge button.
  [ -n "${REST:-}" ] || REST="$(($(word 3) + 164)) $(($(word 4) + 159))"
  wait_sent "$id" || e2e_fail "no PINCOMING for call $id in sim.out"
  if [ "$(word 7)" = already ]; then
    already=$((already + 1))
  else
    latencies+=($((shown - $(sent_ms "$id"))))
  fi
  sim "disconnect $id"
  drive_ok waitgone "$hwnd" 10000
done

# --- colour cycle ----------------------------------------------------------
# CPU clock ticks of this run's Wine processes: e2e_cpu_ticks (e2e_lib.sh).
cpu_ticks() { e2e_cpu_ticks; }
hz=$(getconf CLK_TCK)
now_ms() { date +%s%3N; }

# life CLASS COMMAND...: opens a window with COMMAND and measures the middle
# of its life, from one second after its appearance for STEADY_S seconds
# (its life is 20 s); LIFE is "<cpu ms> <wall ms>". Both ends are sampled
# while the window and its program are alive: a program that has ended is
# no longer in /proc, and its time would be lost from the second sample.
# (Not in a subshell: the driver's pipes and the started programs belong to
# this shell.)
STEADY_S=15
life() {
  local class=$1 a b t0 t1
  shift
  stamp_popup_after "$class" "$@" || e2e_fail "no $class window"
  local hwnd
  hwnd=$(word 2)
  drive_ok sleep 1000
  a=$(cpu_ticks)
  t0=$(now_ms)
  sleep "$STEADY_S"
  b=$(cpu_ticks)
  t1=$(now_ms)
  drive_ok rect "$hwnd"
  [[ $E2E_REPLY == *" visible"* ]] || e2e_fail "the $class window ended before the measurement did"
  drive_ok waitgone "$hwnd" 60000
  LIFE="$(((b - a) * 1000 / hz)) $((t1 - t0))"
}

# The pointer placed explicitly before each life: resting on the pop-up (or
# the reference at the same place), or parked in the bottom-right corner.
PARK="1023 767"
# popup_lives FIRST_ID POSITION: LIVES calls one after another, each left to
# be missed, with the pointer at POSITION ("x y").
popup_lives() {
  local n
  LIVES_DONE=()
  for ((n = 1; n <= LIVES; n++)); do
    drive_ok move $2
    life "$POPUP" sim "call $(($1 + n)) \"Bench Caller\" 2045551212"
    LIVES_DONE+=("$LIFE")
    # Back to idle before the next call.
    drive_ok sleep 2000
  done
}
# ref_lives PROGRAM CLASS POSITION: LIVES lives of a reference.
ref_lives() {
  local n
  LIVES_DONE=()
  for ((n = 1; n <= LIVES; n++)); do
    drive_ok move $3
    life "$2" e2e_start "ref$REFS" "$1" 20000
    LIVES_DONE+=("$LIFE")
    e2e_wait_exit "ref$REFS" 30 >/dev/null || e2e_fail "reference did not end"
    REFS=$((REFS + 1))
  done
}
REFS=1
# The client's own cost without a pop-up, over as long.
a=$(cpu_ticks) t0=$(now_ms)
sleep "$STEADY_S"
b=$(cpu_ticks) t1=$(now_ms)
idle_lives=("$(((b - a) * 1000 / hz)) $((t1 - t0))")
popup_lives 5000 "$REST"
client_rest=("${LIVES_DONE[@]}")
popup_lives 5100 "$PARK"
client_park=("${LIVES_DONE[@]}")
client_down client
# The same without the ring, to tell the cycle's share from the sound's.
client_up quiet 0
popup_lives 6000 "$REST"
quiet_rest=("${LIVES_DONE[@]}")
popup_lives 6100 "$PARK"
quiet_park=("${LIVES_DONE[@]}")
client_down quiet

ref_lives nuv_cycle_ref.exe NuvCycleRef "$REST"
plain_rest=("${LIVES_DONE[@]}")
ref_lives nuv_cycle_ref.exe NuvCycleRef "$PARK"
plain_park=("${LIVES_DONE[@]}")
ref_lives nuv_cycle_equal_ref.exe NuvCycleEqualRef "$REST"
equal_rest=("${LIVES_DONE[@]}")
ref_lives nuv_cycle_equal_ref.exe NuvCycleEqualRef "$PARK"
equal_park=("${LIVES_DONE[@]}")

# --- figures -------------------------------------------------------------
stats() {
  printf '%s\n' "$@" | sort -n | awk '
    NF { v[++n] = $1 }
    END {
      if (n == 0) { printf "no samples"; exit }
      p95 = v[int((n * 95 + 99) / 100)]
      med = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      printf "median %s, 95th percentile %s, worst %s (best %s)", med, p95, v[n], v[1]
    }'
}
# rate LIFE...: CPU ms per second over all lives; and the single lives.
rate() { printf '%s\n' "$@" | awk 'NF { c += $1; w += $2 } END { if (w > 0) printf "%.1f", c * 1000 / w; else print "n/a" }'; }
each() { printf '%s\n' "$@" | awk 'NF { printf "%s%d ms in %.1f s", (NR > 1 ? ", " : ""), $1, $2 / 1000 }'; }
idle_rate=$(rate "${idle_lives[@]}")

echo
echo "call to pop-up ($POPUP, ms, ${#latencies[@]} calls): $(stats "${latencies[@]}") (goal: 95th percentile under 50)"
[ "$already" -gt 0 ] && echo "  $already calls left out: the pop-up was visible before the driver first looked"
echo "  all: $(printf '%s\n' "${latencies[@]}" | sort -n | paste -sd' ')"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
echo "colour cycle CPU (ms per second, all Wine processes but the simulator; goal: at most 1.2 x the equal-work reference):"
for where in rest park; do
  case $where in
    rest) label="pointer resting on the pop-up ($REST)" ;;
    park) label="pointer parked ($PARK)" ;;
  esac
  c="client_$where[@]" q="quiet_$where[@]" p="plain_$where[@]" e="equal_$where[@]"
  client_rate=$(rate "${!c}") quiet_rate=$(rate "${!q}") plain_rate=$(rate "${!p}") equal_rate=$(rate "${!e}")
  echo "  $label: equal-work reference $equal_rate, plain reference $plain_rate;" \
    "one pop-up open $client_rate (x$(ratio "$client_rate" "$equal_rate") equal-work, x$(ratio "$client_rate" "$plain_rate") plain)," \
    "ring off $quiet_rate (x$(ratio "$quiet_rate" "$equal_rate") equal-work, x$(ratio "$quiet_rate" "$plain_rate") plain)"
  echo "    pop-up lives: $(each "${!c}")"
  echo "    pop-up lives, ring off: $(each "${!q}")"
  echo "    equal-work reference lives: $(each "${!e}")"
  echo "    plain reference lives: $(each "${!p}")"
done
echo "  the client logged in without a pop-up: $idle_rate"
