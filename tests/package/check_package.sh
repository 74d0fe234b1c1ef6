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
app_id=com.tarnwick.kelvo
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop" || fail "desktop file"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "metainfo"; }
for size in 32x32 48x48 64x64 128x128 256x256 scalable; do
  ls "$work/root/usr/share/icons/hicolor/$size/apps/$app_id".* >/dev/null 2>&1 || fail "icon $size"
done

# Lintian at its default level: no error, no warning. Root is what CI runs as; lintian only
# warns about it.
lintian_out=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -z "$lintian_out" ] || fail "lintian:"$'\n'"$lintian_out"

# Stripped, hardened programs; the debug information is in the -dbgsym package.
for program in kelvo kelvo-cli; do
  binary=$work/root/usr/bin/$program
  [[ $(file -b "$binary") != *"not stripped"* ]] || fail "$program is not stripped"
  hardening=$(hardening-check --nocfprotection "$binary" 2>&1) ||
    fail "$program hardening:"$'\n'"$hardening"
done
ls "$work"/out/kelvo-dbgsym_*.ddeb >/dev/null 2>&1 || fail "no -dbgsym package"

# The manual pages render, and name every command and option the programs know.
for page in kelvo kelvo-cli; do
  rendered=$(MANWIDTH=80 man -l "$work/root/usr/share/man/man1/$page.1.gz" 2>&1) || fail "man $page"
  expect "man $page" 'EXIT STATUS' "$rendered"
  declare "man_${page//-/_}=$rendered"
done
cli=$work/root/usr/bin/kelvo-cli
for command in $("$cli" --help | awk '/^commands:/ { on = 1; next } on && !NF { exit } on { print $1 }'); do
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
XDG_CONFIG_HOME=$work/config timeout 60 "$cli" report "$work/run.CRec" -o "$work/run.pdf" >/dev/null ||
  fail "report from the unpacked program"
test -s "$work/run.pdf" || fail "no report written"
# The shipped profiles are found from the unpacked program too.
profiles=$(XDG_CONFIG_HOME=$work/config "$cli" profiles) || fail "profiles from the unpacked program"
expect "shipped profiles" 'cold-chain +shipped' "$profiles"
XDG_CONFIG_HOME=$work/config "$cli" assess "$work/run.CRec" --profile office --format json >/dev/null ||
  fail "assess from the unpacked program"
echo "package: $(basename "$deb") unpacks and runs; lintian, metainfo, hardening and manual pages pass"
