# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
"""Record files written byte by byte for the checks that model kelvo-cli on their own."""
import struct

MAGIC = 0x20210713


def f32(x):
    """A number as the program keeps it: a 32-bit float."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def write_file(path, readings, interval):
    """(time, CO2, temperature, humidity) records, the header's download time 0."""
    data = struct.pack("<IIHHHI", MAGIC, 0, len(readings), 1000, interval, readings[0][0])
    for t, co2, temp, hum in readings:
        data += struct.pack("<iHHH", t, co2, temp, hum)
    with open(path, "wb") as out:
        out.write(data)
