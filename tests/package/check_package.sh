#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a clean folder tree and runs the
# programs from there.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/kelvo_*.deb)
dpkg-deb --info "$deb" | grep -q 'Depends:.*libqt6widgets6'
dpkg -x "$deb" "$work/root"
"$work/root/usr/bin/kelvo-cli" --help | grep -q 'usage: kelvo-cli'
QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/kelvo" --help | grep -q -- '--screenshot'
test -s "$work/root/usr/share/kelvo/Help.PDF"
test -s "$work/root/usr/share/mime/packages/kelvo-crec.xml"
desktop-file-validate "$work/root/usr/share/applications/kelvo.desktop"
echo "package: $(basename "$deb") unpacks and runs"
