#!/usr/bin/env python3
"""Checks that every source includes only down the layers that docs/architecture.md draws.

    python3 check_layers.py [ROOT]

Prints one line per forbidden include (file:line: what and why) and exits 1 when there is any,
0 when the tree keeps to its layers.
"""

import pathlib
import re
import sys

# The folders whose rules are checked, and the project folders each may include from. A header
# is named by its path from the root ("game/game.h"), so its first part is its folder.
ALLOWED_FOLDERS = {
    # The rules of the game: nothing but themselves and the key codes.
    "game": {"game"},
    # The module format, the replay and the synth: pure, they only write to a voice sink.
    "music": {"music"},
    # The song text, a form of the module: pure, over the module's layout.
    "songtext": {"songtext", "music"},
    # The drawing draws the game's pictures and reads bitmaps through the platform.
    "render": {"render", "platform", "assets"},
    # The mixer implements music's voice sink; the sound output and the music thread run it over
    # the platform interface.
    "audio": {"audio", "music", "platform", "assets"},
    # Network play steps the rules; the datagrams and the clock are the caller's.
    "netplay": {"netplay", "game"},
    # The shell and the frame driver sit above everything portable.
    "app": {"app", "game", "netplay", "render", "music", "songtext", "audio", "platform",
            "assets"},
}

# Single headers a folder may include from a folder it may not otherwise reach.
ALLOWED_HEADERS = {
    "game": {"platform/keys.h"},
    "netplay": {"platform/keys.h"},
    # A frame's picture is the one game header the drawing reads; it names no game state.
    "render": {"game/picture.h", "game/limits.h"},
}

# Portable code names the platform's interface only, never a backend.
PLATFORM_INTERFACE = {"platform/platform.h", "platform/sound.h", "platform/threads.h",
                      "platform/keys.h", "platform/net.h"}

# The platform layer has three kinds of source: the interface above (which portable code includes,
# so it names nothing of a backend's), the parts the backends share beside it at the folder's top
# (one_window.h and the like), and one folder per backend (sdl/, win32/, web/, offscreen/, posix/,
# linux/, nosound/, embedded/). A backend translates the interface with its own folder and the
# shared parts; it never reaches up into the layers that use it.
# Backend folders a backend may use besides its own: the Linux desktop's message boxes run in a
# process of their own.
PLATFORM_BACKEND_USES = {"sdl": {"linux"}}
# Project folders outside platform/ a backend may read: the linked-in bitmaps are assets' data.
PLATFORM_BACKEND_READS = {"embedded": {"assets"}}

# System headers that tie code to an operating system, a thread or a graphics library. The pure
# folders include none of them, and OpenGL is the drawing's alone.
SYSTEM_HEADER_PATTERNS = {
    "os": re.compile(r"^(windows\.h|unistd\.h|pthread\.h|SDL2?/.*|SDL.*\.h|EGL/.*|emscripten.*)$"),
    "threads": re.compile(r"^(thread|mutex|condition_variable|atomic|future|semaphore|barrier)$"),
    "opengl": re.compile(r"^(GL/.*|GLES.*/.*|OpenGL/.*)$"),
    "sockets": re.compile(r"^(sys/socket\.h|netinet/.*|arpa/.*|netdb\.h|winsock2?\.h|ws2tcpip\.h)$"),
    "clock": re.compile(r"^(chrono|ctime|time\.h|sys/time\.h)$"),
}
FORBIDDEN_SYSTEM = {
    "game": {"os", "threads", "opengl", "sockets"},
    "music": {"os", "threads", "opengl", "sockets"},
    "songtext": {"os", "threads", "opengl", "sockets"},
    # The session is driven by the caller's time and datagrams: it reads no clock of its own.
    "netplay": {"os", "threads", "opengl", "sockets", "clock"},
    "app": {"opengl"},
    "audio": {"opengl"},
}
# The interface is included by the pure folders too (game/ reads the key codes).
FORBIDDEN_SYSTEM_IN_PLATFORM_INTERFACE = {"os", "threads", "opengl"}

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def includes_of(root, path):
    """The includes of one source as (place, kind, name), kind '"' or '<'; or a problem line."""
    relative = path.relative_to(root)
    try:
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
    except OSError as error:
        return None, f"{relative}: cannot be read: {error.strerror}"
    found = []
    for number, line in enumerate(lines, start=1):
        match = INCLUDE.match(line)
        if match:
            found.append((f"{relative}:{number}", *match.groups()))
    return found, None


