#!/usr/bin/env python3
"""Writes the seed inputs for fuzz_Message: the worked examples of the flattened
message format plus a few hand-built variants (nested, big-endian, multi-valued)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "Message")


def hexbytes(text):
    return bytes.fromhex("".join(text.split()))


def checksum(header):
    covered = header[8:]
    total = 0
    i = 0
    while i + 4 <= len(covered):
        total += struct.unpack(">I", covered[i:i + 4])[0]
        i += 4
    tail = 0
    while i < len(covered):
        tail = (tail << 8) + covered[i]
        total += tail
        i += 1
    return total & 0xFFFFFFFF


def message(fields, what=0, big=False):
    order = ">" if big else "<"
    body = b"".join(fields) + b"\x00"
    size = 17 + len(body)
    magic = b"FOB1" if big else b"1BOF"
    header = magic + b"\0\0\0\0" + struct.pack(order + "iI", size, what) + b"\x01"
    header = header[:4] + struct.pack(order + "I", checksum(header)) + header[8:]
    return header + body


def code(text):
    return struct.unpack(">I", text.encode())[0]


def field(type_name, name, items, fixed, big=False):
    order = ">" if big else "<"
    if fixed:
        data = b"".join(items)
    else:
        data = b""
        for item in items:
            stride = (4 + len(item) + 7) & ~7
            data += struct.pack(order + "i", len(item)) + item
            data += b"\0" * (stride - 4 - len(item))
    count = len(items)
    mini = count <= 255 and len(data) <= 255 and not big
    flags = 0x01 | (0x02 if mini else 0) | (0x04 if fixed else 0) | (0x08 if count == 1 else 0)
    out = bytes([flags]) + struct.pack(order + "I", code(type_name))
    if count != 1:
        out += bytes([count]) if mini else struct.pack(order + "i", count)
    out += bytes([len(data)]) if mini else struct.pack(order + "i", len(data))
    return out + bytes([len(name)]) + name.encode() + data


EXAMPLES = {
    "empty.bin": "31 42 4F 46 01 00 00 12 12 00 00 00 00 00 00 00 01 00",
    "app_name_mini.bin": """31 42 4F 46 01 00 00 38 38 00 00 00 00 00 00 00
        01 0B 52 54 53 43 08 08 61 70 70 5F 6E 61 6D 65
        03 00 00 00 45 78 00 00 0F 4C 4F 4F 42 01 07 6F
        70 74 5F 6C 6F 67 01 00""",
    "app_name_long.bin": """31 42 4F 46 01 00 00 3E 3E 00 00 00 00 00 00 00
        01 09 52 54 53 43 08 00 00 00 08 61 70 70 5F 6E
        61 6D 65 03 00 00 00 45 78 00 00 0D 4C 4F 4F 42
        01 00 00 00 07 6F 70 74 5F 6C 6F 67 01 00""",
    "refs_received.bin": """31 42 4F 46 60 52 52 78 35 00 00 00 43 52 52 5F
        01 0B 46 45 52 52 18 04 72 65 66 73 13 00 00 00
        03 00 00 00 05 1F 0C 00 00 00 00 00 45 78 2E 74
        78 74 00 00 00""",
    "bitmap_archive.bin": """31 42 4F 46 01 00 00 98 98 00 00 00 00 00 00 00
        01 0B 52 54 53 43 10 05 63 6C 61 73 73 08 00 00
        00 42 42 69 74 6D 61 70 00 00 00 00 00 0F 54 43
        45 52 10 06 5F 66 72 61 6D 65 00 00 00 00 00 00
        00 00 00 00 00 40 00 00 80 3F 0F 47 4E 4F 4C 04
        07 5F 63 73 70 61 63 65 04 00 00 00 0F 47 4E 4F
        4C 04 08 5F 62 6D 66 6C 61 67 73 00 00 00 00 0F
        47 4E 4F 4C 04 09 5F 72 6F 77 62 79 74 65 73 04
        00 00 00 0F 54 57 41 52 08 05 5F 64 61 74 61 00
        3F FF 00 3F 00 FF 00 00""",
}


def main():
    seeds = {name: hexbytes(text) for name, text in EXAMPLES.items()}
    item = message([
        field("CSTR", "file_name", [b"/boot/home/Ex\0"], False),
        field("BYTE", "file_type", [b"\x01"], True),
        field("LLNG", "file_modified", [struct.pack("<q", 1_000_000_000)], True),
        field("MSGG", "install_meta", [message([field("CSTR", "optional", [b"False\0"], False)])],
              False),
    ])
    instructions = message([field("MSGG", "install_file", [item, item], False)])
    seeds["configuration.bin"] = message([
        field("CSTR", "app_name", [b"Ex\0"], False),
        field("MSGG", "install_instructions", [instructions], False),
        field("LONG", "many", [struct.pack("<i", i) for i in range(70)], True),
        field("DBLE", "value", [struct.pack("<d", 1024.0)], True),
        field("BPNT", "where", [struct.pack("<ff", 1, 2)], True),
        field("RAWT", "blob", [bytes(range(256)) * 2], True),
    ])
    seeds["big_endian.bin"] = message([
        field("CSTR", "app_name", [b"Ex\0", b"Second\0"], False, big=True),
        field("SHRT", "short", [struct.pack(">h", -2)], True, big=True),
        field("RECT", "frame", [struct.pack(">ffff", 0, 0, 31, 31)], True, big=True),
    ], what=code("_RRC"), big=True)
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
