#!/usr/bin/env python3
"""A mail server for the e-mail tests: SMTP on a free loopback port that
insists on STARTTLS before AUTH and before any mail, with the certificate
given. Each mail received is written to the output folder as mailN.eml and
mailN.json (sender, recipients, subject, parts; attachments as mailN-K.bin);
each login attempt adds a line to "logins". Prints its port, then runs until
its standard input closes.

usage: smtpserver.py CERT KEY OUTDIR USER PASSWORD
"""
import email
import json
import os
import socket
import ssl
import sys
from email import policy

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

cert, key, outdir, user, password = sys.argv[1:6]


class Handler:
    def __init__(self):
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(outdir, "mail%d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        msg = email.message_from_bytes(envelope.original_content or envelope.content, policy=policy.default)
        parts = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            entry = {"type": part.get_content_type(), "filename": part.get_filename() or ""}
            payload = part.get_payload(decode=True)
            if part.get_content_disposition() == "attachment":
                path = "%s-%d.bin" % (base, len(parts))
                with open(path, "wb") as f:
                    f.write(payload)
                entry["path"] = path
            else:
                entry["text"] = payload.decode(part.get_content_charset() or "utf-8")
            parts.append(entry)
        info = {
            "from": envelope.mail_from,
            "rcpt": envelope.rcpt_tos,
            "subject": str(msg["subject"]),
            "type": msg.get_content_type(),
            "parts": parts,
        }
        with open(base + ".json", "w") as f:
            json.dump(info, f)
        return "250 OK"


def authenticate(server, session, envelope, mechanism, auth_data):
    with open(os.path.join(outdir, "logins"), "a") as f:
        f.write(mechanism + "\n")
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login.decode() == user and auth_data.password.decode() == password)
    return AuthResult(success=ok, handled=False)


context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
controller = Controller(Handler(), hostname="127.0.0.1", port=port, tls_context=context,
                        require_starttls=True, auth_require_tls=True, authenticator=authenticate,
                        decode_data=False)
controller.start()
print(port, flush=True)
sys.stdin.read()
controller.stop()