def check_platform_file(root, path):
    """The forbidden includes of one source in platform/."""
    relative = path.relative_to(root)
    includes, problem = includes_of(root, path)
    if problem:
        return [problem]
    parts = relative.parts
    backend = parts[1] if len(parts) > 2 else None
    is_interface = backend is None and relative.as_posix() in PLATFORM_INTERFACE
    what = (f"platform/{backend}/" if backend else
            "the platform interface" if is_interface else "a shared backend part")
    problems = []
    for where, kind, name in includes:
        if kind == "<":
            if is_interface:
                for group in sorted(FORBIDDEN_SYSTEM_IN_PLATFORM_INTERFACE):
                    if SYSTEM_HEADER_PATTERNS[group].match(name):
                        problems.append(f"{where}: {relative} must not include <{name}> ({group} "
                                        "belongs to the backends, and portable code includes "
                                        "the interface)")
            continue
        if "/" not in name:
            continue  # beside the source, in its own folder
        target = name.split("/")
        if target[0] != "platform":
            if target[0] not in PLATFORM_BACKEND_READS.get(backend, set()):
                problems.append(f"{where}: {what} must not include {name} (platform -> "
                                f"{target[0]} points up: a backend only translates)")
        elif len(target) == 2:
            if is_interface and name not in PLATFORM_INTERFACE:
                problems.append(f"{where}: {what} must not include {name} (the backends' own "
                                "part would reach portable code)")
        elif backend is None:
            problems.append(f"{where}: {what} must not include {name} (never a backend's own "
                            "header)")
        elif target[1] != backend and target[1] not in PLATFORM_BACKEND_USES.get(backend, set()):
            problems.append(f"{where}: {what} must not include {name} (another backend's own "
                            "header)")
    return problems


def check_file(root, path):
    """The forbidden includes of one source, as 'file:line: message' lines."""
    relative = path.relative_to(root)
    folder = relative.parts[0]
    if folder == "platform":
        return check_platform_file(root, path)
    problems = []
    includes, problem = includes_of(root, path)
    if problem:
        return [problem]
    for where, kind, name in includes:
        if kind == '"':
            target_folder = name.split("/", 1)[0] if "/" in name else folder
            if target_folder not in ALLOWED_FOLDERS[folder] and name not in ALLOWED_HEADERS.get(
                    folder, set()):
                problems.append(f"{where}: {folder}/ must not include {name} "
                                f"({folder} -> {target_folder} points up or sideways)")
            elif target_folder == "platform" and name not in PLATFORM_INTERFACE:
                problems.append(f"{where}: {folder}/ must not include {name} "
                                "(portable code names the platform interface, never a backend)")
        else:
            for group in sorted(FORBIDDEN_SYSTEM.get(folder, set())):
                if SYSTEM_HEADER_PATTERNS[group].match(name):
                    problems.append(f"{where}: {folder}/ must not include <{name}> "
                                    f"({group} belongs to another layer)")
    return problems


def check_tree(root):
    root = pathlib.Path(root)
    problems = []
    for folder in sorted(set(ALLOWED_FOLDERS) | {"platform"}):
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                problems.extend(check_file(root, path))
    return problems


def main(argv):
    if len(argv) > 2 or (len(argv) == 2 and argv[1] in ("-h", "--help")):
        print(__doc__.strip(), file=sys.stderr if len(argv) > 2 else sys.stdout)
        return 2 if len(argv) > 2 else 0
    root = pathlib.Path(argv[1] if len(argv) == 2 else pathlib.Path(__file__).parents[2])
    if not root.is_dir():
        print(f"check_layers: {root}: not a folder", file=sys.stderr)
        return 2
    problems = check_tree(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
