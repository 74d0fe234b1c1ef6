#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build tree into a clean folder tree under /usr, as the package does, and runs the
# programs from there. With KELVO_PACKAGE_TEST=1 (slow: builds of its own) it also builds the
# Debian packages from debian/ twice (the same bytes, the tests run in the first), checks them
# with lintian --pedantic and, as root, installs them, verifies them with debsums and the user
# unit with systemd-analyze, and purges them.
set -euo pipefail
build=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "package check failed: $*" >&2; exit 1; }

# Outputs are captured before matching: with pipefail, `producer | grep -q` fails at random when
# grep stops reading before the producer has finished writing.
expect() {
  local what=$1 pattern=$2 output=$3
  [[ $output =~ $pattern ]] || fail "$what: no match for '$pattern' in:"$'\n'"$output"
}

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }
expect "kelvo-cli --help" 'usage: kelvo-cli' "$("$work/root/usr/bin/kelvo-cli" --help)"
expect "kelvo --help" '--screenshot' "$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/kelvo" --help 2>&1)"
test -s "$work/root/usr/share/kelvo/Help.PDF" || fail "Help.PDF missing"
test -s "$work/root/usr/share/mime/packages/kelvo-crec.xml" || fail "MIME type missing"

# The user unit starts the program where it was installed, not where the build was configured.
unit=$work/root/usr/lib/systemd/user/kelvo-watch.service
expect "unit ExecStart" $'\nExecStart=/usr/bin/kelvo-cli watch\n' "$(cat "$unit")"
DESTDIR=$work/elsewhere cmake --install "$build" --prefix /opt/kelvo >/dev/null 2>&1 || fail "install to /opt/kelvo"
expect "unit ExecStart under another prefix" $'\nExecStart=/opt/kelvo/bin/kelvo-cli watch\n' \
  "$(cat "$work/elsewhere/opt/kelvo/lib/systemd/user/kelvo-watch.service")"
# systemd checks that the program exists; the staged one stands in for the installed one.
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
sed "s|^ExecStart=/usr/bin/|ExecStart=$work/root/usr/bin/|" "$unit" >"$work/kelvo-watch.service"
verify=$(XDG_RUNTIME_DIR=$work/runtime systemd-analyze verify --user --man=no "$work/kelvo-watch.service" 2>&1) ||
  fail "systemd-analyze verify --user:"$'\n'"$verify"

app_id=com.tarnwick.kelvo
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop" || fail "desktop file"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "metainfo"; }
for size in 32x32 48x48 64x64 128x128 256x256 scalable; do
  ls "$work/root/usr/share/icons/hicolor/$size/apps/$app_id".* >/dev/null 2>&1 || fail "icon $size"
done

# Hardened programs (the package strips them; the debug information goes to kelvo-dbgsym).
for program in kelvo kelvo-cli; do
  hardening=$(hardening-check --nocfprotection "$work/root/usr/bin/$program" 2>&1) ||
    fail "$program hardening:"$'\n'"$hardening"
done

# The manual pages render, and name every command and option the programs know.
for page in kelvo kelvo-cli; do
  rendered=$(MANWIDTH=80 man -l "$work/root/usr/share/man/man1/$page.1.gz" 2>&1) || fail "man $page"
  expect "man $page" 'EXIT STATUS' "$rendered"
  declare "man_${page//-/_}=$rendered"
done
cli=$work/root/usr/bin/kelvo-cli
for command in $("$cli" --help | awk '/^commands:/ { on = 1; next } on && !NF { exit } on && /^  [a-z]/ { print $1 }'); do
  expect "kelvo-cli(1) command" "$command" "$man_kelvo_cli"
  for option in $("$cli" "$command" --help | grep -oE '^  (-[a-zA-Z], )?--[a-z-]+' | grep -oE '\-\-[a-z-]+'); do
    expect "kelvo-cli(1) option of $command" "$option" "$man_kelvo_cli"
  done
done
for option in --port --screenshot --help --version; do
  expect "kelvo(1) option" "$option" "$man_kelvo"
done
expect "version" '^kelvo-cli [0-9]+\.[0-9]+' "$("$cli" --version)"

# The report module is found from the unpacked program, wherever its prefix is.
"$cli" simulate --records 30 --baud 0 >"$work/sim.out" 2>/dev/null &
simulator=$!
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data timeout 30 "$cli" download \
  --port "$(head -1 "$work/sim.out")" -o "$work/run.CRec" --yes --quiet --no-archive ||
  { kill "$simulator"; fail "download from the unpacked program"; }
