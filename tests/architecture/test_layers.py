"""The layer check: the real tree keeps to its layers, and the check finds every kind of breach."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

import check_layers

ROOT = pathlib.Path(__file__).resolve().parents[2]


class SourceTree:
    """A throwaway tree of one-line sources."""

    def __init__(self, files):
        self.directory = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.directory.name)
        for name, text in files.items():
            path = self.root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)

    def __enter__(self):
        return self.root

    def __exit__(self, *exc):
        self.directory.cleanup()


class LayerCheckTest(unittest.TestCase):
    def test_the_project_keeps_to_its_layers(self):
        result = subprocess.run([sys.executable, str(ROOT / "tests/architecture/check_layers.py"),
                                 str(ROOT)], capture_output=True, text=True)
        self.assertEqual(result.stdout, "", "forbidden includes:\n" + result.stdout)
        self.assertEqual(result.returncode, 0)

    def test_each_forbidden_arrow_is_found_with_its_place(self):
        breaches = [
            ("music/replay.cpp", '#include "audio/audio_mixer.h"', "music -> audio"),
            ("music/replay.cpp", '#include "platform/platform.h"', "music -> platform"),
            ("music/replay.h", '#include "app/shell.h"', "music -> app"),
            ("game/game.cpp", '#include "render/shapes.h"', "game -> render"),
            ("game/game.cpp", '#include "app/shell.h"', "game -> app"),
            ("game/game.cpp", '#include "audio/music_service.h"', "game -> audio"),
            ("game/game.cpp", '#include "music/module.h"', "game -> music"),
            ("game/game.h", '#include "platform/platform.h"', "game -> platform"),
            ("render/text.cpp", '#include "app/shell.h"', "render -> app"),
            ("render/text.cpp", '#include "game/game.h"', "render -> game"),
            ("render/text.cpp", '#include "platform/sdl/sdl_keys.h"', "never a backend"),
            ("audio/sound_output.cpp", '#include "platform/win32/x.h"', "never a backend"),
            ("music/song_player.cpp", "#include <thread>", "threads"),
            ("game/game.cpp", "#include <SDL2/SDL.h>", "os"),
            ("music/module.cpp", "#include <unistd.h>", "os"),
            ("app/frame.cpp", "#include <GL/gl.h>", "opengl"),
            # Network play is pure: the rules below it, the shell alone above it.
            ("netplay/session.cpp", '#include "app/shell.h"', "netplay -> app"),
            ("netplay/session.cpp", '#include "render/frame.h"', "netplay -> render"),
            ("netplay/session.h", '#include "platform/platform.h"', "netplay -> platform"),
            ("game/game.cpp", '#include "netplay/session.h"', "game -> netplay"),
            ("render/frame.cpp", '#include "netplay/input.h"', "render -> netplay"),
            ("audio/mixer.cpp", '#include "netplay/packet.h"', "audio -> netplay"),
            ("netplay/session.cpp", "#include <thread>", "threads"),
            ("netplay/session.cpp", "#include <sys/socket.h>", "sockets"),
            ("netplay/session.cpp", "#include <chrono>", "clock"),
            ("netplay/packet.cpp", "#include <GL/gl.h>", "opengl"),
            ("game/game.cpp", "#include <netinet/in.h>", "sockets"),
            # Portable code never reaches the backends' own shared parts or folders.
            ("app/window.cpp", '#include "platform/window_pixel_format.h"', "never a backend"),
            ("render/frame.cpp", '#include "platform/one_window.h"', "never a backend"),
            ("audio/sound_output.cpp", '#include "platform/sound_ring.h"', "never a backend"),
            ("app/main.cpp", '#include "platform/linux/linux_box_process.h"', "never a backend"),
            # A backend only translates: nothing above the platform layer.
            ("platform/sdl/sdl_platform.cpp", '#include "app/shell.h"', "platform -> app"),
            ("platform/web/web_platform.cpp", '#include "game/game.h"', "platform -> game"),
            ("platform/offscreen/offscreen_platform.cpp", '#include "render/frame.h"',
             "platform -> render"),
            ("platform/sdl/sdl_sound.cpp", '#include "audio/sound_output.h"', "platform -> audio"),
            ("platform/win32/win32_sound.cpp", '#include "music/module.h"', "platform -> music"),
            ("platform/posix/posix_threads.cpp", '#include "assets/embedded.h"',
             "platform -> assets"),
            ("platform/one_window.cpp", '#include "app/shell.h"', "platform -> app"),
            # Backends keep to their own folders, the shared parts to none of them.
            ("platform/web/web_events.cpp", '#include "platform/sdl/sdl_keys.h"',
             "another backend"),
            ("platform/linux/linux_box_process.cpp", '#include "platform/sdl/sdl_shared.h"',
             "another backend"),
            ("platform/one_window.cpp", '#include "platform/sdl/sdl_shared.h"',
             "never a backend"),
            # The interface, which portable code includes, names nothing of the backends.
            ("platform/platform.h", '#include "platform/one_window.h"', "backends' own part"),
            ("platform/sound.h", '#include "platform/web/ring_stream.h"', "never a backend"),
            ("platform/sound.h", "#include <SDL.h>", "os"),
            ("platform/threads.h", "#include <thread>", "threads"),
            ("platform/keys.h", "#include <GL/gl.h>", "opengl"),
        ]
        for name, line, why in breaches:
            with self.subTest(name=name, line=line):
                with SourceTree({name: "// a source\n" + line + "\n"}) as root:
                    problems = check_layers.check_tree(root)
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(name + ":2: "), problems[0])
                self.assertIn(why, problems[0])

    def test_downward_and_own_includes_pass(self):
        allowed = {
            "game/game.cpp": '#include "game/picture.h"\n#include "platform/keys.h"\n#include <cmath>',
            "music/replay.cpp": '#include "music/voice_sink.h"\n#include "module.h"\n#include <cstring>',
            "render/shapes.cpp": '#include "game/picture.h"\n#include "platform/platform.h"\n#include <GL/gl.h>',
            "audio/mixer.cpp": '#include "music/voice_sink.h"\n#include "platform/sound.h"\n#include <atomic>',
            "app/program.cpp": '#include "audio/music_service.h"\n#include "render/frame.h"',
            "app/network_game.cpp": '#include "netplay/session.h"',
            "netplay/session.cpp": '#include "netplay/packet.h"\n#include "game/game.h"\n'
                                   '#include "platform/keys.h"\n#include "input.h"\n'
                                   '#include <algorithm>',
            "platform/sdl/sdl_platform.cpp": '#include <SDL.h>\n#include "platform/one_window.h"\n'
                                             '#include "platform/sdl/sdl_shared.h"\n'
                                             '#include "sdl_keys.h"\n#include "platform/keys.h"',
            "platform/sdl/sdl_message_box.cpp": '#include "platform/linux/linux_box_process.h"',
            "platform/web/web_sound.cpp": '#include <emscripten.h>\n#include <atomic>\n'
                                          '#include "platform/sound_ring.h"',
            "platform/embedded/embedded_bitmaps.cpp": '#include "assets/embedded.h"',
            "platform/one_window.cpp": '#include "platform/window_pixel_format.h"',
            "platform/sound_ring.h": '#include "platform/sound.h"\n#include <cstdint>',
            "platform/sound.h": '#include "platform/platform.h"\n#include <cstdint>',
        }
        with SourceTree(allowed) as root:
            self.assertEqual(check_layers.check_tree(root), [])

    def test_command_line_reports_and_fails(self):
        with SourceTree({"music/a.cpp": '#include "audio/b.h"\n'}) as root:
            result = subprocess.run([sys.executable, check_layers.__file__, str(root)],
                                    capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("music/a.cpp:1: music/ must not include audio/b.h", result.stdout)


if __name__ == "__main__":
    unittest.main()
