#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash and fish completions as a user meets them: commands, each command's options, the
# ports (devices and COM numbers) after --port, the file endings each command writes after -o,
# and the archive's loggers after --logger; and every option each command's --help lists, in bash,
# fish and zsh. The zsh completion is checked for its syntax too.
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
expect "report's profiles" "office" "$(complete_words kelvo-cli report --profile '')"
expect "report options" "--profile" "$(complete_words kelvo-cli report --)"
# Only profiles' names: never a word of the listing's other lines ("Your own profiles: ...").
if complete_words kelvo-cli assess --profile '' | grep -qxF Your; then
  echo "completion of profiles offers 'Your'" >&2
  failed=1
fi
expect "assessment rows" "excursions" "$(complete_words kelvo-cli assess --rows '')"
expect "archive assess" "assess" "$(complete_words kelvo-cli archive a)"

# A serial device named in KELVO_PORTS gets a COM number, which --port offers.
export KELVO_PORTS=/dev/tty
expect "the ports" "COM1" "$(complete_words kelvo-cli info --port '')"
expect "a COM prefix" "COM1" "$(complete_words kelvo-cli info --port CO)"

# Each command's -o offers the endings it writes; --logger the archive's loggers.
export XDG_DATA_HOME=$work/data
kelvo-cli archive add "$source_dir/fuzz/corpus/record_file/five.CRec" --logger "Room 12" >/dev/null ||
  { echo "cannot make an archive" >&2; failed=1; }
mkdir -p "$work/files" && cd "$work/files" && touch a.pdf b.txt c.csv d.CRec e.json f.xlsx
endings() { complete_words kelvo-cli "$@" | sort | tr '\n' ' '; }
expect "report -o" "a.pdf c.csv e.json " "$(endings report -o '')"
expect "export -o" "b.txt c.csv e.json f.xlsx " "$(endings export -o '')"
expect "download -o" "d.CRec " "$(endings download -o '')"
expect "archive loggers" 'Room\ 12' "$(complete_words kelvo-cli archive export --logger '')"

# fish: the same questions through its own completion.
fish_complete() {
  fish -c "source '$source_dir/res/completion/kelvo-cli.fish'; complete -C '$1'" | cut -f1 | sort | tr '\n' ' '
}
expect "fish commands" "$(printf '%s' ports)" "$(fish -c "source '$source_dir/res/completion/kelvo-cli.fish'; complete -C 'kelvo-cli '" | cut -f1)"
expect "fish report -o" "a.pdf c.csv e.json " "$(fish_complete 'kelvo-cli report -o ')"
expect "fish export -o" "b.txt c.csv e.json f.xlsx " "$(fish_complete 'kelvo-cli export -o ')"
expect "fish loggers" "Room 12 " "$(fish_complete 'kelvo-cli archive stats --logger ')"
expect "fish profiles" "classroom " "$(fish_complete 'kelvo-cli assess --profile cl' | tr ' ' '\n' | grep -x classroom | tr '\n' ' ')"
if fish_complete 'kelvo-cli assess --profile ' | tr ' ' '\n' | grep -qxF Your; then
  echo "fish completion of profiles offers 'Your'" >&2
  failed=1
fi
expect "fish udev-rule options" "--list" "$(fish -c "source '$source_dir/res/completion/kelvo-cli.fish'; complete -C 'kelvo-cli udev-rule --'" | cut -f1)"
zsh -n "$source_dir/res/completion/_kelvo-cli" || { echo "zsh completion: syntax error" >&2; failed=1; }

# Against the CLI's own tables: every option a command's --help lists completes for that command
# in bash and fish, and stands in its zsh line.
for command in ports info set-time download show export stats report assess profiles simulate udev-rule watch; do
  options=$(kelvo-cli "$command" --help | sed -n 's/^  \(-[a-zA-Z], \)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p' | grep -vx -- --help)
  bash_options=$(complete_words kelvo-cli "$command" --)
  fish_options=$(fish -c "source '$source_dir/res/completion/kelvo-cli.fish'; complete -C 'kelvo-cli $command --'" | cut -f1)
  # The zsh lines name --port through the shared $port spec.
  zsh_line=$(grep -E "^    $command\)" "$source_dir/res/completion/_kelvo-cli" | sed 's/\$port/--port/')
  for option in $options; do
    expect "bash $command options (from --help)" "$option" "$bash_options"
    expect "fish $command options (from --help)" "$option" "$fish_options"
    if ! grep -qF -- "$option" <<<"$zsh_line"; then
      echo "zsh completion of $command: '$option' missing" >&2
      failed=1
    fi
  done
done

[ $failed -eq 0 ] && echo "completion: commands, options, ports, file endings and loggers complete in bash and fish"
exit $failed
