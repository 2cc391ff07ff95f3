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
            "platform/sdl/sdl_platform.cpp": '#include <SDL.h>\n#include "app/shell.h"',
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
