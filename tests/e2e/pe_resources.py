"""The resources of a Windows executable, read straight from its file: the resource section's
directory tree, icon groups and version information, so the tests need no Windows tools."""

import struct

RT_BITMAP = 2
RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16

RESOURCE_TABLE = 2  # the resource table's place among the optional header's data directories


def _sections(data):
    """(virtual address, virtual size, file offset) of every section."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    table = pe + 24 + optional_size
    sections = []
    for i in range(count):
        size, address, _, offset = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        sections.append((address, size, offset))
    return pe + 24, sections


def _file_offset(sections, rva):
    for address, size, offset in sections:
        if address <= rva < address + size:
            return offset + rva - address
    raise ValueError(f"address {rva:#x} lies in no section")


def read_resources(path):
    """{(type, name, language): bytes} for every resource; names and types are numbers or
    strings as the file holds them, in the order the directory lists them."""
    with open(path, "rb") as file:
        data = file.read()
    optional, sections = _sections(data)
    magic, = struct.unpack_from("<H", data, optional)
    directories = optional + (112 if magic == 0x20B else 96)
    table_rva, table_size = struct.unpack_from("<II", data, directories + 8 * RESOURCE_TABLE)
    if table_size == 0:
        return {}
    base = _file_offset(sections, table_rva)

    def name_of(field):
        if field & 0x80000000:
            at = base + (field & 0x7FFFFFFF)
            length, = struct.unpack_from("<H", data, at)
            return data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
        return field

    def walk(offset, path):
        named, numbered = struct.unpack_from("<HH", data, base + offset + 12)
        for i in range(named + numbered):
            field, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
            here = path + (name_of(field),)
            if target & 0x80000000:
                yield from walk(target & 0x7FFFFFFF, here)
            else:
                rva, size = struct.unpack_from("<II", data, base + target)
                start = _file_offset(sections, rva)
                yield here, data[start:start + size]

    return dict(walk(0, ()))


def icon_groups(resources):
    """[(group name, [(width, height, bits per pixel, image bytes)])] in the file's order; a
    width or height of 256 is stored as 0 and given back as 256."""
    groups = []
    for (kind, name, _), group in resources.items():
        if kind != RT_GROUP_ICON:
            continue
        _, _, count = struct.unpack_from("<HHH", group, 0)
        images = []
        for i in range(count):
            width, height, _, _, _, bits, _, number = struct.unpack_from("<BBBBHHIH", group,
                                                                         6 + 14 * i)
            image = next(data for (k, n, _), data in resources.items()
                         if k == RT_ICON and n == number)
            images.append((width or 256, height or 256, bits, image))
        groups.append((name, images))
    return groups


def _align(offset):
    return (offset + 3) & ~3


def _version_node(data, offset):
    """One node of the version tree: (key, value, children) and where the next node starts."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    at = _align(key_end + 2)
    if kind == 1:  # text, its length in characters with the terminating one
        value = data[at:at + 2 * value_length].decode("utf-16-le").rstrip("\0")
        at += 2 * value_length
    else:
        value = data[at:at + value_length]
        at += value_length
    children = []
    at = _align(at)
    while at < end:
        child, at = _version_node(data, at)
        children.append(child)
    return (key, value, children), _align(end)


def version_info(resources):
    """(file version, product version, {string name: value}) of the first version resource;
    the versions as four numbers."""
    data = next(data for (kind, _, _), data in resources.items() if kind == RT_VERSION)
    (key, fixed, children), _ = _version_node(data, 0)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed, 0)[0] != 0xFEEF04BD:
        raise ValueError("not a version resource")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)
    split = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, values in tables:
                strings.update({name: value for name, value, _ in values})
    return split(file_ms, file_ls), split(product_ms, product_ls), strings
