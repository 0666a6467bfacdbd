#!/usr/bin/env python3
"""Writes pattern-3x2.avi, the movie fixture, from the layout alone (not through the
game's writer): two 3 x 2 frames of the test pattern, rows padded to 4 bytes. The
writer's test compares its own output with this file byte for byte."""
import struct
import sys

WIDTH, HEIGHT, FRAMES, US_PER_FRAME = 3, 2, 2, 33333


def pixel(x, y, frame):
    # The pattern of tests/render/avitestoutput.h: red, green, blue.
    return (x * 7 + frame) & 0xFF, (y * 13) & 0xFF, (x + y + 3 * frame) & 0xFF


def chunk(code, data):
    return code + struct.pack("<I", len(data)) + data


row_bytes = (WIDTH * 3 + 3) // 4 * 4
frame_bytes = row_bytes * HEIGHT
main_header = struct.pack("<14I", US_PER_FRAME, 0, 0, 16, FRAMES, 0, 1, frame_bytes, WIDTH, HEIGHT, 0, 0, 0, 0)
stream_header = (b"vids" + b"DIB " + struct.pack("<IHHIIIIIIiI4I", 0, 0, 0, 0, 1, 1000000 // US_PER_FRAME, 0,
    FRAMES, frame_bytes, -1, 0, 0, 0, WIDTH, HEIGHT))
bitmap_header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, frame_bytes, 0, 0, 0, 0)
stream_list = chunk(b"LIST", b"strl" + chunk(b"strh", stream_header) + chunk(b"strf", bitmap_header))
header_list = chunk(b"LIST", b"hdrl" + chunk(b"avih", main_header) + stream_list)
junk = chunk(b"JUNK", bytes(4096 - 12 - len(header_list) - 8 - 12))

frames = b""
index = b""
for f in range(FRAMES):
    data = b""
    for y in range(HEIGHT):
        row = b"".join(bytes(reversed(pixel(x, y, f))) for x in range(WIDTH))
        data += row + bytes(row_bytes - len(row))
    index += b"00db" + struct.pack("<III", 16, 4 + len(frames), frame_bytes)
    frames += chunk(b"00db", data)
movi = chunk(b"LIST", b"movi" + frames)
riff = chunk(b"RIFF", b"AVI " + header_list + junk + movi + chunk(b"idx1", index))
assert riff.index(b"00db") == 4096, "the frames start at 4096"
with open(sys.argv[1] if len(sys.argv) > 1 else "pattern-3x2.avi", "wb") as out:
    out.write(riff)
