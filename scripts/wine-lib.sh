# Bash functions shared by everything that starts Windows programs under
# Wine (scripts/wine-run.sh, tests/doubles/e2e_lib.sh, the benchmarks):
# which loader runs a program, whether 32-bit programs can run here, and the
# one-time set-up of a build tree's Wine prefix.
#
#   . "$ROOT/scripts/wine-lib.sh"
#   loader=$(nuv_wine_loader prog.exe)       the loader for the program's bitness
#   server=$(nuv_wineserver)
#   nuv_wine32_ready || echo "skipped: $NUV_WINE32_WHY"
#   nuv_wine_prefix PREFIX LOCKFILE          prepares a prefix once
#
# With 32-bit Wine installed, Debian's `wine` wrapper tries the 32-bit
# loader first, which adds a third of a second to every 64-bit start: the
# loaders are called directly, /usr/lib/wine/wine64 for 64-bit programs and
# /usr/lib/wine/wine for 32-bit ones.

NUV_WINE_DIR=${NUV_WINE_DIR:-/usr/lib/wine}
# No mono/gecko installers, no menu entries; no sound devices on these
# machines: the audio drivers kept quiet (playing from memory still succeeds).
NUV_WINE_OVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=;winealsa.drv,winepulse.drv=d"

# nuv_pe_bits FILE: 32 or 64 for a Windows program or DLL (the machine field
# of its PE header); fails for anything else.
nuv_pe_bits() {
  local off machine
  [ "$(head -c 2 "$1" 2>/dev/null)" = MZ ] || return 1
  off=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$off" ] || return 1
  [ "$(od -An -c -j"$off" -N2 "$1" 2>/dev/null | tr -d ' ')" = PE ] || return 1
  machine=$(od -An -tx1 -j$((off + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
  case $machine in
    4c01) echo 32 ;;
    6486) echo 64 ;;
    *) return 1 ;;
  esac
}

# nuv_wine_loader [FILE|32|64]: the Wine loader for a program (by its
# bitness) or for a bitness; 64-bit when the file is not a PE program.
nuv_wine_loader() {
  local bits=${1:-64}
  case $bits in 32 | 64) ;; *) bits=$(nuv_pe_bits "$1") || bits=64 ;; esac
  if [ "$bits" = 32 ]; then
    if [ -x "$NUV_WINE_DIR/wine" ]; then echo "$NUV_WINE_DIR/wine"; return 0; fi
    command -v wine && return 0
  else
    if [ -x "$NUV_WINE_DIR/wine64" ]; then echo "$NUV_WINE_DIR/wine64"; return 0; fi
    command -v wine64 || command -v wine
    return
  fi
  return 1
}

# nuv_wineserver: the Wine server (one for both bitnesses).
nuv_wineserver() {
  if [ -x "$NUV_WINE_DIR/wineserver" ]; then echo "$NUV_WINE_DIR/wineserver"; return 0; fi
  local loader
  loader=$(nuv_wine_loader 64) || return 1
  echo "$(dirname "$loader")/wineserver"
}

# nuv_wine32_ready: true when 32-bit Windows programs can run here (32-bit
# Wine installed, i386 ELF handed to an emulator by binfmt_misc, the 32-bit
# loader starting); otherwise NUV_WINE32_WHY says why not.
nuv_wine32_ready() {
  NUV_WINE32_WHY=
  if [ ! -x "$NUV_WINE_DIR/wine" ]; then
    NUV_WINE32_WHY="32-bit Wine (wine32:i386) is not installed"
  elif ! timeout 60 "$NUV_WINE_DIR/wine" --version >/dev/null 2>&1; then
    if [ "$(uname -m)" = x86_64 ] && ! grep -qsx enabled /proc/sys/fs/binfmt_misc/qemu-i386; then
      NUV_WINE32_WHY="i386 programs do not run here: binfmt_misc has no qemu-i386 entry (scripts/install-deps.sh makes it as root)"
    else
      NUV_WINE32_WHY="the 32-bit Wine loader $NUV_WINE_DIR/wine does not start"
    fi
  fi
  [ -z "$NUV_WINE32_WHY" ]
}

# nuv_wine_prefix PREFIX LOCKFILE: prepares a 64-bit Wine prefix once (two
# programs starting together must not race, so under LOCKFILE), with its
# 32-bit side whenever 32-bit Wine is installed: a prefix made before that
# gets it added. Uses WINEDEBUG and WINEDLLOVERRIDES as set.
nuv_wine_prefix() {
  local prefix=$1 lock=$2
  nuv_wine_prefix_done "$prefix" && return 0
  mkdir -p "$prefix" || return 1
  (
    flock 9
    nuv_wine_prefix_done "$prefix" && exit 0
    wine64=$(nuv_wine_loader 64) || exit 1
    server=$(nuv_wineserver)
    if [ ! -f "$prefix/.nuv-ready" ]; then
      WINEPREFIX=$prefix WINEARCH=win64 DISPLAY= "$wine64" wineboot -i >/dev/null 2>&1 || true
      # Without a window manager Wine stalls about two seconds on every hide
      # or destroy of a managed window; undecorated, Wine draws the captions
      # of dialogs and message boxes itself.
      WINEPREFIX=$prefix DISPLAY= "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
      WINEPREFIX=$prefix DISPLAY= "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 || true
      # Dialogs in "MS Sans Serif" are laid out with the metrics of that font.
      if [ -d /usr/share/fonts/truetype/wine ] || [ -d /usr/share/wine/fonts ]; then
        mkdir -p "$prefix/drive_c/windows/Fonts"
        find /usr/share/fonts/truetype/wine /usr/share/wine/fonts -maxdepth 1 -type f \( -name '*.ttf' -o -name '*.fon' \) \
          -exec cp -n {} "$prefix/drive_c/windows/Fonts/" \; 2>/dev/null || true
      fi
    elif [ ! -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ]; then
      # Made before 32-bit Wine was installed: add its 32-bit side.
      WINEPREFIX=$prefix WINEARCH=win64 DISPLAY= "$wine64" wineboot -u >/dev/null 2>&1 || true
    fi
    WINEPREFIX=$prefix "$server" -w 2>/dev/null || true
    touch "$prefix/.nuv-ready"
    [ -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ] && touch "$prefix/.nuv-ready32"
    exit 0
  ) 9>"$lock"
  [ -f "$prefix/.nuv-ready" ]
}

# nuv_wine_prefix_done PREFIX: the prefix is prepared (with its 32-bit side
# when 32-bit Wine is installed).
nuv_wine_prefix_done() {
  [ -f "$1/.nuv-ready" ] || return 1
  [ -x "$NUV_WINE_DIR/wine" ] || return 0
  [ -f "$1/.nuv-ready32" ]
}
