# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for kelvo-cli

set -l commands ports info set-time download show export stats report assess health alarms publish notify profiles simulate udev-rule archive note calibration watch

function __kelvo_cli_ports
    for device in /dev/serial/by-id/* /dev/ttyUSB* /dev/ttyACM* /dev/ttyS* /dev/kelvo-logger*
        test -c $device; and echo $device
    end
    kelvo-cli ports 2>/dev/null | string match -r '^COM[0-9]+'
end

function __kelvo_cli_loggers
    kelvo-cli archive list --format csv 2>/dev/null | tail -n +2 | string replace -r ',.*' ''
end

function __kelvo_cli_profiles
    kelvo-cli profiles --names 2>/dev/null
end

# Files with one of the endings given, and folders to go through.
function __kelvo_cli_files
    set -l token (commandline -ct)
    for entry in $token*
        if test -d $entry
            echo $entry/
        else
            for ending in $argv
                string match -q -- "*.$ending" $entry; and echo $entry
            end
        end
    end
end

function __kelvo_cli_output_files
    set -l words (commandline -opc)
    switch $words[2]
        case download
            __kelvo_cli_files CRec crec
        case report
            __kelvo_cli_files pdf csv json
        case export
            __kelvo_cli_files xls xlsx txt csv json
        case archive
            __kelvo_cli_files csv json ndjson CRec xls xlsx txt
        case '*'
            __fish_complete_path (commandline -ct)
    end
end

complete -c kelvo-cli -f
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -l help -d 'Show the help'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -s V -l version -d 'Show the version'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a ports -d 'List the serial ports'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a info -d 'Read the logger settings'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a set-time -d 'Set the logger clock'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a download -d 'Download every record'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a show -d 'Print a record file'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a export -d 'Export a record file'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a stats -d 'Statistics of a record file'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a report -d 'PDF report of a record file'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a assess -d 'Judge a record file by a profile'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a health -d 'Check whether the sensor can be trusted'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a note -d 'Notes on a logger\'s timeline'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a alarms -d 'When a channel was beyond a threshold too long'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a notify -d 'Tell the alarms by webhook and e-mail'
complete -c kelvo-cli -n "__fish_seen_subcommand_from notify" -l test -d 'Send a test notification'
complete -c kelvo-cli -n "__fish_seen_subcommand_from notify" -l as -x -d 'The logger of the file'
complete -c kelvo-cli -n "__fish_seen_subcommand_from notify" -l webhook -x -d 'Address to POST to'
complete -c kelvo-cli -n "__fish_seen_subcommand_from notify" -l smtp -x -d 'Mail server'
complete -c kelvo-cli -n "__fish_seen_subcommand_from notify" -l from -x -d 'Sender'
complete -c kelvo-cli -n "__fish_seen_subcommand_from notify" -l to -x -d 'Recipient'
complete -c kelvo-cli -n "__fish_seen_subcommand_from notify" -l smtp-user -x -d 'Mail server user'
complete -c kelvo-cli -n "__fish_seen_subcommand_from notify" -l password-file -r -d 'File with the password'
complete -c kelvo-cli -n "__fish_seen_subcommand_from notify" -l starttls -d 'No mail without STARTTLS'
complete -c kelvo-cli -n "__fish_seen_subcommand_from notify" -l timeout -x -d 'Seconds to wait'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a publish -d 'The newest readings to an MQTT broker'
complete -c kelvo-cli -n "__fish_seen_subcommand_from publish" -l broker -x -d 'mqtt://HOST:PORT'
complete -c kelvo-cli -n "__fish_seen_subcommand_from publish" -l username -x -d 'Broker user'
complete -c kelvo-cli -n "__fish_seen_subcommand_from publish" -l password-file -r -d 'File with the password'
complete -c kelvo-cli -n "__fish_seen_subcommand_from publish" -l ca-file -r -d 'Authorities to trust'
complete -c kelvo-cli -n "__fish_seen_subcommand_from publish" -l prefix -x -d 'Discovery prefix'
complete -c kelvo-cli -n "__fish_seen_subcommand_from publish" -l listen -x -d 'Seconds to stay'
complete -c kelvo-cli -n "__fish_seen_subcommand_from publish" -l timeout -x -d 'Seconds to wait'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a calibration -d 'Calibrations of a logger\'s sensors'
complete -c kelvo-cli -n "__fish_seen_subcommand_from calibration; and not __fish_seen_subcommand_from add list remove" -a 'add list remove'
complete -c kelvo-cli -n "__fish_seen_subcommand_from calibration" -l channel -x -a 'temperature humidity co2' -d 'The sensor (add)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from calibration" -l offset -x -d 'Added to the reading (add)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from calibration" -l gain -x -d 'The reading multiplied by (add)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from calibration" -l point -x -d 'REF:READING compared (add)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from calibration" -l date -x -d 'Day of the calibration (add)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from calibration" -l valid-from -x -d 'Applies from (add)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from calibration" -l due -x -d 'Next one due (add)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from calibration" -l reference -x -d 'Reference instrument (add)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from calibration" -l certificate -x -d 'Its certificate (add)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from calibration" -l settings -d 'In the settings, for record files'
complete -c kelvo-cli -n "__fish_seen_subcommand_from show export stats assess report alarms" -l calibration -x -d 'Correct by the calibrations kept for a logger'
complete -c kelvo-cli -n "__fish_seen_subcommand_from archive" -l since-last -d 'Only what the last export to the file did not hold'
complete -c kelvo-cli -n "__fish_seen_subcommand_from archive alarms" -l calibrated -d 'Correct by the logger\'s calibrations'
complete -c kelvo-cli -n "__fish_seen_subcommand_from note; and not __fish_seen_subcommand_from add list" -a 'add list'
complete -c kelvo-cli -n "__fish_seen_subcommand_from note" -l at -x -d 'When (add)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from note" -l until -x -d 'End of a span (add)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from note" -l text -x -d 'What happened (add)'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a profiles -d 'List or copy assessment profiles'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a simulate -d 'Serve a simulated logger'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a udev-rule -d 'Device rules for the adapters'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a archive -d 'The record archive'
complete -c kelvo-cli -n "not __fish_seen_subcommand_from $commands" -a watch -d 'Download each logger plugged in'

# Record files as arguments.
complete -c kelvo-cli -n "__fish_seen_subcommand_from show export stats report assess health archive" -a '(__kelvo_cli_files CRec crec)'

# Options, by the commands that take them.
complete -c kelvo-cli -n "__fish_seen_subcommand_from $commands" -l help -d 'Show the help'
complete -c kelvo-cli -n "__fish_seen_subcommand_from ports info set-time download udev-rule watch" -l port -x -a '(__kelvo_cli_ports)' -d 'The logger port'
complete -c kelvo-cli -n "__fish_seen_subcommand_from download export report archive" -s o -l output -x -a '(__kelvo_cli_output_files)' -d 'The file written'
complete -c kelvo-cli -n "__fish_seen_subcommand_from set-time download archive watch report health alarms publish notify note calibration" -l logger -x -a '(__kelvo_cli_loggers)' -d 'Logger name in the archive'
complete -c kelvo-cli -n "__fish_seen_subcommand_from ports assess health alarms archive calibration" -l format -x -a 'table csv json ndjson' -d 'Output form'
complete -c kelvo-cli -n "__fish_seen_subcommand_from info show stats" -l format -x -a 'table csv json ndjson influx' -d 'Output form'
complete -c kelvo-cli -n "__fish_seen_subcommand_from export" -l format -x -a 'csv txt json' -d 'Form for -o -'
complete -c kelvo-cli -n "__fish_seen_subcommand_from export report" -s v -l verbose -d 'Name the file written'
complete -c kelvo-cli -n "__fish_seen_subcommand_from info show stats archive" -l tz -x -a '(string replace /usr/share/zoneinfo/posix/ "" /usr/share/zoneinfo/posix/(commandline -ct)*)' -d 'Zone of the logger clock'
complete -c kelvo-cli -n "__fish_seen_subcommand_from show export stats report assess health alarms archive" -l from -x -d 'First time'
complete -c kelvo-cli -n "__fish_seen_subcommand_from show export stats report assess health alarms archive" -l to -x -d 'Last time'
complete -c kelvo-cli -n "__fish_seen_subcommand_from show export archive stats report" -l fahrenheit -d 'Degrees Fahrenheit'
complete -c kelvo-cli -n "__fish_seen_subcommand_from show export" -l alarms -d 'Alarm records only'
complete -c kelvo-cli -n "__fish_seen_subcommand_from stats report" -l threshold -x -d 'A CO2 level (ppm)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from export" -l csv -x -a 'locale rfc4180' -d 'CSV separator and decimal mark'
complete -c kelvo-cli -n "__fish_seen_subcommand_from download export archive calibration publish notify" -s q -l quiet -d 'No progress or message'
complete -c kelvo-cli -n "__fish_seen_subcommand_from download" -l yes -d 'Do not ask'
complete -c kelvo-cli -n "__fish_seen_subcommand_from download" -l force -d 'Replace an existing file'
complete -c kelvo-cli -n "__fish_seen_subcommand_from download" -l no-archive -d 'Do not archive'
complete -c kelvo-cli -n "__fish_seen_subcommand_from report" -l with-records -d 'The record table as well'
complete -c kelvo-cli -n "__fish_seen_subcommand_from report" -l page -x -a 'a4 letter' -d 'Page size'
complete -c kelvo-cli -n "__fish_seen_subcommand_from report watch" -l lang -x -a 'en de' -d 'Language'
complete -c kelvo-cli -n "__fish_seen_subcommand_from report assess health alarms publish notify archive" -l profile -x -a '(__kelvo_cli_profiles)' -d 'Assessment profile'
complete -c kelvo-cli -n "__fish_seen_subcommand_from assess archive" -l skip-flagged -d 'Leave out the records the sensor health flags'
complete -c kelvo-cli -n "__fish_seen_subcommand_from assess archive" -l rows -x -a 'figures days excursions decays heatmap' -d 'Rows of csv and ndjson'
complete -c kelvo-cli -n "__fish_seen_subcommand_from profiles" -l names -d 'Only the names, one a line'
complete -c kelvo-cli -n "__fish_seen_subcommand_from profiles" -l copy -x -a '(__kelvo_cli_profiles)' -d 'Profile to copy'
complete -c kelvo-cli -n "__fish_seen_subcommand_from profiles" -l as -x -d 'Name of the copy'
complete -c kelvo-cli -n "__fish_seen_subcommand_from archive" -l import -x -d 'Download number'
complete -c kelvo-cli -n "__fish_seen_subcommand_from archive; and not __fish_seen_subcommand_from add list imports conflicts export stats assess push rename move zone describe verify audit" -a 'add list imports conflicts export stats assess push rename move zone describe verify audit'
complete -c kelvo-cli -n "__fish_seen_subcommand_from simulate" -l records -x -d 'Record count'
complete -c kelvo-cli -n "__fish_seen_subcommand_from simulate" -l alarm -x -d 'CO2 alarm value'
complete -c kelvo-cli -n "__fish_seen_subcommand_from simulate" -l interval -x -d 'Record interval (s)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from simulate" -l start -x -d 'First record time'
complete -c kelvo-cli -n "__fish_seen_subcommand_from simulate" -l seed -x -d 'Random seed'
complete -c kelvo-cli -n "__fish_seen_subcommand_from simulate" -l baud -x -d 'Line speed'
complete -c kelvo-cli -n "__fish_seen_subcommand_from simulate" -l link -r -d 'Link to the device'
complete -c kelvo-cli -n "__fish_seen_subcommand_from simulate" -l fault -x -a 'crc-once@ crc-always@ silent@ short@ garbage hangup@ silent-info hangup-info' -d 'A fault to serve'
complete -c kelvo-cli -n "__fish_seen_subcommand_from simulate" -l verbose -d 'Tell each request'
complete -c kelvo-cli -n "__fish_seen_subcommand_from udev-rule" -l install -d 'Install the rule (root)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from udev-rule" -l remove -d 'Remove the rule (root)'
complete -c kelvo-cli -n "__fish_seen_subcommand_from udev-rule" -l list -d 'List the rules installed'
complete -c kelvo-cli -n "__fish_seen_subcommand_from watch" -s d -l folder -x -a '(__fish_complete_directories)' -d 'Record folder'
complete -c kelvo-cli -n "__fish_seen_subcommand_from watch" -l report -d 'Write the PDF report'
complete -c kelvo-cli -n "__fish_seen_subcommand_from watch" -l mkdir -d 'Make the folder'
complete -c kelvo-cli -n "__fish_seen_subcommand_from report" -l archive -d 'Building report from the archive'
complete -c kelvo-cli -n "__fish_seen_subcommand_from report archive" -l building -x -d 'Building'
complete -c kelvo-cli -n "__fish_seen_subcommand_from report" -l all -d 'Every logger of the archive'
complete -c kelvo-cli -n "__fish_seen_subcommand_from report" -l format -x -a 'pdf csv json' -d 'Report or ranking'
complete -c kelvo-cli -n "__fish_seen_subcommand_from archive" -l room -x -d 'Room of the logger'
complete -c kelvo-cli -n "__fish_seen_subcommand_from archive calibration" -l reason -x -d 'Why, kept in the audit trail'
