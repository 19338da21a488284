#!/usr/bin/env bash
# The one test command: installs what is missing, builds every configuration
# and runs all tests, natively and under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
status=0
for preset in native asan win64 win32; do
  echo "=== configure and build: $preset"
  cmake --preset "$preset" >/dev/null
  log=build/$preset.build.log
  cmake --build --preset "$preset" -j "$jobs" 2>&1 | tee "$log"
  # Warnings are faults: every configuration builds clean.
  if grep -q 'warning:' "$log"; then
    echo "=== $preset: the build has warnings" >&2
    status=1
  fi
done

# The release ZIPs: the 32-bit one is the release; the end-to-end test of
# each build unpacks its own and starts it under Wine.
for preset in win64 win32; do
  echo "=== package: $preset"
  cmake --build --preset "$preset" --target package || status=1
done

echo "=== checks of the 32-bit release build"
scripts/check-win32.sh build/win32 || status=1
scripts/check-reproducible.sh build/win32 || status=1

# The win32 tests run the 32-bit programs through qemu's user-mode emulator
# (scripts/install-deps.sh): possible only where binfmt_misc could be set up.
. scripts/wine-lib.sh
presets=(native asan win64)
if nuv_wine32_ready; then
  presets+=(win32)
else
  echo "=== test: win32 SKIPPED: $NUV_WINE32_WHY" >&2
fi
timings=()
for preset in "${presets[@]}"; do
  echo "=== test: $preset"
  start=$SECONDS
  ctest --preset "$preset" -j "$jobs" || status=1
  timings+=("$preset $((SECONDS - start)) s")
done
echo "=== test times: $(IFS=,; echo "${timings[*]}" | sed 's/,/, /g')"
exit $status
