"""The test mail server: several SMTP listeners in one process, each in its own mode, storing what arrives.

Run with /usr/bin/python3 (Debian's python3-aiosmtpd). The account comes from the environment
(TQB_SMTP_USER, TQB_SMTP_PASSWORD) so no password lives in this file.

Modes:
  plain          no TLS, no AUTH
  starttls-auth  STARTTLS offered, AUTH required (offered only once TLS is up)
  starttls       STARTTLS offered, no AUTH
  smtps-auth     TLS from the first byte (implicit TLS), AUTH required
  plain-auth     no TLS, AUTH offered and required in clear: lets a test prove a client refuses to log on here
  reject         no TLS, no AUTH, every RCPT answered with 550
  hostile        no TLS, no AUTH, every RCPT answered with a 550 whose text is HOSTILE_REPLY: terminal escape
                 sequences, a right-to-left override and 300 000 characters, all on one line
  silent         accepts the connection and never sends a byte (a server that hangs)

Every mode refuses (554) what a relay hardened against SMTP smuggling refuses: a bare CR or LF, a line over
998 bytes, or an 8-bit byte outside a part whose transfer encoding is 8bit or binary; nothing of it is stored.

Store: every message becomes NNNNNN.eml (the raw data as received) and NNNNNN.json (envelope, mode, port,
whether TLS was active, the AUTH login). The .json is written last, so a message exists once its .json does.
Every AUTH command is appended to auth.jsonl with whether TLS was active at that moment, including AUTH sent in
clear before STARTTLS, which no message record could show.
"""

import argparse
import asyncio
import email.parser
import email.policy
import hmac
import json
import logging
import os
import re
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

MODES = ("plain", "starttls-auth", "starttls", "smtps-auth", "plain-auth", "reject", "silent", "hostile")

# What a server can make a client show: a screen clear, a window title, a colour, then U+202E (which
# reverses what follows it) before words of the server's choosing, and a line of 300 000 characters.
HOSTILE_REPLY = (b"550 5.7.1 \x1b[2J\x1b]0;owned\x07\x1b[31m" + "\u202e".encode("utf-8") + b"sent successfully"
                 + b"x" * 300000)


MAX_LINE = 998
EIGHT_BIT_ENCODINGS = ("8bit", "binary")


def bare_line_end(raw):
    """The 1-based line of the first CR not followed by LF or LF not preceded by CR; None when there is none."""
    for match in re.finditer(rb"\r(?!\n)|(?<!\r)\n", raw):
        return raw.count(b"\r\n", 0, match.start()) + 1
    return None


def has_8bit(lines):
    return any(max(line, default=0) >= 0x80 for line in lines)


def part_fault(lines, where):
    """Why a part (its lines without CRLF) would be refused, or None. Multiparts are walked by their boundary."""
    end = lines.index(b"") if b"" in lines else len(lines)
    header, body = lines[:end], lines[end + 1:]
    if has_8bit(header):
        return "8-bit byte in the header of %s" % where
    fields = email.parser.BytesHeaderParser(policy=email.policy.compat32).parsebytes(b"\r\n".join(header) + b"\r\n\r\n")
    encoding = str(fields.get("Content-Transfer-Encoding", "7bit")).strip().lower()
    boundary = fields.get_boundary() if fields.get_content_maintype() == "multipart" else None
    if not boundary:
        if encoding not in EIGHT_BIT_ENCODINGS and has_8bit(body):
            return "8-bit byte in %s, whose transfer encoding is %s" % (where, encoding)
        return None
    delimiter = b"--" + boundary.encode("ascii", "replace")
    preamble, parts, epilogue = [], [], None
    current = preamble
    for line in body:
        stripped = line.rstrip(b" \t")
        if epilogue is None and stripped == delimiter:
            current = []
            parts.append(current)
        elif epilogue is None and stripped == delimiter + b"--":
            epilogue = current = []
        else:
            current.append(line)
    if encoding not in EIGHT_BIT_ENCODINGS and has_8bit(preamble + (epilogue or [])):
        return "8-bit byte outside the parts of %s" % where
    for number, part in enumerate(parts, 1):
        fault = part_fault(part, "%s part %d" % (where, number))
        if fault:
            return fault
    return None


def message_fault(raw):
    """The reply text for a message a hardened relay refuses, or None for one it takes."""
    line = bare_line_end(raw)
    if line is not None:
        return "bare CR or LF on line %d" % line
    lines = raw.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    for number, text in enumerate(lines, 1):
        if len(text) > MAX_LINE:
            return "line %d is %d bytes long, over %d" % (number, len(text), MAX_LINE)
    return part_fault(lines, "the message")


