# Shared steps of the setup's tests under Wine, on top of e2e_lib.sh: the
# user's folders inside the test's prefix, the registry, shortcuts, the
# setup's windows and the checks of what it left.
#
#   . "$(dirname "$0")/installer_lib.sh"
#   inst_begin BUILD_DIR SETUP_EXE      e2e_begin, simulator (epoch clock),
#                                       driver, folders
#
# Variables: INST_SETUP (the setup), INST_ZIP (the release ZIP beside it),
# INST_PROGRAMS, INST_WORKDIR, INST_MENU, INST_STARTUP (Linux paths in the
# prefix), INST_PROGRAMS_WIN, INST_WORKDIR_WIN (the same as Windows paths),
# INST_ART (screen captures kept in the build tree).

. "$(dirname "${BASH_SOURCE[0]}")/../doubles/e2e_lib.sh"

INST_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\NUV'
INST_NUMBER='(204) 555-3636'
INST_DIGITS=2045553636
INST_PASSWORD=secret1
INST_MAIN="NUV: Monitoring $INST_NUMBER"

inst_begin() {
  INST_SETUP=$(realpath -e "$2" 2>/dev/null) || { echo "installer test: no setup $2" >&2; exit 1; }
  e2e_begin "$1"
  INST_ZIP=$(ls "$E2E_BUILD"/NUV-*-win*.zip 2>/dev/null | head -n 1)
  [ -f "$INST_ZIP" ] || e2e_fail "no release ZIP in $E2E_BUILD"
  INST_ART=$E2E_BUILD/e2e-artifacts/installer
  mkdir -p "$INST_ART"
  e2e_sim --clock epoch
  e2e_driver
  local users=$NUV_WINEPREFIX/drive_c/users user
  user=$(ls "$users" | grep -vx Public | head -n 1)
  [ -n "$user" ] || e2e_fail "no user folder in the prefix"
  INST_PROGRAMS=$users/$user/AppData/Local/Programs/NUV
  INST_WORKDIR=$users/$user/AppData/Roaming/NUV
  INST_MENU="$users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/NUV"
  # The Startup folder's spelling differs between Wine versions.
  INST_STARTUP=$(find "$users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" \
    -maxdepth 1 -iname startup 2>/dev/null | head -n 1)
  [ -n "$INST_STARTUP" ] || INST_STARTUP="$users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup"
  INST_TEMP=$users/$user/AppData/Local/Temp
  INST_PROGRAMS_WIN="C:\\users\\$user\\AppData\\Local\\Programs\\NUV"
  INST_WORKDIR_WIN="C:\\users\\$user\\AppData\\Roaming\\NUV"
}

