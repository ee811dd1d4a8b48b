#!/usr/bin/env bash
# Reads the version resource of a Windows program back (wrestool) and checks that it names
# the product Kinexa, the program's file name and the given version, both as numbers and as
# text; with wine given, also that the program's --version prints that version.
# Usage: check_windows_version.sh PROGRAM.exe VERSION [WINE]
set -euo pipefail

exe=$1
version=$2
wine=${3:-}
name=$(basename "$exe" .exe)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $name.exe: $*" >&2
  failures=$((failures + 1))
}

command -v wrestool >/dev/null || {
  echo "FAIL: wrestool is not installed: run scripts/setup (it installs icoutils)" >&2
  exit 1
}
# Resource type 16 is the version resource.
wrestool -x --raw -t 16 "$exe" >"$work/version.res" 2>"$work/wrestool.err" || true
[[ -s $work/version.res ]] || {
  echo "FAIL: $name.exe has no version resource $(head -n1 "$work/wrestool.err")" >&2
  exit 1
}

# The fixed part: after its signature FEEF04BD come the structure's version, then the file's
# and the product's versions as two 32-bit numbers each (major << 16 | minor, patch << 16 |
# tweak), all little-endian.
read -r -a bytes <<<"$(od -An -v -tx1 "$work/version.res" | tr '\n' ' ')"
word() { # word INDEX: the little-endian 16-bit number at byte INDEX
  echo $((16#${bytes[$1 + 1]}${bytes[$1]}))
}
fixed=-1
for ((i = 0; i + 3 < ${#bytes[@]}; i += 4)); do
  if [[ ${bytes[*]:i:4} == "bd 04 ef fe" ]]; then
    fixed=$i
    break
  fi
done
# The version as four numbers, missing ones 0: 1.18 is 1.18.0.0.
IFS=. read -r -a parts <<<"$version"
want=$(printf '%d.%d.%d.%d' "${parts[0]:-0}" "${parts[1]:-0}" "${parts[2]:-0}" "${parts[3]:-0}")
if ((fixed < 0)); then
  fail "no fixed version information"
else
  for field in file:8 product:16; do
    at=$((fixed + ${field#*:}))
    got="$(word $((at + 2))).$(word at).$(word $((at + 6))).$(word $((at + 4)))"
    [[ $got == "$want" ]] || fail "${field%:*} version $got, want $want"
  done
fi

# The texts: each key is followed by its value (UTF-16 strings, one a line).
strings -el -n 1 "$work/version.res" >"$work/strings"
value() {
  awk -v key="$1" 'found { print; exit } $0 == key { found = 1 }' "$work/strings"
}
for pair in "ProductName=Kinexa" "FileVersion=$version" "ProductVersion=$version" \
  "OriginalFilename=$name.exe" "InternalName=$name"; do
  key=${pair%%=*}
  got=$(value "$key")
  [[ $got == "${pair#*=}" ]] || fail "$key '$got', want '${pair#*=}'"
done

if [[ -n $wine ]]; then
  got=$("$wine" "$exe" --version </dev/null 2>/dev/null | tr -d '\r')
  [[ $got == "$name $version" ]] || fail "--version printed '$got', want '$name $version'"
fi

((failures == 0)) || exit 1
echo "ok: $name.exe carries version $version ($want)"
