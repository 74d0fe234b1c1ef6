# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for kelvo-cli

_kelvo_cli_ports()
{
    local devices=() device
    for device in /dev/serial/by-id/* /dev/ttyUSB* /dev/ttyACM* /dev/ttyS* /dev/kelvo-logger*; do
        [[ -c $device ]] && devices+=("$device")
    done
    # COM numbers as the program hands them out: the ports it lists.
    devices+=($(kelvo-cli ports 2>/dev/null | awk '/^COM[0-9]+/ { print $1 }'))
    COMPREPLY=($(compgen -W "${devices[*]}" -- "$cur"))
}

_kelvo_cli()
{
    local cur prev words cword
    _init_completion || return

    local commands="ports info set-time download show export stats report assess health alarms publish notify profiles archive note calibration simulate udev-rule watch"
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local command=${words[1]} options
    case $command in
        ports) options="--port --format" ;;
        info) options="--port --format --tz" ;;
        set-time) options="--port --logger" ;;
        download) options="--port -o --output --yes --force -q --quiet --no-archive --logger" ;;
        archive) options="--logger --from --to --import -o --output --format --tz --fahrenheit --profile --rows --skip-flagged -q --quiet --merge --room --building --reason --calibrated --since-last" ;;
        show) options="--alarms --fahrenheit --format --tz --from --to --calibration" ;;
        export) options="-o --output --alarms --fahrenheit --csv --format -q --quiet -v --verbose --from --to --calibration" ;;
        stats) options="--fahrenheit --threshold --format --tz --from --to --calibration" ;;
        report) options="-o --output --fahrenheit --threshold --with-records --page --lang --profile -v --verbose --from --to --archive --logger --building --all --format --calibration" ;;
        assess) options="--profile --format --rows --skip-flagged --from --to --calibration" ;;
        health) options="--logger --profile --format --from --to" ;;
        alarms) options="--logger --profile --format --from --to --calibration --calibrated" ;;
        notify) options="--test --logger --as --profile --webhook --smtp --from --to --smtp-user --password-file --starttls --timeout -q --quiet" ;;
        publish) options="--logger --broker --username --password-file --ca-file --profile --prefix --listen --timeout -q --quiet" ;;
        note) options="--logger --at --until --text --from --to --format -q --quiet" ;;
        calibration) options="--logger --channel --offset --gain --point --date --valid-from --due --reference --certificate --settings --format --reason -q --quiet" ;;
        profiles) options="--names --copy --as" ;;
        simulate) options="--records --alarm --interval --start --seed --baud --link --fault --verbose" ;;
        udev-rule) options="--port --install --remove --list" ;;
        watch) options="-d --folder --mkdir --port --report --lang --logger" ;;
        *) return ;;
    esac

    case $prev in
        --port)
            _kelvo_cli_ports
            return
            ;;
        -o | --output)
            case $command in
                download) _filedir CRec ;;
                report) _filedir '@(pdf|csv|json)' ;;
                export) _filedir '@(xls|xlsx|txt|csv|json)' ;;
                archive) _filedir '@(csv|json|ndjson|om|lp|CRec|xls|xlsx|txt)' ;;
                *) _filedir ;;
            esac
            return
            ;;
        --logger)
            # The archive's loggers; names may hold spaces, so each is quoted for the line.
            local IFS=$'\n' name
            COMPREPLY=()
            for name in $(compgen -W "$(kelvo-cli archive list --format csv 2>/dev/null | awk -F, 'NR > 1 { print $1 }')" -- "$cur"); do
                COMPREPLY+=("$(printf '%q' "$name")")
            done
            return
            ;;
        --link)
            _filedir
            return
            ;;
        -d | --folder)
            _filedir -d
            return
            ;;
        --profile | --copy)
            COMPREPLY=($(compgen -W "$(kelvo-cli profiles --names 2>/dev/null)" -- "$cur"))
            return
            ;;
        --rows)
            COMPREPLY=($(compgen -W "figures days excursions decays heatmap" -- "$cur"))
            return
            ;;
        --fault)
            COMPREPLY=($(compgen -W "crc-once@ crc-always@ silent@ short@ garbage hangup@ silent-info hangup-info" -- "$cur"))
            compopt -o nospace 2>/dev/null
            return
            ;;
        --format)
            local forms="table csv json ndjson influx"
            [[ $command == ports || $command == assess || $command == health ]] && forms="table csv json ndjson"
            [[ $command == export ]] && forms="csv txt json"
            COMPREPLY=($(compgen -W "$forms" -- "$cur"))
            return
            ;;
        --tz)
            local zones=(/usr/share/zoneinfo/posix/"$cur"*)
            COMPREPLY=($(compgen -W "UTC ${zones[*]#/usr/share/zoneinfo/posix/}" -- "$cur"))
            return
            ;;
        --csv)
            COMPREPLY=($(compgen -W "locale rfc4180" -- "$cur"))
            return
            ;;
        --page)
            COMPREPLY=($(compgen -W "a4 letter" -- "$cur"))
            return
            ;;
        --lang)
            COMPREPLY=($(compgen -W "en de" -- "$cur"))
            return
            ;;
        --records | --alarm | --interval | --start | --seed | --baud | --threshold | --from | --to | --import | --tz)
            return
            ;;
    esac

    if [[ $command == calibration && $cword == 2 ]]; then
        COMPREPLY=($(compgen -W "add list remove" -- "$cur"))
        return
    fi
    if [[ $prev == --channel ]]; then
        COMPREPLY=($(compgen -W "temperature humidity co2" -- "$cur"))
        return
    fi
    if [[ $command == note && $cword == 2 ]]; then
        COMPREPLY=($(compgen -W "add list" -- "$cur"))
        return
    fi
    if [[ $command == archive && $cword == 2 ]]; then
        COMPREPLY=($(compgen -W "add list imports conflicts export stats assess push rename move zone describe verify audit" -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
    elif [[ $command == show || $command == export || $command == stats || $command == report || $command == assess || $command == health || $command == alarms || $command == publish || $command == notify || $command == archive ]]; then
        _filedir CRec
    fi
} &&
    complete -F _kelvo_cli kelvo-cli
