#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a clean folder tree and runs the
# programs from there.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "package check failed: $*" >&2; exit 1; }

# Outputs are captured before matching: with pipefail, `producer | grep -q` fails at random when
# grep stops reading before the producer has finished writing.
expect() {
  local what=$1 pattern=$2 output=$3
  [[ $output =~ $pattern ]] || fail "$what: no match for '$pattern' in:"$'\n'"$output"
}

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/kelvo_*.deb)
[ -f "${debs[0]}" ] || fail "no .deb in $work/out"
deb=${debs[0]}
expect "package fields" 'Depends:.*libqt6widgets6' "$(dpkg-deb --info "$deb")"
dpkg -x "$deb" "$work/root"
expect "kelvo-cli --help" 'usage: kelvo-cli' "$("$work/root/usr/bin/kelvo-cli" --help)"
expect "kelvo --help" '--screenshot' "$(QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/kelvo" --help 2>&1)"
test -s "$work/root/usr/share/kelvo/Help.PDF" || fail "Help.PDF missing"
test -s "$work/root/usr/share/mime/packages/kelvo-crec.xml" || fail "MIME type missing"
desktop-file-validate "$work/root/usr/share/applications/kelvo.desktop" || fail "desktop file"
echo "package: $(basename "$deb") unpacks and runs"
