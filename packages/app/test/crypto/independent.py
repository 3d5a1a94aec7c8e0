"""An independent reading and writing of encrypted notes, from the byte layout alone.

Reads one JSON request on stdin and answers one JSON object on stdout; bytes travel as base64.
  {"op": "open", "password": ..., "container": b64}          -> {"text": ... or null}
  {"op": "seal", "password": ..., "salt": b64, "keyId": b64, "text": ..., "hint": ... or null} -> {"container": b64}
  {"op": "seal_v1", "password": ..., "salt": b64, "text": ..., "hint": ... or null}             -> {"container": b64}
  {"op": "check", "password": ..., "record": {...}}           -> {"text": ... or null}
"""
import base64
import json
import os
import struct
import sys

from argon2.low_level import Type, hash_secret_raw
from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

INFO_PREFIX = b"pernoka-note:"


def argon(password, salt):
    return hash_secret_raw(password.encode("utf-8"), salt, time_cost=3, memory_cost=65536,
                           parallelism=4, hash_len=32, type=Type.ID, version=0x13)


def note_key(material, salt, key_id):
    info = INFO_PREFIX + key_id.hex().encode("ascii")
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=salt, info=info).derive(material)


def parse(data):
    if len(data) < 10 or data[:4] != b"PRNK":
        return None
    version, flags, salt_len, nonce_len = data[4], data[5], data[6], data[7]
    (hint_len,) = struct.unpack("<H", data[8:10])
    key_id_len = 16 if flags & 2 else 0
    if salt_len == 0 or nonce_len == 0 or 10 + salt_len + nonce_len + key_id_len + hint_len > len(data):
        return None
    pos = 10
    salt = data[pos:pos + salt_len]; pos += salt_len
    nonce = data[pos:pos + nonce_len]; pos += nonce_len
    key_id = None
    if key_id_len:
        key_id = data[pos:pos + 16]; pos += 16
    if flags & 1:
        pos += hint_len
    if len(data) - pos < 16:
        return None
    return dict(version=version, salt=salt, nonce=nonce, key_id=key_id, aad=data[:pos], ciphertext=data[pos:])


def open_container(password, data):
    p = parse(data)
    if p is None:
        return None
    material = argon(password, p["salt"])
    try:
        if p["version"] == 1:
            plain = AESGCM(material).decrypt(p["nonce"], p["ciphertext"], None)
        elif p["version"] == 2 and p["key_id"] is not None:
            key = note_key(material, p["salt"], p["key_id"])
            plain = AESGCM(key).decrypt(p["nonce"], p["ciphertext"], p["aad"])
        else:
            return None
    except InvalidTag:
        return None
    return plain.decode("utf-8")


def header(version, salt, nonce, key_id, hint):
    hint_bytes = hint.encode("utf-8") if hint else b""
    flags = (1 if hint else 0) | (2 if key_id else 0)
    return (b"PRNK" + bytes([version, flags, len(salt), len(nonce)]) + struct.pack("<H", len(hint_bytes))
            + salt + nonce + (key_id or b"") + hint_bytes)


def seal(password, salt, key_id, text, hint):
    nonce = os.urandom(12)
    head = header(2, salt, nonce, key_id, hint)
    key = note_key(argon(password, salt), salt, key_id)
    return head + AESGCM(key).encrypt(nonce, text.encode("utf-8"), head)


def seal_v1(password, salt, text, hint):
    nonce = os.urandom(12)
    head = header(1, salt, nonce, None, hint)
    return head + AESGCM(argon(password, salt)).encrypt(nonce, text.encode("utf-8"), None)


def main():
    req = json.load(sys.stdin)
    b = lambda k: base64.b64decode(req[k])
    op = req["op"]
    if op == "open":
        out = {"text": open_container(req["password"], b("container"))}
    elif op == "seal":
        out = {"container": base64.b64encode(seal(req["password"], b("salt"), b("keyId"), req["text"], req.get("hint"))).decode()}
    elif op == "seal_v1":
        out = {"container": base64.b64encode(seal_v1(req["password"], b("salt"), req["text"], req.get("hint"))).decode()}
    elif op == "check":
        out = {"text": open_container(req["password"], base64.b64decode(req["record"]["check"]))}
    else:
        raise SystemExit("unknown op " + op)
    json.dump(out, sys.stdout)


main()
