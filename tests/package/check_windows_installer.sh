#!/usr/bin/env bash
# Installs kinexa-VERSION-setup.exe silently under wine (/S) for the current user, checks the
# installed files, the registry keys (Add/Remove Programs, the parameter files' extensions),
# the Start-menu entries, starts the installed programs' --version, then uninstalls silently
# and checks that nothing is left: no file, no folder, no key.
# WINDOW says whether the installer carries the window kinexa.exe: "window", or "no-window"
# when the build has no such target yet (its checks are then skipped, and said so).
# Runs in $WINEPREFIX when set (scripts/test-windows shares its prefix), else in a prefix of
# its own, removed at the end.
# Usage: check_windows_installer.sh SETUP.exe VERSION WINDOW
set -euo pipefail

setup=$(realpath "$1")
version=$2
window=$3
[[ $window == window || $window == no-window ]] || {
  echo "usage: check_windows_installer.sh SETUP.exe VERSION window|no-window" >&2
  exit 2
}

# No .NET or browser engine, and no menu entries or file types handed on to this desktop.
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
ownPrefix=""
if [[ -z ${WINEPREFIX:-} ]]; then
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/kinexa-setup-wine.XXXXXX")
  export WINEPREFIX
  ownPrefix=$WINEPREFIX
  wineboot --init >/dev/null 2>&1
fi
cleanUp() {
  if [[ -n $ownPrefix ]]; then
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$ownPrefix"
  fi
}
trap cleanUp EXIT

failures=0
fail() {
  echo "FAIL: installer: $*" >&2
  failures=$((failures + 1))
}
# A Windows folder of this user (%LOCALAPPDATA%, %APPDATA%) as a path of this machine.
userFolder() {
  local windows
  windows=$(wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r')
  winepath -u "$windows" 2>/dev/null
}
# The default value or the named value of a key of the current user, as reg prints it; empty
# when the key or the value is not there.
regValue() { # regValue KEY [VALUE]
  local args=(/ve)
  [[ -n ${2:-} ]] && args=(/v "$2")
  wine reg query "HKCU\\$1" "${args[@]}" </dev/null 2>/dev/null | tr -d '\r' |
    awk '/REG_/ { sub(/^[ \t]*[^ \t]+[ \t]+REG_[A-Z_]+[ \t]*/, ""); print; exit }'
}
regKeyExists() {
  wine reg query "HKCU\\$1" </dev/null >/dev/null 2>&1
}
# Waits up to 30 s for CONDITION (a command) to hold; the uninstaller copies itself to a
# temporary file and ends before that copy has done its work.
waitFor() {
  for _ in $(seq 150); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

installDir=$(userFolder LOCALAPPDATA)/Programs/Kinexa
menu=$(userFolder APPDATA)/Microsoft/Windows/Start\ Menu/Programs/Kinexa
uninstallKey='Software\Microsoft\Windows\CurrentVersion\Uninstall\Kinexa'
[[ -n $installDir && $installDir == /* ]] || {
  echo "FAIL: installer: wine names no %LOCALAPPDATA%" >&2
  exit 1
}
rm -rf "$installDir" "$menu"

# Installed as this user, silently.
if ! wine "$setup" /S </dev/null >/dev/null 2>&1; then
  fail "$(basename "$setup") /S failed"
fi

files=(kinexa-cli.exe kinexa-drive-sim.exe README.txt LICENSE.txt uninstall.exe)
links=("Kinexa README.lnk" "Uninstall Kinexa.lnk" "Kinexa simulated drive.lnk")
if [[ $window == window ]]; then
  files+=(kinexa.exe)
  links+=(Kinexa.lnk)
else
  echo "note: the build has no kinexa.exe (the window): its file, menu entry, extensions and" \
    "--version are not checked"
fi
for file in "${files[@]}"; do
  [[ -f $installDir/$file ]] || fail "$file is not installed in $installDir"
done
for link in "${links[@]}"; do
  [[ -f $menu/$link ]] || fail "no Start-menu entry $link in $menu"
done

windowsDir=$(winepath -w "$installDir" 2>/dev/null | tr -d '\r')
[[ $(regValue "$uninstallKey" DisplayName) == "Kinexa $version" ]] ||
  fail "Add/Remove Programs: DisplayName '$(regValue "$uninstallKey" DisplayName)'"
[[ $(regValue "$uninstallKey" DisplayVersion) == "$version" ]] ||
  fail "Add/Remove Programs: DisplayVersion '$(regValue "$uninstallKey" DisplayVersion)'"
[[ $(regValue "$uninstallKey" UninstallString) == "\"$windowsDir\\uninstall.exe\"" ]] ||
  fail "Add/Remove Programs: UninstallString '$(regValue "$uninstallKey" UninstallString)'"
[[ $(regValue "$uninstallKey" QuietUninstallString) == "\"$windowsDir\\uninstall.exe\" /S" ]] ||
  fail "Add/Remove Programs: QuietUninstallString '$(regValue "$uninstallKey" QuietUninstallString)'"
# Nothing of the machine's: a per-user install writes no key of all users.
if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kinexa' \
  </dev/null >/dev/null 2>&1; then
  fail "an Add/Remove Programs entry for all users (HKLM)"
fi

got=$(wine "$installDir/kinexa-cli.exe" --version </dev/null 2>/dev/null | tr -d '\r')
[[ $got == "kinexa-cli $version" ]] || fail "installed kinexa-cli.exe --version printed '$got'"
got=$(wine "$installDir/kinexa-drive-sim.exe" --version </dev/null 2>/dev/null | tr -d '\r')
[[ $got == "kinexa-drive-sim $version" ]] ||
  fail "installed kinexa-drive-sim.exe --version printed '$got'"

extensions=(Q11 Q12 Q13 Q14 Q15 Q16 Q17 Q18)
if [[ $window == window ]]; then
  got=$(wine "$installDir/kinexa.exe" --version </dev/null 2>/dev/null | tr -d '\r')
  [[ $got == "kinexa $version" ]] || fail "installed kinexa.exe --version printed '$got'"
  for ext in "${extensions[@]}"; do
    [[ $(regValue "Software\\Classes\\.$ext") == Kinexa.ParameterFile ]] ||
      fail ".$ext is not the parameter file type: '$(regValue "Software\\Classes\\.$ext")'"
  done
  command=$(regValue 'Software\Classes\Kinexa.ParameterFile\shell\open\command')
  [[ $command == "\"$windowsDir\\kinexa.exe\" \"%1\"" ]] ||
    fail "the parameter files open with '$command'"
fi

# Uninstalled silently: no file, no folder, no key is left.
wine "$installDir/uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "uninstall.exe /S failed"
gone() { [[ ! -e $installDir ]] && ! regKeyExists "$uninstallKey"; }
waitFor gone || fail "the uninstaller did not finish within 30 s"
[[ ! -e $installDir ]] || fail "left behind: $(find "$installDir" | tr '\n' ' ')"
[[ ! -e $menu ]] || fail "left behind in the Start menu: $(find "$menu" | tr '\n' ' ')"
! regKeyExists "$uninstallKey" || fail "left behind: the Add/Remove Programs entry"
! regKeyExists 'Software\Classes\Kinexa.ParameterFile' || fail "left behind: the file type's key"
for ext in "${extensions[@]}"; do
  ! regKeyExists "Software\\Classes\\.$ext" || fail "left behind: the key of .$ext"
done

((failures == 0)) || exit 1
echo "ok: $(basename "$setup") installs, runs and uninstalls without a trace (window: $window)"
