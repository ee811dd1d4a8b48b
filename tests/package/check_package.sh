#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks its file list, dependencies, licence
# and changelog, runs lintian on it, installs it into a scratch root with dpkg and runs the
# installed programs from there. Every version it names is the project's.
# Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail

build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB failed"
fi
debs=("$work"/out/*.deb)
((${#debs[@]} == 1)) || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}
[[ $(basename "$deb") == kinexa_${version}_*.deb ]] || fail "package name $(basename "$deb")"

# What a packager and the desktop expect, and nothing of the build (tests, libraries).
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/files"
cat >"$work/expected" <<LIST
/usr/bin/kinexa
/usr/bin/kinexa-cli
/usr/bin/kinexa-drive-sim
/usr/share/applications/kinexa.desktop
/usr/share/bash-completion/completions/kinexa-cli
/usr/share/doc/kinexa/README.md
/usr/share/doc/kinexa/changelog.gz
/usr/share/doc/kinexa/copyright
/usr/share/icons/hicolor/scalable/apps/kinexa.svg
/usr/share/man/man1/kinexa-cli.1.gz
/usr/share/man/man1/kinexa-drive-sim.1.gz
/usr/share/man/man1/kinexa.1.gz
/usr/share/mime/packages/kinexa.xml
LIST
sort -o "$work/expected" "$work/expected"
if ! diff -u "$work/expected" "$work/files"; then
  fail "the package's file list differs (- expected, + packaged)"
fi

depends=$(dpkg-deb -f "$deb" Depends)
# The package names alone, one a line, without their versions.
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
  qt6-qpa-plugins; do
  grep -Fxq "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version $(dpkg-deb -f "$deb" Version)"
# One paragraph of prose: a CMake list would show up with its semicolons.
[[ $(dpkg-deb -f "$deb" Description) != *';'* ]] || fail "Description: $(dpkg-deb -f "$deb" Description)"

# lintian's errors fail the test, and so do its warnings but the ones named here (each with
# its reason). Under CI (a warnings-as-errors build, which scripts/setup provides lintian
# for) a missing lintian fails; elsewhere it is skipped with a note.
if command -v lintian >/dev/null; then
  # Its ELF cache goes to the scratch folder, which goes with the test.
  TMPDIR=$work lintian --fail-on error,warning --no-cfg "$deb" >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log" >&2
    fail "lintian"
  }
elif grep -qx 'KINEXA_WERROR:BOOL=ON' "$build/CMakeCache.txt"; then
  fail "lintian is not installed: run scripts/setup"
else
  echo "note: lintian is not installed, the package is not linted (scripts/setup installs it)"
fi

# A dpkg database of its own, so no root rights are needed and the system is not touched.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --admindir="$root/var/lib/dpkg" --log=/dev/null --force-not-root \
  --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
  {
    cat "$work/dpkg.log" >&2
    fail "dpkg -i into the scratch root failed"
  }
dpkg --root="$root" --admindir="$root/var/lib/dpkg" -s kinexa | grep -q '^Status: install ok installed' ||
  fail "dpkg does not list kinexa as installed in the scratch root"

[[ $("$root/usr/bin/kinexa-cli" --version) == "kinexa-cli $version" ]] ||
  fail "installed kinexa-cli --version: $("$root/usr/bin/kinexa-cli" --version)"
[[ $("$root/usr/bin/kinexa-drive-sim" --version) == "kinexa-drive-sim $version" ]] ||
  fail "installed kinexa-drive-sim --version: $("$root/usr/bin/kinexa-drive-sim" --version)"
[[ $("$root/usr/bin/kinexa" --version) == "kinexa $version" ]] ||
  fail "installed kinexa --version: $("$root/usr/bin/kinexa" --version)"
"$root/usr/bin/kinexa-cli" --simulate QM11 identify >"$work/identify" 2>/dev/null ||
  fail "installed kinexa-cli --simulate QM11 identify"
grep -q QM11 "$work/identify" || fail "identify printed: $(cat "$work/identify")"

# The menu entry starts the installed window program by name.
entry=$root/usr/share/applications/kinexa.desktop
# It takes a parameter file, whose type the package defines.
grep -qx 'Exec=kinexa %f' "$entry" || fail "desktop entry's Exec"
grep -qx 'MimeType=application/x-kinexa-parameters;' "$entry" || fail "desktop entry's MimeType"
mime=$root/usr/share/mime/packages/kinexa.xml
grep -q '<mime-type type="application/x-kinexa-parameters">' "$mime" ||
  fail "kinexa.xml does not define application/x-kinexa-parameters"
for n in 1 2 3 4 5 6 7 8; do
  grep -q "<glob pattern=\"\*.q1$n\"/>" "$mime" || fail "kinexa.xml lacks the extension .Q1$n"
done
# The system's database as shared-mime-info builds it from the file: a name of every case
# and the tag find the type.
if command -v update-mime-database >/dev/null; then
  update-mime-database "$root/usr/share/mime" >"$work/mime.log" 2>&1 || {
    cat "$work/mime.log" >&2
    fail "update-mime-database does not take kinexa.xml"
  }
  grep -q 'application/x-kinexa-parameters:\*\.q11' "$root/usr/share/mime/globs2" ||
    fail "the built database has no glob *.q11 for the parameter files"
  grep -qx 'application/x-kinexa-parameters' "$root/usr/share/mime/types" ||
    fail "the built database lacks the type"
fi
grep -qx 'Icon=kinexa' "$entry" || fail "desktop entry's Icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate"
fi
for page in kinexa kinexa-cli kinexa-drive-sim; do
  warnings=$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1 || true)
  [[ -z $warnings ]] || fail "manual page $page: $warnings"
  zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .* \"kinexa $version\"" ||
    fail "manual page $page does not name version $version"
done

# The licence in Debian's machine-readable form, pointing at the system's copy of the text.
doc=$root/usr/share/doc/kinexa
copyright=$doc/copyright
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright: no DEP-5 Format line"
for field in 'Upstream-Name: kinexa' 'Files: \*' 'Copyright: .*[0-9]\{4\} .*' 'License: Apache-2.0'; do
  grep -qx "$field" "$copyright" || fail "copyright lacks '$field'"
done
grep -q '/usr/share/common-licenses/Apache-2.0' "$copyright" ||
  fail "copyright does not point at /usr/share/common-licenses/Apache-2.0"
# The changelog: compressed without a name or time stamp (the same bytes from every build),
# and its newest entry is this version.
[[ $(od -An -j4 -N4 -tu4 "$doc/changelog.gz" | tr -d ' ') == 0 ]] || fail "changelog.gz has a time stamp"
((($(od -An -j3 -N1 -tu1 "$doc/changelog.gz") & 8) == 0)) || fail "changelog.gz names its file"
[[ $(zcat "$doc/changelog.gz" | head -n1) == "kinexa ($version) "* ]] ||
  fail "changelog's newest entry: $(zcat "$doc/changelog.gz" | head -n1)"
echo "ok: $(basename "$deb")"
