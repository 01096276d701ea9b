"""Reads a stored message with Python's standard email package, as a mail client that follows the headers would.

usage: mime_parts.py MESSAGE.eml OUT.json

OUT.json: the message's headers, the parser's defects, and every leaf part with its declared type, charset,
transfer encoding and file name, its decoded bytes (hex) and, for text, those bytes decoded by the declared
charset (us-ascii when none is declared), with whether that decoding met a byte it could not read.
"""

import email
import email.policy
import json
import sys


def text_of(data, charset):
    """The text a client shows, and whether the charset read every byte."""
    try:
        return data.decode(charset), True
    except LookupError:
        return "", False
    except UnicodeDecodeError:
        return data.decode(charset, errors="replace"), False


def part_record(part):
    data = part.get_payload(decode=True) or b""
    record = {
        "content_type": part.get_content_type(),
        "charset": part.get_param("charset") or "",
        "transfer_encoding": str(part.get("Content-Transfer-Encoding", "")).strip().lower(),
        "filename": part.get_filename() or "",
        "attachment": part.get_content_disposition() == "attachment",
        "hex": data.hex(),
        "defects": [type(d).__name__ for d in part.defects],
    }
    if part.get_content_maintype() == "text":
        record["text"], record["text_clean"] = text_of(data, part.get_content_charset() or "us-ascii")
    return record


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    result = {
        "message_id": str(message.get("Message-ID", "")),
        "subject": str(message.get("Subject", "")),
        "from": str(message.get("From", "")),
        "to": [a.addr_spec for a in message["To"].addresses] if message["To"] else [],
        "defects": [type(d).__name__ for d in message.defects],
        "parts": [part_record(p) for p in message.walk() if not p.is_multipart()],
    }
    with open(target, "w", encoding="utf-8") as f:
        json.dump(result, f, ensure_ascii=False)


if __name__ == "__main__":
    main()
