#!/usr/bin/env python3
"""Prints what the browser build costs to download: each file of build/web (or the folder named)
raw, compressed by gzip -9 and, where Debian's brotli is installed, by brotli at its best, then
the total; and the wasm's code and data sections the same way. A figure to read, not a test.

    scripts/web-size.py [build/web]
"""
import pathlib
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SECTION_NAMES = {10: "code", 11: "data"}


def gzip_size(data):
    return len(subprocess.run(["gzip", "-9", "-n", "-c"], input=data, capture_output=True,
                              check=True).stdout)


def brotli_size(data):
    return len(subprocess.run(["brotli", "-q", "11", "-c"], input=data, capture_output=True,
                              check=True).stdout)


def leb128(data, at):
    value, shift = 0, 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def wasm_sections(data):
    """The bytes of the sections worth a line of their own, by name."""
    sections, at = {}, 8  # past the magic number and the version
    while at < len(data):
        section_id = data[at]
        size, at = leb128(data, at + 1)
        if section_id in SECTION_NAMES:
            sections[SECTION_NAMES[section_id]] = data[at:at + size]
        at += size
    return sections


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "web"
    if not folder.is_dir():
        sys.exit(f"web-size: no folder {folder}; build it with scripts/build-web.sh")
    brotli = shutil.which("brotli") is not None
    columns = ["raw", "gzip -9"] + (["brotli"] if brotli else [])

    def sizes(data):
        return [len(data), gzip_size(data)] + ([brotli_size(data)] if brotli else [])

    def line(name, values):
        print(f"{name:<28}" + "".join(f"{value:>12,}" for value in values))

    print(f"{'file':<28}" + "".join(f"{column:>12}" for column in columns))
    total = [0] * len(columns)
    wasm = []
    for path in sorted(p for p in folder.iterdir() if p.is_file()):
        data = path.read_bytes()
        values = sizes(data)
        total = [a + b for a, b in zip(total, values)]
        line(path.name, values)
        if path.suffix == ".wasm":
            wasm.append((path.name, data))
    line("total", total)
    if not brotli:
        print("(no brotli: apt-get install brotli for its column)")
    for name, data in wasm:
        for section, body in wasm_sections(data).items():
            line(f"  {name} {section}", sizes(body))


if __name__ == "__main__":
    main()
