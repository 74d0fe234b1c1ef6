#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelvo-cli notify against servers started here: an SMTP server (Debian's aiosmtpd) that wants a
login, and an HTTP receiver for the webhook. Each alarm told once raised and once cleared; told
again, nothing; a receiver that fails, then mends: the outbox drained, every notification
delivered exactly once; the password and the webhook's token in no message."""
import http.server
import json
import os
import socket
import subprocess
import sys
import tempfile
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

from record_files import write_file

CLI = sys.argv[1]
START = 1772352000
SECRET = "s3cret-of-the-mail"
TOKEN = "tok-7f3a91"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Receiver(http.server.BaseHTTPRequestHandler):
    bodies = []
    failing = False

    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        if Receiver.failing:
            self.send_response(500)
            self.end_headers()
            return
        Receiver.bodies.append((self.path, json.loads(body)))
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


class Mailbox:
    def __init__(self):
        self.mails = []

    async def handle_DATA(self, server, session, envelope):
        self.mails.append((session.authenticated, envelope.mail_from, envelope.rcpt_tos,
                           envelope.content.decode("utf-8")))
        return "250 OK"


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login == b"kelvo" and auth_data.password == SECRET.encode()
    return AuthResult(success=ok)


def fridge(folder, name, temps):
    path = os.path.join(folder, name + ".CRec")
    write_file(path, [(START + 60 * i, 600, t, 4500) for i, t in enumerate(temps)], 60)
    return path


def main():
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "data"),
                   XDG_CONFIG_HOME=os.path.join(folder, "config"))
        http_port, smtp_port = free_port(), free_port()
        web = http.server.HTTPServer(("127.0.0.1", http_port), Receiver)
        threading.Thread(target=web.serve_forever, daemon=True).start()
        mailbox = Mailbox()
        smtp = Controller(mailbox, hostname="127.0.0.1", port=smtp_port, auth_require_tls=False,
                          authenticator=authenticate)
        smtp.start()
        secret = os.path.join(folder, "password")
        with open(secret, "w", encoding="utf-8") as out:
            out.write(SECRET + "\n")
        hook = "http://127.0.0.1:%d/hook/%s" % (http_port, TOKEN)
        targets = ["--webhook", hook, "--smtp", "smtp://127.0.0.1:%d" % smtp_port, "--from",
                   "logger@example.org", "--to", "keeper@example.org", "--smtp-user", "kelvo",
                   "--password-file", secret, "--timeout", "3"]

        def notify(*args):
            done = subprocess.run([CLI, "notify", *args, *targets], capture_output=True,
                                  text=True, env=env, check=False)
            for leak in (SECRET, TOKEN):
                if leak in done.stdout + done.stderr:
                    sys.exit("a secret was said: " + done.stdout + done.stderr)
            return done

        try:
            done = notify("--test")
            if done.returncode != 0 or [b["event"] for _, b in Receiver.bodies] != ["test"]:
                sys.exit("the test notification did not arrive: " + done.stderr)
            if len(mailbox.mails) != 1 or not mailbox.mails[0][0]:
                sys.exit("the test e-mail did not arrive, logged in")
            path = fridge(folder, "fridge", [500] * 30 + [900] * 45 + [500] * 20 + [150] * 31 +
                          [500] * 10)
            Receiver.bodies.clear()
            done = notify(path, "--profile", "cold-chain")
            events = [(b["alarm"], b["event"]) for _, b in Receiver.bodies]
            if done.returncode != 0 or events != [("warm", "alarm_raised"),
                                                  ("warm", "alarm_cleared"),
                                                  ("cold", "alarm_raised"),
                                                  ("cold", "alarm_cleared")]:
                sys.exit("the alarms were told as %s: %s" % (events, done.stderr))
            body = Receiver.bodies[0][1]
            for key in ("source", "event", "sent_at", "text", "logger", "alarm", "rule",
                        "channel", "start", "end", "still_on", "duration_s", "extreme", "unit"):
                if key not in body:
                    sys.exit("the webhook's body has no %s: %s" % (key, body))
            if body["start"] != "2026-03-01T08:30:00" or body["duration_s"] != 2700:
                sys.exit("the webhook's body says the wrong alarm: %s" % body)
            if len(mailbox.mails) != 5 or "Subject: KelvoTest: alarm warm of fridge raised" \
                    not in mailbox.mails[1][3]:
                sys.exit("the e-mails did not arrive as told: %d" % len(mailbox.mails))
            # Told again: nothing new, nothing twice.
            Receiver.bodies.clear()
            done = notify(path, "--profile", "cold-chain")
            if done.returncode != 0 or Receiver.bodies or len(mailbox.mails) != 5:
                sys.exit("the same alarms were told again")
            # The receiver fails: kept; mended: delivered once.
            Receiver.failing = True
            later = fridge(folder, "fridge", [500] * 30 + [900] * 45 + [500] * 20 + [150] * 31 +
                           [500] * 10 + [990] * 40)
            done = notify(later, "--profile", "cold-chain")
            if done.returncode != 1 or "wait in" not in done.stderr:
                sys.exit("a failing receiver was not said: " + done.stderr)
            Receiver.failing = False
            done = notify(later, "--profile", "cold-chain")
            events = [(b["alarm"], b["event"]) for _, b in Receiver.bodies]
            if done.returncode != 0 or events != [("warm", "alarm_raised")]:
                sys.exit("after the outage the webhook got %s" % events)
            if len(mailbox.mails) != 6:
                sys.exit("the e-mail of the new alarm arrived %d times" % (len(mailbox.mails) - 5))
            if os.listdir(os.path.join(folder, "data", "kelvo", "outbox", "notify")):
                sys.exit("the outbox was not drained")
        finally:
            smtp.stop()
            web.shutdown()
    print("alarms told once raised and once cleared, by webhook and e-mail; an outage lost "
          "nothing and sent nothing twice; no secret said")


main()
