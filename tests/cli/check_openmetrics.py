#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""archive export --format openmetrics read by Prometheus' own promtool: the history turned into
TSDB blocks and dumped, every reading of every logger and channel at its instant; and
--since-last, which writes only what the previous export to the file did not hold."""
import os
import subprocess
import sys
import tempfile

from record_files import f32, write_file

CLI, PROMTOOL = sys.argv[1], sys.argv[2]
START = 1772352000  # 2026-03-01 08:00:00 on the loggers' clocks (UTC+01:00: 07:00 UTC)


def run(*args, env):
    done = subprocess.run(list(args), capture_output=True, text=True, env=env, check=False)
    if done.returncode != 0:
        sys.exit("%s failed: %s%s" % (" ".join(args), done.stdout, done.stderr))
    return done


def dump(folder, om, env):
    """Every sample promtool builds from the file: {(name, logger): [(value, ms)]}."""
    blocks = os.path.join(folder, "blocks")
    subprocess.run(["rm", "-rf", blocks], check=True)
    run(PROMTOOL, "tsdb", "create-blocks-from", "openmetrics", om, blocks, env=env)
    os.makedirs(os.path.join(blocks, "wal"), exist_ok=True)
    samples = {}
    for line in run(PROMTOOL, "tsdb", "dump", blocks, env=env).stdout.splitlines():
        labels, value, stamp = line.rsplit(" ", 2)
        pairs = dict(p.split("=", 1) for p in labels.strip("{}").split(", "))
        key = (pairs["__name__"][1:-1], pairs["logger"][1:-1])
        samples.setdefault(key, []).append((float(value), int(stamp)))
    return samples


def main():
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, KELVO_ARCHIVE=os.path.join(folder, "a.sqlite"),
                   XDG_DATA_HOME=os.path.join(folder, "data"),
                   XDG_CONFIG_HOME=os.path.join(folder, "config"))
        expected = {}
        for logger, count, co2 in (("fridge", 300, 600), ('hall "B"', 120, 900)):
            readings = [(START + 60 * i, co2 + i % 50, 2000 + i % 7, 4500) for i in range(count)]
            path = os.path.join(folder, "%s.CRec" % len(expected))
            write_file(path, readings, 60)
            run(CLI, "archive", "add", path, "--logger", logger, "-q", env=env)
            run(CLI, "archive", "zone", "--logger", logger, "--tz", "+01:00", "--reason", "test",
                env=env)
            for name, index, scale in (("kelvo_co2_ppm", 1, 1), ("kelvo_temperature_celsius", 2,
                                                                  100)):
                expected[(name, logger)] = [
                    (f32(r[index] / scale) if scale != 1 else float(r[index]),
                     (r[0] - 3600) * 1000) for r in readings]
        om = os.path.join(folder, "fridge.om")
        run(CLI, "archive", "export", "--logger", "fridge", "-o", om, "--since-last", env=env)
        with open(om, encoding="utf-8") as text:
            lines = text.read().splitlines()
        if lines[-1] != "# EOF":
            sys.exit("the OpenMetrics file does not end in # EOF")
        got = dump(folder, om, env)
        want = expected[("kelvo_co2_ppm", "fridge")]
        if got.get(("kelvo_co2_ppm", "fridge")) != want:
            sys.exit("promtool read other CO2 samples than the archive holds")
        temps = got.get(("kelvo_temperature_celsius", "fridge"), [])
        if len(temps) != 300 or any(abs(a[0] - round(b[0], 2)) > 1e-9 or a[1] != b[1]
                                    for a, b in zip(temps, expected[
                                        ("kelvo_temperature_celsius", "fridge")])):
            sys.exit("promtool read other temperatures than the archive holds")
        # A label with a quote in it survives.
        hall = os.path.join(folder, "hall.om")
        run(CLI, "archive", "export", "--logger", 'hall "B"', "-o", hall, env=env)
        if len(dump(folder, hall, env).get(("kelvo_co2_ppm", 'hall \\"B\\"'), [])) != 120:
            sys.exit("the logger whose name has quotes lost its series")
        # Nothing new: the second file holds no reading.
        said = run(CLI, "archive", "export", "--logger", "fridge", "-o", om, "--since-last",
                   env=env).stderr
        with open(om, encoding="utf-8") as text:
            samples = [l for l in text.read().splitlines() if not l.startswith("#")]
        if samples or "nothing new" not in said:
            sys.exit("--since-last with nothing new wrote %d samples: %s" % (len(samples), said))
        # A new download: only its readings.
        later = [(START + 300 * 60 + 60 * i, 777, 2100, 4500) for i in range(40)]
        path = os.path.join(folder, "later.CRec")
        write_file(path, later, 60)
        run(CLI, "archive", "add", path, "--logger", "fridge", "-q", env=env)
        run(CLI, "archive", "export", "--logger", "fridge", "-o", om, "--since-last", env=env)
        got = dump(folder, om, env).get(("kelvo_co2_ppm", "fridge"), [])
        if [v for v, _ in got] != [777.0] * 40:
            sys.exit("--since-last after a new download wrote %d samples, not its 40" % len(got))
    print("promtool read every reading; --since-last wrote only what was new")


main()
