#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelvo-cli publish against a real broker (Debian's mosquitto, started here on loopback): Home
Assistant's discovery and the state read back with mosquitto_sub and checked against the
documented schema, retained; sent again when Home Assistant says it is online; and a broker that
is away, then back: the outbox drained, every topic once, the password never said."""
import json
import os
import socket
import subprocess
import sys
import tempfile
import time

from record_files import write_file

CLI = sys.argv[1]
START = 1772352000

SENSOR_KEYS = {"name", "device_class", "state_class", "unit_of_measurement", "unique_id",
               "object_id", "state_topic", "value_template", "expire_after", "device"}
CLASSES = {"temperature": ("temperature", "°C"), "humidity": ("humidity", "%"),
           "dew_point": ("temperature", "°C"), "co2": ("carbon_dioxide", "ppm")}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def broker(folder, port):
    conf = os.path.join(folder, "mosquitto.conf")
    with open(conf, "w", encoding="utf-8") as out:
        out.write("listener %d 127.0.0.1\nallow_anonymous true\npersistence false\n" % port)
    process = subprocess.Popen(["mosquitto", "-c", conf], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return process
        except OSError:
            time.sleep(0.05)
    sys.exit("mosquitto did not start")


def subscribe(port, seconds, retained=True):
    """Every message on the topics for `seconds`: (retain flag, topic, payload)."""
    args = ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(port), "-t", "homeassistant/#", "-t",
            "kelvo/#", "-F", "%r\t%t\t%p", "-W", str(seconds)]
    if not retained:
        args.append("-R")
    return subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)


def messages(sub):
    out, _ = sub.communicate()
    return [tuple(line.split("\t", 2)) for line in out.splitlines() if line]


def publish(env, path, port, *more):
    return subprocess.run([CLI, "publish", path, "--broker", "mqtt://127.0.0.1:%d" % port,
                           "--profile", "cold-chain", "--timeout", "2", *more],
                          capture_output=True, text=True, env=env, check=False)


def fridge(folder, name, temps):
    path = os.path.join(folder, name + ".CRec")
    write_file(path, [(START + 60 * i, 600, t, 4500) for i, t in enumerate(temps)], 60)
    return path


def main():
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "data"),
                   XDG_CONFIG_HOME=os.path.join(folder, "config"))
        port = free_port()
        mosquitto = broker(folder, port)
        try:
            path = fridge(folder, "fridge", [500] * 30 + [950] * 40)
            done = publish(env, path, port)
            if done.returncode != 0:
                sys.exit("publish failed: " + done.stderr)
            got = messages(subscribe(port, 2))
            by_topic = {t: (r, json.loads(p) if p.startswith("{") else p) for r, t, p in got}
            for obj, (cls, unit) in CLASSES.items():
                retain, config = by_topic["homeassistant/sensor/fridge/%s/config" % obj]
                if retain != "1" or set(config) != SENSOR_KEYS:
                    sys.exit("the %s configuration is not retained or not the schema: %s" %
                             (obj, config))
                if (config["device_class"], config["unit_of_measurement"]) != (cls, unit) or \
                        config["state_class"] != "measurement" or \
                        config["state_topic"] != "kelvo/fridge/state" or \
                        config["device"]["identifiers"] != ["kelvo_fridge"]:
                    sys.exit("the %s configuration says the wrong things: %s" % (obj, config))
            retain, alarm = by_topic["homeassistant/binary_sensor/fridge/alarm_warm/config"]
            if alarm["device_class"] != "problem" or alarm["state_topic"] != "kelvo/fridge/alarms":
                sys.exit("the alarm's binary sensor is not configured: %s" % alarm)
            state = by_topic["kelvo/fridge/state"][1]
            if state["temperature"] != 9.5 or state["co2"] != 600 or \
                    state["time"] != "2026-03-01T09:09:00":
                sys.exit("the state is not the newest reading: %s" % state)
            if by_topic["kelvo/fridge/alarms"][1] != {"warm": "ON", "cold": "OFF"}:
                sys.exit("the warm alarm is not on: %s" % by_topic["kelvo/fridge/alarms"][1])

            # Home Assistant starts again: told again.
            live = subscribe(port, 4, retained=False)
            time.sleep(0.3)
            staying = subprocess.Popen([CLI, "publish", path, "--broker",
                                        "mqtt://127.0.0.1:%d" % port, "--profile", "cold-chain",
                                        "--listen", "3"], stdout=subprocess.PIPE, text=True,
                                       env=env)
            time.sleep(1)
            subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(port), "-t",
                            "homeassistant/status", "-m", "online"], check=True)
            staying.wait(timeout=20)
            heard = messages(live)
            co2 = [m for m in heard if m[1] == "homeassistant/sensor/fridge/co2/config"]
            if len(co2) != 2:
                sys.exit("the discovery was sent %d time(s), not once and again on 'online'" %
                         len(co2))
        finally:
            mosquitto.terminate()
            mosquitto.wait()

        # The broker is away: kept; the password never said.
        secret = os.path.join(folder, "password")
        with open(secret, "w", encoding="utf-8") as out:
            out.write("s3cret-of-the-broker\n")
        warmer = fridge(folder, "fridge", [500] * 10 + [960] * 60)
        away = publish(env, warmer, port, "--username", "kelvo", "--password-file", secret)
        outbox = os.path.join(folder, "data", "kelvo", "outbox", "mqtt")
        if away.returncode != 1 or "wait in" not in away.stderr or len(os.listdir(outbox)) != 8:
            sys.exit("a broker away did not keep the messages: %s" % away.stderr)
        kept = "".join(open(os.path.join(outbox, f), encoding="utf-8").read()
                       for f in os.listdir(outbox))
        if "s3cret" in away.stdout + away.stderr + kept:
            sys.exit("the password was said or kept")
        # Back: what waited goes first, replaced where a newer state of its topic came.
        mosquitto = broker(folder, port)
        try:
            live = subscribe(port, 3, retained=False)
            time.sleep(0.3)
            coldest = fridge(folder, "fridge", [500] * 10 + [150] * 60)
            back = publish(env, coldest, port)
            if back.returncode != 0:
                sys.exit("publish after the broker came back failed: " + back.stderr)
            heard = messages(live)
            topics = [t for _, t, _ in heard]
            if len(topics) != len(set(topics)) or len(topics) != 8:
                sys.exit("after the outage %d messages arrived for %d topics" %
                         (len(topics), len(set(topics))))
            state = json.loads(dict((t, p) for _, t, p in heard)["kelvo/fridge/state"])
            if state["temperature"] != 1.5:
                sys.exit("the newest state is not the last download's: %s" % state)
            if os.listdir(outbox):
                sys.exit("the outbox was not drained")
            # watch as a service: publishes each download, and again when Home Assistant
            # says it is online.
            config = os.path.join(folder, "config", "Tarnwick")
            os.makedirs(config, exist_ok=True)
            with open(os.path.join(config, "Kelvo_ENU.ini"), "w", encoding="utf-8") as out:
                out.write("[KelvoTest%%20Communication%%20Tool]\nMQTT\\Broker=mqtt://127.0.0.1:%d\n"
                          "ASSESS\\Profile=cold-chain\n" % port)
            devices = os.path.join(folder, "dev")
            os.makedirs(devices)
            link = os.path.join(devices, "cellar")
            watch = subprocess.Popen([CLI, "watch", "-d", os.path.join(folder, "out"), "--mkdir",
                                      "--port", link], stdout=subprocess.PIPE, text=True, env=env)
            lines = []

            def wait_for(prefix):
                while True:
                    line = watch.stdout.readline()
                    if not line:
                        sys.exit("watch ended before '%s': %s" % (prefix, lines))
                    lines.append(line.strip())
                    if line.startswith(prefix):
                        return

            wait_for("watching for loggers")
            live = subscribe(port, 6, retained=False)
            time.sleep(0.3)
            logger = subprocess.Popen([CLI, "simulate", "--records", "30", "--link", link],
                                      stdout=subprocess.DEVNULL, env=env)
            wait_for("published cellar to")
            subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(port), "-t",
                            "homeassistant/status", "-m", "online"], check=True)
            wait_for("Home Assistant is online")
            logger.terminate()
            logger.wait()
            watch.terminate()
            watch.wait(timeout=30)
            cellar = [m for m in messages(live)
                      if m[1] == "homeassistant/sensor/cellar/co2/config"]
            if len(cellar) != 2:
                sys.exit("watch sent the discovery %d time(s), not after the download and on "
                         "'online': %s" % (len(cellar), lines))
            os.remove(os.path.join(config, "Kelvo_ENU.ini"))
        finally:
            mosquitto.terminate()
            mosquitto.wait()
        # Over TLS: the broker's certificate checked against the authorities given.
        if subprocess.run(["which", "openssl"], capture_output=True).returncode == 0:
            tls_port = free_port()
            certs = os.path.join(folder, "tls")
            os.makedirs(certs)

            def openssl(*args):
                subprocess.run(["openssl", *args], cwd=certs, check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

            openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
                    "ca.crt", "-days", "2", "-subj", "/CN=kelvo test authority")
            openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "broker.key", "-out",
                    "broker.csr", "-subj", "/CN=127.0.0.1")
            with open(os.path.join(certs, "ext"), "w", encoding="utf-8") as out:
                out.write("subjectAltName=IP:127.0.0.1\n")
            openssl("x509", "-req", "-in", "broker.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                    "-CAcreateserial", "-out", "broker.crt", "-days", "2", "-extfile", "ext")
            openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "other.key",
                    "-out", "other.crt", "-days", "2", "-subj", "/CN=someone else")
            os.chmod(os.path.join(certs, "broker.key"), 0o644)  # mosquitto reads it as its own user
            os.chmod(certs, 0o755)
            os.chmod(folder, 0o755)
            conf = os.path.join(certs, "mosquitto.conf")
            with open(conf, "w", encoding="utf-8") as out:
                out.write("listener %d 127.0.0.1\nallow_anonymous true\npersistence false\n"
                          "cafile %s/ca.crt\ncertfile %s/broker.crt\nkeyfile %s/broker.key\n"
                          % (tls_port, certs, certs, certs))
            tls = subprocess.Popen(["mosquitto", "-c", conf], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            try:
                time.sleep(0.5)
                tls_env = dict(env, XDG_DATA_HOME=os.path.join(folder, "tls-data"))
                trusted = subprocess.run(
                    [CLI, "publish", path, "--broker", "mqtts://127.0.0.1:%d" % tls_port,
                     "--ca-file", os.path.join(certs, "ca.crt"), "--timeout", "3"],
                    capture_output=True, text=True, env=tls_env, check=False)
                if trusted.returncode != 0:
                    sys.exit("publish over TLS failed: " + trusted.stderr)
                refused = subprocess.run(
                    [CLI, "publish", path, "--broker", "mqtts://127.0.0.1:%d" % tls_port,
                     "--ca-file", os.path.join(certs, "other.crt"), "--timeout", "2"],
                    capture_output=True, text=True, env=tls_env, check=False)
                if refused.returncode != 1 or "wait in" not in refused.stderr:
                    sys.exit("a broker whose certificate nobody vouches for was trusted")
            finally:
                tls.terminate()
                tls.wait()
    print("discovery, state and alarms read back; sent again on 'online'; an outage lost "
          "nothing and sent nothing twice")


main()
