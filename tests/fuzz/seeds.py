"""Seed helpers for run.sh.

  seeds.py app1 <out-folder> <jpeg>...   the EXIF payload of each JPEG's APP1
                                          segment, for the EXIF reader
  seeds.py unhex <out-folder> <hex>...    the bytes of kept regression inputs
"""
import os
import re
import sys


def app1_payloads(data):
    pos = 2
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker = data[pos + 1]
        length = int.from_bytes(data[pos + 2:pos + 4], "big")
        if marker == 0xE1 and data[pos + 4:pos + 10] == b"Exif\0\0":
            yield data[pos + 4:pos + 2 + length]
        if marker == 0xDA:
            return
        pos += 2 + length


def unhex(text):
    digits = re.sub(r"#[^\n]*|\s", "", text)
    return bytes.fromhex(digits)


def main():
    command, out, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    for name in names:
        base = os.path.basename(name)
        if command == "app1":
            with open(name, "rb") as f:
                data = f.read()
            for i, payload in enumerate(app1_payloads(data)):
                with open(os.path.join(out, "%s-%d" % (base, i)), "wb") as f:
                    f.write(payload)
        else:
            with open(name) as f:
                data = unhex(f.read())
            with open(os.path.join(out, "kept-" + base[:-len(".hex")]), "wb") as f:
                f.write(data)


main()