# inst_seed_ini [LINE...]: a NUV.INI in the working folder that points the
# client at this test's simulator with no dial-up control, plus LINEs.
inst_seed_ini() {
  mkdir -p "$INST_WORKDIR"
  {
    printf '[PARAMS]\r\n'
    [ $# -gt 0 ] && printf '%s\r\n' "$@"
    printf 'RAS=0\r\nSERVERLIST=0:1\r\nSERVER0=127.0.0.1/%s\r\n' "$E2E_SIM_PORT"
  } >"$INST_WORKDIR/NUV.INI"
}

# inst_ini_value KEY: the value of KEY in the working folder's NUV.INI.
inst_ini_value() {
  tr -d '\r' <"$INST_WORKDIR/NUV.INI" | sed -n "s/^$1=//p" | head -n 1
}

# inst_reg ARGS...: Wine's reg.exe in the test's prefix (by its path, like
# every program started through wine-run.sh).
inst_reg() {
  local rc=0
  NUV_WINE_BUILD_DIR=$E2E_BUILD "$E2E_SOURCE/scripts/wine-run.sh" \
    "$NUV_WINEPREFIX/drive_c/windows/system32/reg.exe" "$@" >reg.out 2>/dev/null || rc=$?
  tr -d '\r' <reg.out
  return $rc
}

# inst_reg_value NAME: a value of the Add/Remove Programs entry ("" if none).
inst_reg_value() {
  inst_reg query "$INST_KEY" /v "$1" | awk -v n="$1" '$1 == n { $1 = ""; $2 = ""; sub(/^  */, ""); print }'
}

# inst_lnk_has FILE TEXT: true when the shortcut holds TEXT (as UTF-16 or
# 8-bit text), e.g. its target or its working folder.
inst_lnk_has() {
  python3 - "$1" "$2" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
t = sys.argv[2]
sys.exit(0 if t.encode('utf-16-le') in data or t.encode('latin-1') in data else 1)
PY
}

# inst_files_match: every file of the release ZIP is installed, byte for byte.
inst_files_match() {
  python3 - "$INST_ZIP" "$INST_PROGRAMS" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in z.namelist():
        path = os.path.join(sys.argv[2], name)
        if not os.path.isfile(path):
            sys.exit(f'{name} is not installed')
        if open(path, 'rb').read() != z.read(name):
            sys.exit(f'{name} differs from the ZIP')
PY
}

# inst_check_installed: programs, uninstaller, shortcuts with the working
# folder, Add/Remove Programs entry.
inst_check_installed() {
  inst_files_match || e2e_fail "the programs are not in place"
  [ -f "$INST_PROGRAMS/uninstall.exe" ] || e2e_fail "no uninstaller"
  local lnk
  for lnk in "$INST_MENU/NUV.lnk" "$INST_MENU/Uninstall NUV.lnk" "$INST_STARTUP/NUV.lnk"; do
    [ -f "$lnk" ] || e2e_fail "no shortcut $lnk; the shortcuts there: $(cd "$INST_MENU/../../.." && find . -name "*.lnk")"
  done
  for lnk in "$INST_MENU/NUV.lnk" "$INST_STARTUP/NUV.lnk"; do
    inst_lnk_has "$lnk" "$INST_PROGRAMS_WIN\\nuvmain.exe" || e2e_fail "$lnk does not start nuvmain.exe"
    inst_lnk_has "$lnk" "$INST_WORKDIR_WIN" || e2e_fail "$lnk does not start in the working folder"
  done
  [ "$(inst_reg_value DisplayName)" = NUV ] || e2e_fail "Add/Remove Programs: no name"
  [ "$(inst_reg_value Publisher)" = Ravelo ] || e2e_fail "Add/Remove Programs: no publisher"
  [ -n "$(inst_reg_value DisplayVersion)" ] || e2e_fail "Add/Remove Programs: no version"
  [ -n "$(inst_reg_value EstimatedSize)" ] || e2e_fail "Add/Remove Programs: no size"
  [ "$(inst_reg_value UninstallString)" = "\"$INST_PROGRAMS_WIN\\uninstall.exe\"" ] ||
    e2e_fail "Add/Remove Programs: uninstall command '$(inst_reg_value UninstallString)'"
}

# inst_check_removed: no programs, shortcuts or Add/Remove Programs entry.
inst_check_removed() {
  [ ! -e "$INST_PROGRAMS" ] || e2e_fail "programs left: $(ls "$INST_PROGRAMS")"
  [ ! -e "$INST_MENU" ] || e2e_fail "Start menu folder left"
  [ ! -e "$INST_STARTUP/NUV.lnk" ] || e2e_fail "Startup shortcut left"
  inst_reg query "$INST_KEY" >/dev/null && e2e_fail "Add/Remove Programs entry left"
  return 0
}

# inst_wait_removed SECONDS: the uninstaller hands its work to a copy of
# itself in the temporary folder and ends at once; this waits for the
# programs folder to go.
inst_wait_removed() {
  local deadline=$((SECONDS + $1))
  while [ -e "$INST_PROGRAMS" ]; do
    [ $SECONDS -ge $deadline ] && e2e_fail "the programs folder is still there"
    sleep 0.05
  done
}

# inst_setup_window: waits for the setup's window; INST_WIN is its handle.
inst_setup_window() {
  drive_ok waitvisible "#32770" "NUV * Setup" $((E2E_START_WAIT * 1000))
  INST_WIN=$(awk '{print $2}' <<<"$E2E_REPLY")
}

# inst_page BUTTON_TEXT: waits until the wizard's button 1 reads BUTTON_TEXT
# (each page names it: "&Next >", "&Install", "&Finish", "&Uninstall").
inst_page() {
  drive_ok waittext "$INST_WIN" 1 "$1" 30000
}

# inst_start_client NAME: the installed client from the working folder, up to
# its next LOGIN and its main window.
inst_start_client() {
  local logins
  logins=$(sim_count "user=$INST_DIGITS .* a LOGIN ")
  cd "$INST_WORKDIR" || e2e_fail "no working folder"
  NUV_WINE_BUILD_DIR=$E2E_BUILD e2e_start "$1" "$INST_PROGRAMS/nuvmain.exe"
  cd "$E2E_WORK" || exit 1
  sim_wait_count "user=$INST_DIGITS .* a LOGIN " $((logins + 1)) "$E2E_START_WAIT"
  drive_ok waitvisible NUV "$INST_MAIN" 30000
}

# inst_finish_without_start: from the progress page to the end, "Start NUV
# now" turned off on the finish page.
inst_finish_without_start() {
  inst_child "$INST_WIN" Static "Installation complete"
  drive_ok clickid "$INST_WIN" 1
  inst_page "&Finish"
  inst_child "$INST_WIN" Button "Start NUV now"
  drive_ok clickwin "$INST_CHILD"
  drive_ok clickid "$INST_WIN" 1
}

# inst_shot NAME: the setup's window as INST_ART/NAME.png.
inst_shot() {
  local rect
  drive_ok rect "$1"
  rect=($E2E_REPLY)
  e2e_capture "$INST_ART/$2.png" "${rect[2]}" "${rect[3]}" $((rect[4] - rect[2])) $((rect[5] - rect[3])) ||
    e2e_fail "cannot capture $2"
}

# inst_module_dialog: waits for the installation module's dialog; its
# handle in INST_DLG.
inst_module_dialog() {
  drive_ok waitvisible "#32770" "NUV Installation" 30000
  INST_DLG=$(awk '{print $2}' <<<"$E2E_REPLY")
}

# inst_open_account NAME: the setup started as NAME and taken past its
# welcome page to the module's dialog (INST_WIN, INST_DLG).
inst_open_account() {
  e2e_start "$1" "$INST_SETUP"
  inst_setup_window
  inst_page "&Next >"
  drive_ok clickid "$INST_WIN" 1
  inst_module_dialog
}

# inst_account NUMBER PASSWORD: types into the module's dialog and presses
# Next.
inst_account() {
  inst_module_dialog
  local id text
  for id in 301 302 303; do
    [ $id = 301 ] && text=$1 || text=$2
    drive_ok clickid "$INST_DLG" $id
    drive_ok waitfocus "$INST_DLG" $id 10000
    drive_ok key CTRL+A
    drive_ok key DELETE
    drive_ok type "$text"
  done
  drive_ok clickid "$INST_DLG" 1
  drive_ok waitgone "$INST_DLG" 20000
}

# inst_epoch_ms FILE: the file's modification time, milliseconds since 1970.
inst_epoch_ms() {
  python3 -c 'import os,sys; print(int(os.stat(sys.argv[1]).st_mtime * 1000))' "$1"
}

# inst_logout_ms N: the time (ms since 1970) of the simulator's N-th LOGOUT.
inst_logout_ms() {
  local t
  t=$(tr -d '\r' <sim.out | grep -E ' b LOGOUT ' | sed -n "${1}p" | awk '{print $1}')
  [[ $t =~ ^([0-9]+)\.([0-9]{3})$ ]] || e2e_fail "no time on the simulator's LOGOUT $1: '$t'"
  echo $((BASH_REMATCH[1] * 1000 + 10#${BASH_REMATCH[2]}))
}

# inst_child WIN CLASS TEXT: waits until a visible descendant of WIN has
# CLASS and TEXT; INST_CHILD is its handle.
inst_child() {
  local deadline=$((SECONDS + 60))
  while :; do
    drive waitchild "$1" "$2" "$3" 1000 && [[ $E2E_REPLY == *" visible" ]] && break
    [ $SECONDS -ge $deadline ] && e2e_fail "no visible $2 \"$3\" in $1"
    sleep 0.1
  done
  INST_CHILD=$(awk '{print $2}' <<<"$E2E_REPLY")
}

# inst_find CLASS CAPTION [EXCEPT]: waits for a visible top-level window of
# CLASS and CAPTION other than EXCEPT; INST_FOUND is its handle. (The
# uninstaller's window and its questions share one caption.)
inst_find() {
  local deadline=$((SECONDS + E2E_START_WAIT)) entry fields
  INST_FOUND=
  while :; do
    drive_ok list "$1" "$2"
    IFS='|' read -ra entries <<<"$E2E_REPLY"
    for entry in "${entries[@]:1}"; do
      read -ra fields <<<"$entry"
      if [ "${fields[5]}" = visible ] && [ "${fields[0]}" != "${3:-}" ]; then
        INST_FOUND=${fields[0]}
        return 0
      fi
    done
    [ $SECONDS -ge $deadline ] && e2e_fail "no window $1 \"$2\""
    sleep 0.1
  done
}
