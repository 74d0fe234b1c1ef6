#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# Help.PDF is the same bytes from the same source, however the build runs: another folder, time
# zone, umask and clock, with the source's date given.
set -euo pipefail
source_dir=$1 docgen=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build() {  # FOLDER ZONE UMASK
  mkdir -p "$work/$1"
  cp -r "$source_dir/docs" "$work/$1/docs"
  (cd "$work/$1" && umask "$3" && TZ=$2 SOURCE_DATE_EPOCH=1767225600 "$docgen" pdf docs/help.md Help.PDF)
}
build one Europe/Berlin 022
sleep 1  # another second on the clock
build "an other/place" America/New_York 077
if ! cmp "$work/one/Help.PDF" "$work/an other/place/Help.PDF"; then
  echo "Help.PDF differs between two builds of the same source" >&2
  exit 1
fi
grep -aq '/CreationDate (D:20260101000000Z)' "$work/one/Help.PDF" || {
  echo "Help.PDF is not dated by SOURCE_DATE_EPOCH" >&2
  exit 1
}
if grep -a '/FontName' "$work/one/Help.PDF" | grep -v 'DejaVuSans'; then
  echo "Help.PDF names a font that is not a build dependency" >&2
  exit 1
fi
