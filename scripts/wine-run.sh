#!/usr/bin/env bash
# Runs one Windows executable under Wine for ctest and the demo scripts:
# a prefix inside the build tree (made once, reused; without a display given,
# each run takes a private copy of it and a private Xvfb display), no debug
# output, no mono/gecko installers.
set -euo pipefail

exe=$1; shift
build_dir=${NUV_WINE_BUILD_DIR:-$(cd "$(dirname "$exe")" && pwd)}
# Walk up to the build tree's root (the folder holding CMakeCache.txt).
while [ "$build_dir" != / ] && [ ! -f "$build_dir/CMakeCache.txt" ]; do build_dir=$(dirname "$build_dir"); done
[ "$build_dir" = / ] && build_dir=$(dirname "$exe")

export WINEPREFIX=${NUV_WINEPREFIX:-$build_dir/wineprefix}
. "$(dirname "${BASH_SOURCE[0]}")/wine-lib.sh"
export WINEDEBUG=${NUV_WINEDEBUG:--all}
# Tests add their own overrides, such as a stand-in DLL, through
# NUV_WINEDLLOVERRIDES.
export WINEDLLOVERRIDES="$NUV_WINE_OVERRIDES${NUV_WINEDLLOVERRIDES:+;$NUV_WINEDLLOVERRIDES}"
export WINEARCH=win64

# The loader by the program's bitness.
bits=$(nuv_pe_bits "$exe") || bits=64
wine_bin=$(nuv_wine_loader "$bits") || { echo "wine-run: wine is not installed" >&2; exit 127; }

# The prefix is made once.
nuv_wine_prefix "$WINEPREFIX" "$build_dir/.wineprefix.lock" ||
  { echo "wine-run: cannot prepare the Wine prefix $WINEPREFIX" >&2; exit 1; }

if [ -n "${DISPLAY:-}" ]; then
  exec "$wine_bin" "$exe" "$@"
fi
# No display given: a private one, and with it a private copy of the prefix,
# so that this program has a Wine server of its own. Programs of one Wine
# server must share one display: X resources of another display are unknown
# to this one, and tests run side by side.
dir=$(mktemp -d "${TMPDIR:-/tmp}/nuv-wine.XXXXXX")
mkfifo "$dir/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
number=
read -r -t 30 number <"$dir/display" || true
if [ -z "$number" ]; then
  echo "wine-run: Xvfb did not start" >&2
  cat "$dir/xvfb.log" >&2
  kill "$xvfb" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
if [ -z "${NUV_WINEPREFIX:-}" ]; then
  # Hard links for the files Wine only reads, copies of the registry, which
  # it rewrites.
  cp -al "$WINEPREFIX" "$dir/prefix" 2>/dev/null || cp -a "$WINEPREFIX" "$dir/prefix"
  rm -f "$dir/prefix/wineserver"
  for reg in "$WINEPREFIX"/*.reg; do cp --remove-destination "$reg" "$dir/prefix/"; done
  export WINEPREFIX=$dir/prefix
fi
server=$(nuv_wineserver)
cleanup() {
  [ "$WINEPREFIX" = "$dir/prefix" ] && timeout 20 "$server" -k 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
status=0
DISPLAY=":$number" "$wine_bin" "$exe" "$@" || status=$?
exit $status
