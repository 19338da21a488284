#!/usr/bin/env bash
# Installs the Debian packages the builds and tests need, when any is missing,
# and makes 32-bit Windows programs runnable under Wine.
set -euo pipefail

#   scripts/install-deps.sh          everything: native, sanitizer, fuzz and Windows builds, Wine
#   scripts/install-deps.sh native   only what the native build and its tools need
#
# 32-bit Windows programs need 32-bit Wine (wine32:i386), and the kernel of
# these machines runs no i386 ELF itself: i386 ELF goes to qemu's user-mode
# emulator through binfmt_misc. qemu comes from the backports suite (bookworm's
# own qemu takes a minute to start each 32-bit Wine process). The binfmt_misc
# entry is kernel-wide and lost at reboot, so it is made again on every run.
# When it cannot be made, the 32-bit runs of the tests are skipped and say so
# (scripts/wine-lib.sh, nuv_wine32_ready).

mode=${1:-all}
packages=(cmake ninja-build g++ libgtest-dev googletest libbenchmark-dev)
if [ "$mode" != native ]; then
  packages+=(
    clang libclang-rt-14-dev valgrind
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
    wine wine64 xvfb xauth xdotool imagemagick x11-utils
    librsvg2-bin icoutils fonts-wine fonts-dejavu-core fonts-dejavu-extra python3 unzip
    nsis
  )
fi

SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# apt_install [-t SUITE] PACKAGE...: apt-get update and install, tried again
# when the mirror is briefly out of step with its index.
apt_install() {
  local attempt
  for attempt in 1 2 3 4; do
    if $SUDO apt-get update -q && \
       $SUDO apt-get install -y -q --no-install-recommends "$@"; then
      return 0
    fi
    echo "install-deps: attempt $attempt failed, retrying" >&2
    sleep $((attempt * 10))
  done
  echo "install-deps: could not install $*" >&2
  return 1
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  apt_install "${missing[@]}" || exit 1
fi
[ "$mode" = native ] && exit 0

# --- 32-bit Wine -----------------------------------------------------------
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
backports=$codename-backports

# The backports suite: the same mirror and keyring as the distribution's own
# source (a deb822 stanza or a one-line entry naming the plain suite).
if [ -n "$codename" ] && ! grep -rqsw -- "$backports" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  uri= keyring=
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    read -r uri keyring < <(awk -v suite="$codename" '
      function flush() { if (ok && uri != "") { print uri, key; found = 1; exit } ok = 0; uri = ""; key = "" }
      /^[[:space:]]*$/ { flush(); next }
      /^URIs:/ { uri = $2 }
      /^Signed-By:/ { key = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) ok = 1 }
      END { if (!found) flush() }' "$f") || true
    [ -n "$uri" ] && break
  done
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    line=$(grep -E "^deb[[:space:]].*[[:space:]]$codename[[:space:]]" /etc/apt/sources.list | head -n 1 || true)
    uri=$(grep -oE '(https?|file)://[^ ]+' <<<"$line" | head -n 1 || true)
    keyring=$(grep -oE 'signed-by=[^] ]+' <<<"$line" | head -n 1 | cut -d= -f2 || true)
  fi
  [ -n "$uri" ] || uri=http://deb.debian.org/debian
  [ -n "$keyring" ] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  echo "install-deps: adding the apt source $backports ($uri)"
  printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' "$uri" "$backports" "$keyring" |
    $SUDO tee "/etc/apt/sources.list.d/nuv-$backports.sources" >/dev/null
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-deps: adding the i386 architecture"
  $SUDO dpkg --add-architecture i386
fi

# qemu 10 or later from backports.
qemu_version=$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null || true)
qemu_major=$(sed -E 's/^[0-9]+://; s/[^0-9].*//' <<<"$qemu_version")
if ! installed qemu-user || [ "${qemu_major:-0}" -lt 10 ]; then
  echo "install-deps: installing qemu-user from $backports"
  apt_install -t "$backports" qemu-user || exit 1
fi

# i386 ELF to qemu-i386, with the F flag (the emulator opened now, so that it
# is found from every mount namespace and Wine prefix).
register_i386() {
  local dir=/proc/sys/fs/binfmt_misc conf=/usr/share/qemu/binfmt.d/qemu-i386.conf magic mask
  [ -x /usr/bin/qemu-i386 ] || { echo "no /usr/bin/qemu-i386"; return 1; }
  [ -f "$conf" ] || { echo "no $conf"; return 1; }
  if [ ! -f "$dir/register" ]; then
    $SUDO mount -t binfmt_misc binfmt_misc "$dir" 2>&1 || return 1
  fi
  # :name:type:offset:magic:mask:interpreter:flags
  IFS=: read -r _ _ _ _ magic mask _ < <(grep -v '^#' "$conf" | grep -m 1 ':qemu-i386:')
  [ -n "$magic" ] && [ -n "$mask" ] || { echo "no magic and mask in $conf"; return 1; }
  if [ -f "$dir/qemu-i386" ]; then
    echo -1 | $SUDO tee "$dir/qemu-i386" >/dev/null 2>&1 || { echo "cannot remove the old qemu-i386 entry"; return 1; }
  fi
  printf ':qemu-i386:M::%s:%s:/usr/bin/qemu-i386:F' "$magic" "$mask" | $SUDO tee "$dir/register" >/dev/null 2>&1 ||
    { echo "cannot write $dir/register"; return 1; }
  grep -qx enabled "$dir/qemu-i386" 2>/dev/null || { echo "the entry is not enabled"; return 1; }
}
if ! why=$(register_i386); then
  echo "install-deps: cannot register i386 ELF with binfmt_misc (${why:-unknown reason}):" \
       "32-bit Windows programs cannot run on this machine; the 32-bit test runs will be skipped" >&2
fi

if ! installed wine32:i386; then
  echo "install-deps: installing wine32:i386"
  apt_install wine32:i386 || exit 1
fi
exit 0
