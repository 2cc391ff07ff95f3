"""The Windows download: the executable's own resources (its icon, its version information and the
font bitmap) read from the file, and the zip that scripts/build-windows.sh writes around it."""

import os
import re
import unittest
import zipfile

import pe_resources

EXE = os.environ.get("ZQ_WINDOWS_GAME", "")
ZIP = os.environ.get("ZQ_WINDOWS_ZIP", "")
VERSION = os.environ.get("ZQ_VERSION", "")
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
FONT_BITMAP_RESOURCE = 110


def source_file(*parts):
    with open(os.path.join(ROOT, *parts), "rb") as file:
        return file.read()


class ExecutableResourcesTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(EXE):
            raise AssertionError(f"no Windows executable at {EXE!r}")
        cls.resources = pe_resources.read_resources(EXE)

    def test_the_first_icon_group_is_the_committed_icon_at_every_size(self):
        groups = pe_resources.icon_groups(self.resources)
        self.assertTrue(groups, "the executable carries no icon")
        # Explorer shows the first group; numbered groups come after named ones, lowest first.
        name, images = groups[0]
        self.assertEqual(name, 1)
        self.assertEqual([(width, height) for width, height, _, _ in images],
                         [(size, size) for size in ICON_SIZES])
        for (width, _, bits, image), size in zip(images, ICON_SIZES):
            self.assertEqual(bits, 32, f"{width} pixels")
            self.assertEqual(image, source_file("assets", "icons", f"zomberquatix-{size}.png"),
                             f"the {size}-pixel icon is not assets/icons/zomberquatix-{size}.png")

    def test_the_version_information_names_the_game_and_its_version(self):
        self.assertRegex(VERSION, r"^\d+\.\d+\.\d+$")
        numbers = tuple(int(part) for part in VERSION.split(".")) + (0,)
        file_version, product_version, strings = pe_resources.version_info(self.resources)
        self.assertEqual(file_version, numbers)
        self.assertEqual(product_version, numbers)
        self.assertEqual(strings, {
            "CompanyName": "The Zomberquatix Team",
            "FileDescription": "Zomberquatix",
            "FileVersion": VERSION,
            "InternalName": "zomberquatix",
            "LegalCopyright": "Copyright (C) 2026 The Zomberquatix Team, zlib licence",
            "OriginalFilename": "zomberquatix.exe",
            "ProductName": "Zomberquatix",
            "ProductVersion": VERSION,
        })

    def test_the_font_bitmap_keeps_its_number(self):
        bitmaps = {name: data for (kind, name, _), data in self.resources.items()
                   if kind == pe_resources.RT_BITMAP}
        self.assertEqual(list(bitmaps), [FONT_BITMAP_RESOURCE])
        # A bitmap resource is the file without its 14-byte file header.
        self.assertEqual(bitmaps[FONT_BITMAP_RESOURCE], source_file("assets", "font.bmp")[14:])


class DownloadZipTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(ZIP):
            raise AssertionError(f"no Windows download at {ZIP!r}; scripts/build-windows.sh "
                                 "writes it")
        cls.archive = zipfile.ZipFile(ZIP)
        cls.folder = f"zomberquatix-{VERSION}/"

    @classmethod
    def tearDownClass(cls):
        cls.archive.close()

    def read(self, name):
        return self.archive.read(self.folder + name)

    def test_holds_the_game_its_readme_and_its_licence_in_one_folder(self):
        self.assertIsNone(self.archive.testzip())
        files = sorted(name for name in self.archive.namelist() if not name.endswith("/"))
        self.assertEqual(files, [self.folder + name
                                 for name in ("LICENSE.txt", "README.txt", "zomberquatix.exe")])
        with open(EXE, "rb") as exe:
            self.assertEqual(self.read("zomberquatix.exe"), exe.read(),
                             "the zip holds another build than the executable tested")

    def test_the_texts_have_windows_line_endings(self):
        for name, source in (("README.txt", ("scripts", "windows-readme.txt")),
                             ("LICENSE.txt", ("LICENSE",))):
            text = self.read(name)
            self.assertNotRegex(text, rb"[^\r]\n|^\n", f"{name} has a line ending in LF alone")
            self.assertTrue(text.endswith(b"\r\n"), name)
            self.assertEqual(text.replace(b"\r\n", b"\n"), source_file(*source), name)

    def test_the_readme_tells_how_to_play_with_keys_and_pads(self):
        readme = self.read("README.txt").decode("ascii")
        for words in ("zomberquatix.exe", "full screen", "F1 / F2", "Esc", "F12",
                      "Z or Left, C or Right", "X, Down, Ctrl or Space", "Keypad 2",
                      "first pad", "second pad", "d-pad or left stick", "A, B, X or Y",
                      "Start", "Back", "zlib", "LICENSE.txt"):
            self.assertIn(words, readme)
        self.assertFalse(re.search(r"[^\x20-\x7e\r\n]", readme), "plain ASCII for Notepad")


if __name__ == "__main__":
    unittest.main()
