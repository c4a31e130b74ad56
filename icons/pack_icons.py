#!/usr/bin/env python3
"""Packs PNG renderings of the mark into an Apple icon image (.icns) and a Windows icon (.ico).

Both formats may hold PNG data as it is, so no pixel conversion is needed: usage is
pack_icons.py DIR ICNS ICO, where DIR holds SIZE.png for every size used below.
"""

import pathlib
import struct
import sys

# ICNS element types whose payload is a PNG, with the pixel size each one holds.
ICNS_ELEMENTS = [
    (b"ic11", 32),    # 16 x 16 at 2x
    (b"ic12", 64),    # 32 x 32 at 2x
    (b"ic07", 128),
    (b"ic13", 256),   # 128 x 128 at 2x
    (b"ic08", 256),
    (b"ic14", 512),   # 256 x 256 at 2x
    (b"ic09", 512),
    (b"ic10", 1024),  # 512 x 512 at 2x
]

ICO_SIZES = [16, 32, 48, 256]


def png_size(data: bytes) -> tuple[int, int]:
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    return struct.unpack(">II", data[16:24])


def read_png(directory: pathlib.Path, size: int) -> bytes:
    data = (directory / f"{size}.png").read_bytes()
    if png_size(data) != (size, size):
        raise ValueError(f"{size}.png is not {size} x {size}")
    return data


def icns(directory: pathlib.Path) -> bytes:
    body = b""
    for element_type, size in ICNS_ELEMENTS:
        png = read_png(directory, size)
        # Each element's length counts its own 8-byte header.
        body += element_type + struct.pack(">I", len(png) + 8) + png
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def ico(directory: pathlib.Path) -> bytes:
    images = [read_png(directory, size) for size in ICO_SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, png in zip(ICO_SIZES, images):
        # A width or height of 256 is written as 0; colour count 0, planes 1, 32 bits a pixel.
        side = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    return header + entries + b"".join(images)


def main() -> None:
    if len(sys.argv) != 4:
        sys.exit("usage: pack_icons.py DIR ICNS ICO")
    directory = pathlib.Path(sys.argv[1])
    pathlib.Path(sys.argv[2]).write_bytes(icns(directory))
    pathlib.Path(sys.argv[3]).write_bytes(ico(directory))


if __name__ == "__main__":
    main()