class Store:
    """The folder tests read; numbering continues after what is already there."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)

    def _next_number(self):
        numbers = [int(m.group(1)) for m in (re.match(r"^(\d+)\.(?:eml|json)$", n) for n in os.listdir(self.folder)) if m]
        return max(numbers, default=0) + 1

    def _write_json(self, path, record):
        temp = path + ".tmp"
        with open(temp, "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(temp, path)

    def add_message(self, raw, record):
        # Read the folder each time: tests clear it while the server runs.
        name = "%06d" % self._next_number()
        with open(os.path.join(self.folder, name + ".eml"), "wb") as f:
            f.write(raw)
        record["id"] = name
        self._write_json(os.path.join(self.folder, name + ".json"), record)
        return name

    def add_auth_event(self, record):
        with open(os.path.join(self.folder, "auth.jsonl"), "a", encoding="utf-8") as f:
            f.write(json.dumps(record, ensure_ascii=False) + "\n")


def tls_active(server):
    return server.transport is not None and server.transport.get_extra_info("ssl_object") is not None


class Handler:
    """What one listener does with the commands; one instance per listener."""

    def __init__(self, mode, port, store):
        self.mode = mode
        self.port = port
        self.store = store

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if not server.offers_auth:
            responses = [r for r in responses if not r[4:].upper().startswith("AUTH")]
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.mode == "reject":
            return "550 5.7.1 Recipient refused by this server"
        if self.mode == "hostile":
            return HOSTILE_REPLY
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        fault = message_fault(envelope.original_content)
        if fault:
            logging.info("%s on port %d refused a message: %s", self.mode, self.port, fault)
            return "554 5.6.0 Message refused: " + fault
        login = None
        if session.authenticated and isinstance(session.auth_data, LoginPassword):
            login = session.auth_data.login.decode("utf-8", "replace")
        self.store.add_message(envelope.original_content, {
            "mode": self.mode,
            "port": self.port,
            "tls": tls_active(server),
            "auth_login": login,
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
        })
        return "250 OK"


class Authenticator:
    """Checks the one test account; remembers the login tried so the AUTH record can name it."""

    def __init__(self, user, password):
        self.user = user.encode("utf-8")
        self.password = password.encode("utf-8")

    def __call__(self, server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        session.tqb_login = auth_data.login.decode("utf-8", "replace")
        ok = hmac.compare_digest(auth_data.login, self.user) and hmac.compare_digest(auth_data.password, self.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data)


class RecordingSMTP(SMTP):
    """aiosmtpd's server plus the AUTH record and the modes' AUTH rules."""

    def __init__(self, handler, *, offers_auth, **kwargs):
        super().__init__(handler, **kwargs)
        self.offers_auth = offers_auth

    async def smtp_AUTH(self, arg):
        tls = tls_active(self)
        mechanism = arg.split()[0].upper() if arg.split() else ""
        self.session.tqb_login = None
        if not self.offers_auth:
            await self.push("502 5.5.1 AUTH not offered here")
        else:
            await super().smtp_AUTH(arg)
        self.event_handler.store.add_auth_event({
            "mode": self.event_handler.mode,
            "port": self.event_handler.port,
            "tls": tls,
            "mechanism": mechanism,
            "login": getattr(self.session, "tqb_login", None),
            "success": bool(self.session.authenticated),
        })


def make_factory(mode, port, store, tls_context, authenticator, hostname):
    handler = Handler(mode, port, store)
    with_auth = mode in ("starttls-auth", "smtps-auth", "plain-auth")
    options = dict(
        hostname=hostname,
        offers_auth=with_auth,
        tls_context=tls_context if mode in ("starttls-auth", "starttls") else None,
        auth_required=with_auth,
        # Implicit TLS is TLS from the start, which aiosmtpd does not know; plain-auth takes AUTH in clear on purpose.
        auth_require_tls=mode not in ("smtps-auth", "plain-auth"),
        authenticator=authenticator if with_auth else None,
    )
    return lambda: RecordingSMTP(handler, **options)


class SilentProtocol(asyncio.Protocol):
    """Takes what the client sends and answers nothing, until the client gives up."""

    def data_received(self, data):
        pass


async def serve(args):
    store = Store(args.store)
    user = os.environ.get("TQB_SMTP_USER", "")
    password = os.environ.get("TQB_SMTP_PASSWORD", "")
    if not user or not password:
        sys.exit("TQB_SMTP_USER and TQB_SMTP_PASSWORD must be set")
    authenticator = Authenticator(user, password)

    tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls_context.load_cert_chain(args.cert, args.key)

    loop = asyncio.get_running_loop()
    servers = []
    for item in args.listen:
        mode, _, port = item.partition("=")
        if mode not in MODES or not port.isdigit():
            sys.exit("bad --listen %r (MODE=PORT, MODE one of %s)" % (item, ", ".join(MODES)))
        if mode == "silent":
            factory = SilentProtocol
        else:
            factory = make_factory(mode, int(port), store, tls_context, authenticator, args.hostname)
        servers.append(await loop.create_server(factory, host=args.host, port=int(port),
                                                ssl=tls_context if mode == "smtps-auth" else None))
        logging.info("%s listening on %s:%s", mode, args.host, port)
    if args.ready:
        with open(args.ready, "w") as f:
            f.write("%d\n" % os.getpid())
    await asyncio.gather(*(s.serve_forever() for s in servers))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--hostname", default="localhost", help="the name the server greets with")
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--store", required=True)
    parser.add_argument("--ready", help="file written once every port listens")
    parser.add_argument("--listen", action="append", required=True, metavar="MODE=PORT")
    args = parser.parse_args()
    # INFO, never DEBUG: aiosmtpd's debug log shows the AUTH lines, password included.
    logging.basicConfig(level=logging.INFO, format="%(asctime)s %(levelname)s %(message)s")
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
    asyncio.run(serve(args))


if __name__ == "__main__":
    main()
