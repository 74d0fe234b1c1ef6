#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion as a user meets it: commands, each command's options, and the ports
# (devices and COM numbers) after --port.
set -uo pipefail
source_dir=$1 cli_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config PATH="$cli_dir:$PATH"

source /usr/share/bash-completion/bash_completion
source "$source_dir/res/completion/kelvo-cli.bash"

failed=0
# complete WORDS... : the candidates for the last word.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _kelvo_cli kelvo-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}"
}
expect() {
  local what=$1 wanted=$2 got=$3
  if ! grep -qxF -- "$wanted" <<<"$got"; then
    echo "completion of $what: '$wanted' missing from:" >&2
    echo "$got" >&2
    failed=1
  fi
}

for command in ports info set-time download show export stats report assess profiles archive simulate udev-rule --version; do
  expect "the command" "$command" "$(complete_words kelvo-cli '')"
done
expect "download options" "--output" "$(complete_words kelvo-cli download --)"
expect "download options" "--yes" "$(complete_words kelvo-cli download --)"
expect "udev-rule options" "--install" "$(complete_words kelvo-cli udev-rule --)"
expect "export options" "--fahrenheit" "$(complete_words kelvo-cli export --)"
expect "fault names" "hangup-info" "$(complete_words kelvo-cli simulate --fault '')"
expect "stats formats" "json" "$(complete_words kelvo-cli stats --format '')"
expect "show formats" "influx" "$(complete_words kelvo-cli show --format '')"
expect "export formats" "txt" "$(complete_words kelvo-cli export --format '')"
expect "zones" "Europe/Berlin" "$(complete_words kelvo-cli show --tz Europe/Ber)"
expect "report options" "--with-records" "$(complete_words kelvo-cli report --)"
expect "archive actions" "export" "$(complete_words kelvo-cli archive '')"
expect "page sizes" "letter" "$(complete_words kelvo-cli report --page '')"
expect "CSV styles" "rfc4180" "$(complete_words kelvo-cli export --csv '')"
expect "profiles" "cold-chain" "$(complete_words kelvo-cli assess --profile co)"
expect "assessment rows" "excursions" "$(complete_words kelvo-cli assess --rows '')"
expect "archive assess" "assess" "$(complete_words kelvo-cli archive a)"

# A serial device named in KELVO_PORTS gets a COM number, which --port offers.
export KELVO_PORTS=/dev/tty
expect "the ports" "COM1" "$(complete_words kelvo-cli info --port '')"
expect "a COM prefix" "COM1" "$(complete_words kelvo-cli info --port CO)"

[ $failed -eq 0 ] && echo "completion: commands, options and ports complete"
exit $failed