kill "$simulator"
# As from cron or sudo: no runtime folder, no display, and nothing from Qt on stderr.
env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=$work/config timeout 60 \
  "$cli" report "$work/run.CRec" -o "$work/run.pdf" >/dev/null 2>"$work/report.err" ||
  fail "report from the unpacked program"
test -s "$work/run.pdf" || fail "no report written"
[ ! -s "$work/report.err" ] || fail "report wrote to stderr: $(cat "$work/report.err")"
# The shipped profiles are found from the unpacked program too.
profiles=$(XDG_CONFIG_HOME=$work/config "$cli" profiles) || fail "profiles from the unpacked program"
expect "shipped profiles" 'cold-chain +shipped' "$profiles"
XDG_CONFIG_HOME=$work/config "$cli" assess "$work/run.CRec" --profile office --format json >/dev/null ||
  fail "assess from the unpacked program"
echo "package: the staged install runs; unit, metainfo, hardening and manual pages pass"

[ "${KELVO_PACKAGE_TEST:-0}" = 1 ] || exit 0

"$source_dir/scripts/build-package" "$work/deb" || fail "build-package"
debs=("$work"/deb/kelvo_*.deb)
deb=${debs[0]}
ls "$work"/deb/kelvo-dbgsym_*.deb >/dev/null 2>&1 || fail "no -dbgsym package"
expect "package fields" 'Depends:.*libqt6widgets6.*libxlsxwriter4 \(>= ' "$(dpkg-deb --info "$deb")"
expect "package fields" 'Recommends:.*qt6-wayland' "$(dpkg-deb --info "$deb")"
expect "package fields" 'Suggests:.*libpq5' "$(dpkg-deb --info "$deb")"
dpkg -x "$deb" "$work/pkg"
[[ $(file -b "$work/pkg/usr/bin/kelvo-cli") != *"not stripped"* ]] || fail "kelvo-cli is not stripped"
expect "tests while the package builds" '100% tests passed' "$(cat "$work/deb/build.log")"
# The same bytes from a second build elsewhere, in another zone and umask, on another number of
# cores, without its tests.
(umask 077 && TZ=America/New_York DEB_BUILD_OPTIONS=nocheck JOBS=3 \
  "$source_dir/scripts/build-package" "$work/again/elsewhere") >/dev/null || fail "build-package again"
[[ $(cat "$work/again/elsewhere/build.log") != *"tests passed"* ]] || fail "nocheck ran the tests"
for package in "$work"/deb/*.deb; do
  cmp -s "$package" "$work/again/elsewhere/$(basename "$package")" ||
    fail "$(basename "$package") differs between two builds of the same source"
done
for package in "$work"/deb/*.deb; do
  mkdir -p "$work/one" && rm -rf "$work/one"/* && dpkg -x "$package" "$work/one" && dpkg -e "$package" "$work/one/DEBIAN"
  (cd "$work/one" && md5sum --quiet -c DEBIAN/md5sums) || fail "md5sums of $(basename "$package")"
done

if [ "$(id -u)" -eq 0 ]; then
  dpkg -i "$work"/deb/*.deb >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i"; }
  files=$(dpkg -L kelvo)
  debsums -s kelvo kelvo-dbgsym || fail "debsums"
  # The autopkgtest, on the installed programs.
  AUTOPKGTEST_TMP=$work/autopkgtest "$source_dir/debian/tests/simulated-logger" >"$work/autopkgtest.log" 2>&1 ||
    { cat "$work/autopkgtest.log" >&2; fail "debian/tests/simulated-logger"; }
  verify=$(XDG_RUNTIME_DIR=$work/runtime systemd-analyze verify --user /usr/lib/systemd/user/kelvo-watch.service 2>&1) ||
    fail "systemd-analyze verify --user of the installed unit:"$'\n'"$verify"
  # Where a user manager runs, the unit starts and keeps running.
  if systemctl --user is-system-running >/dev/null 2>&1; then
    systemctl --user start kelvo-watch.service || fail "kelvo-watch did not start"
    sleep 2
    systemctl --user is-active --quiet kelvo-watch.service || fail "kelvo-watch stopped"
    systemctl --user stop kelvo-watch.service
  fi
  dpkg --purge kelvo-dbgsym kelvo >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg --purge"; }
  while IFS= read -r file; do
    [ -d "$file" ] || [ ! -e "$file" ] || fail "left after purge: $file"
  done <<<"$files"
fi
echo "package: $(basename "$deb") builds from debian/, passes lintian --pedantic and md5sums, installs and purges"
