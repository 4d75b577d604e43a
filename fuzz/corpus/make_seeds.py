#!/usr/bin/env python3
"""Writes the small seed inputs of the fuzz targets (run from anywhere; rewrites the files)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def fixstr(text):
    raw = text.encode("utf-8")
    return (bytes([0xA0 | len(raw)]) if len(raw) < 32 else bytes([0xD9, len(raw)])) + raw


def packet(action_id, payload, version=1, extended=False):
    if len(payload) < 65535 and not extended:
        header = struct.pack("<BHH", version, action_id, len(payload))
    else:
        header = struct.pack("<BHHI", version, action_id, 65535, len(payload))
    return header + payload


MSGPACK = {
    "ints": bytes([0x9A, 0x7F, 0xCC, 0x80, 0xCD, 0x01, 0x00, 0xCE, 0, 1, 0, 0, 0xE0, 0xD0, 0xDF,
                   0xD1, 0x80, 0x00, 0xD2, 0x80, 0, 0, 0, 0xD3, 0x80, 0, 0, 0, 0, 0, 0, 0,
                   0xCF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF]),
    "reals": bytes([0x92, 0xCA]) + struct.pack(">f", 1.5) + b"\xCB" + struct.pack(">d", -2.0),
    "record": bytes([0x83]) + fixstr("name") + fixstr("Иван") + fixstr("level") + b"\x63"
              + fixstr("look") + bytes([0x82, 0x01, 0xC3, 0x02, 0xC4, 0x02, 0xAB, 0xCD]),
    "strings": bytes([0x93]) + fixstr("x" * 31) + fixstr("Ж" * 16) + b"\xDA\x01\x00" + b"s" * 256,
    "unsupported": bytes([0x94, 0xC1, 0xC7, 0x01, 0xD4, 0x00, 0xCF]) + b"\xFF" * 8,
    "truncated": bytes([0x93, 0x01, 0xDC, 0x00, 0x05, 0xA5, 0x61]),
    "huge_count": bytes([0xDD, 0xFF, 0xFF, 0xFF, 0xFF]) + b"\x01" * 10,
    "deep": b"\x91" * 300 + b"\x01",
    "repeated_keys": bytes([0x83, 0xA1, 0x61, 0x01, 0xA1, 0x62, 0x02, 0xA1, 0x61, 0x03]),
}

PACKET = {
    "ping": packet(167, b"\x90"),
    "three": packet(100, bytes([0x92]) + fixstr("Ann") + fixstr("привет"))
             + packet(167, b"\x90") + packet(188, bytes([0x91]) + fixstr("hello")),
    "target": packet(13, struct.pack("<ff", 1.5, -2.0)) + packet(13, struct.pack("<ffB", 3, 4, 7)),
    "position": packet(15, struct.pack("<Iff", 42, 10.5, -7.0)),
    # The long header form, readable even for a short payload.
    "extended": packet(1, bytes([0x91, 0xC4, 0x08]) + b"z" * 8, extended=True)
                + packet(1, b"\x90", extended=True)[:7],
    "bad_version": packet(100, b"\x90", version=2) + packet(10, b"\x90"),
    "unknown_ids": packet(17, b"\x90") + packet(250, b"\x90") + packet(10, b"\x91\x05"),
    "cut": packet(10, b"\x90") + packet(100, b"\x92\xA1\x61")[:-1],
    "empty_payload": packet(164, b""),
}


def write(folder, seeds):
    path = os.path.join(HERE, folder)
    os.makedirs(path, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


write("msgpack_decode", MSGPACK)
write("packet_frame", PACKET)
