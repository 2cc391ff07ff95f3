"""The Debian package as a player gets it: unpacked into a throwaway root, checked by Debian's
and the desktop's own validators, and the game started from there under Xvfb. Also the same
installation made with cmake --install into a prefix of the user's own."""

import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

from harness import ROOT, TITLE, Game, View, XServer, playfield_problems  # noqa: E402

PACKAGE_DIR = os.environ.get("ZQ_PACKAGE_DIR", os.path.join(ROOT, "build", "package"))
BUILD_DIR = os.environ.get("ZQ_BUILD_DIR", os.path.join(ROOT, "build", "release"))
CMAKE = os.environ.get("ZQ_CMAKE", "cmake")
VERSION = os.environ.get("ZQ_VERSION", "1.0.0")

TOOLS = ["zq-sim", "zq-shot", "zq-module", "zq-songc", "zq-font", "zq-icon"]
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
METAINFO = "usr/share/metainfo/example.zomberquatix.Zomberquatix.metainfo.xml"
DESKTOP_ENTRY = "usr/share/applications/zomberquatix.desktop"
QUESTION = "Start FullScreen?"


def package_path():
    found = glob.glob(os.path.join(PACKAGE_DIR, f"zomberquatix_{VERSION}_*.deb"))
    if len(found) != 1:
        raise AssertionError(f"expected one zomberquatix_{VERSION}_*.deb in {PACKAGE_DIR}, "
                             f"found {found}")
    return found[0]


def files_under(top):
    """Every file below top, as paths relative to it."""
    return sorted(os.path.relpath(os.path.join(folder, name), top)
                  for folder, _, names in os.walk(top) for name in names)


def png_size(path):
    with open(path, "rb") as picture:
        head = picture.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG picture")
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    with open(path) as entry:
        return dict(line.rstrip("\n").split("=", 1) for line in entry if "=" in line)


def rendered_manual(path):
    """The page as man shows it on an 80-column UTF-8 terminal, with groff's typographic hyphens
    and minus signs read as the hyphens they were typed as; and what groff warned about."""
    environment = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    warnings = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", path],
                              env=environment, capture_output=True, text=True)
    shown = subprocess.run(["man", "-E", "UTF-8", "-l", path], env=environment,
                           capture_output=True, text=True, check=True).stdout
    shown = re.sub(r".\x08", "", shown).replace("\u2010", "-").replace("\u2212", "-")
    return shown, warnings.returncode, warnings.stderr


def readme_controls():
    """The README's controls table as (keys, action) rows, whatever other columns it has."""
    with open(os.path.join(ROOT, "README.md")) as readme:
        text = readme.read()
    table = text.split("## Controls", 1)[1].strip().split("\n\n", 1)[0]
    rows = [[cell.strip() for cell in line.strip().strip("|").split("|")]
            for line in table.splitlines()]
    header = rows[0]
    key, action = header.index("Key"), header.index("Action")
    return [(row[key], row[action]) for row in rows[2:]]


def owning_packages(libraries):
    """The installed packages that hold each library file, by the library's name."""
    search = subprocess.run(["dpkg", "-S", *libraries], capture_output=True, text=True).stdout
    owners = {}
    for line in search.splitlines():
        packages, path = line.split(": ", 1)
        if os.path.basename(path) in libraries:
            owners.setdefault(os.path.basename(path), set()).update(
                package.strip().split(":")[0] for package in packages.split(","))
    return owners


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.package = package_path()
        cls.root = tempfile.mkdtemp(prefix="zq-root-")
        subprocess.run(["dpkg-deb", "-x", cls.package, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def installed(self, relative):
        return os.path.join(self.root, relative)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.package, name], check=True,
                              capture_output=True, text=True).stdout.strip()

    def test_lintian_reports_no_errors(self):
        result = subprocess.run(["lintian", "--fail-on", "error", self.package],
                                capture_output=True, text=True)
        report = result.stdout + result.stderr
        self.assertEqual([line for line in report.splitlines() if line.startswith("E:")], [],
                         report)
        self.assertEqual(result.returncode, 0, report)

    def test_control_names_the_version_section_architecture_and_every_library_used(self):
        architecture = subprocess.run(["dpkg", "--print-architecture"], check=True,
                                      capture_output=True, text=True).stdout.strip()
        self.assertEqual(self.field("Package"), "zomberquatix")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), architecture)
        self.assertEqual(self.field("Section"), "games")
        depends = {alternative.split()[0] for clause in self.field("Depends").split(",")
                   for alternative in clause.split("|")}
        needed = {}
        for program in ["usr/games/zomberquatix"] + [f"usr/bin/{tool}" for tool in TOOLS]:
            dynamic = subprocess.run(["readelf", "-d", self.installed(program)], check=True,
                                     capture_output=True, text=True).stdout
            for library in re.findall(r"\(NEEDED\).*\[(.+)\]", dynamic):
                needed.setdefault(library, []).append(program)
        owners = owning_packages(needed)
        for library, programs in needed.items():
            self.assertTrue(owners.get(library, set()) & depends,
                            f"{programs} need {library} (from {owners.get(library)}), "
                            f"Depends: {depends}")

    def test_programs_and_data_are_where_a_desktop_looks(self):
        for program in ["usr/games/zomberquatix"] + [f"usr/bin/{tool}" for tool in TOOLS]:
            self.assertTrue(os.access(self.installed(program), os.X_OK), program)
        for page in ["usr/share/man/man6/zomberquatix.6.gz"] + [
                f"usr/share/man/man1/{tool}.1.gz" for tool in TOOLS]:
            self.assertTrue(os.path.isfile(self.installed(page)), page)
        for data in [DESKTOP_ENTRY, METAINFO, "usr/share/doc/zomberquatix/copyright"]:
            self.assertTrue(os.path.isfile(self.installed(data)), data)

    def test_the_copyright_holds_the_licence(self):
        with open(self.installed("usr/share/doc/zomberquatix/copyright")) as copyright_file:
            text = copyright_file.read()
        with open(os.path.join(ROOT, "LICENSE")) as licence_file:
            licence = licence_file.read().split("\n", 1)[1]
        self.assertTrue(text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nLicense: Zlib\n", text)
        body = text.split("\nLicense: Zlib\n", 1)[1]
        unfolded = "\n".join("" if line == " ." else line[1:] for line in body.splitlines())
        self.assertEqual(unfolded.strip(), licence.strip())

    def test_the_menu_entry_validates_and_starts_the_installed_game(self):
        path = self.installed(DESKTOP_ENTRY)
        result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        entry = desktop_entry(path)
        self.assertEqual(entry["Exec"], "zomberquatix")
        self.assertTrue(os.access(self.installed("usr/games/" + entry["Exec"]), os.X_OK))
        self.assertEqual(entry["Icon"], "zomberquatix")
        self.assertEqual(entry["Categories"], "Game;ArcadeGame;")

    def test_the_appstream_metadata_validates_and_shows_the_readme_pictures(self):
        path = self.installed(METAINFO)
        result = subprocess.run(["appstreamcli", "validate", "--no-net", path],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(path) as metainfo:
            text = metainfo.read()
        self.assertIn('<launchable type="desktop-id">zomberquatix.desktop</launchable>', text)
        self.assertIn(f'<release version="{VERSION}"', text)
        with open(os.path.join(ROOT, "README.md")) as readme:
            pictures = re.findall(r"!\[[^]]*\]\(docs/screens/([^)]+)\)", readme.read())
        shown = re.findall(r"<image[^>]*>https://[^<]*/screens/([^<]+)</image>", text)
        self.assertEqual(shown, pictures)

    def test_the_manual_pages_render_with_their_sections(self):
        pages = {"man6/zomberquatix.6.gz": ["NAME", "SYNOPSIS", "DESCRIPTION", "KEYBOARD",
                                            "GAMEPADS", "FILES", "EXIT STATUS", "SEE ALSO"]}
        for tool in TOOLS:
            pages[f"man1/{tool}.1.gz"] = ["NAME", "SYNOPSIS", "DESCRIPTION", "SEE ALSO"]
        for page, sections in pages.items():
            with self.subTest(page=page):
                shown, code, warnings = rendered_manual(self.installed("usr/share/man/" + page))
                self.assertEqual((code, warnings), (0, ""))
                headings = re.findall(r"^([A-Z][A-Z ]+)$", shown, re.M)
                self.assertEqual([h for h in headings if h in sections], sections, shown)
                footer = shown.rstrip().splitlines()[-1]
                self.assertIn(VERSION, footer)
                if page.startswith("man1/"):
                    # The name line describes the tool, not help2man's placeholder.
                    name = page[5:-5]
                    self.assertRegex(shown, rf"\n\s+{name}\s+-\s+[a-z]")
                    self.assertNotIn("manual page for", shown)

    def test_the_game_manual_has_the_start_up_question_and_the_readme_controls(self):
        shown, _, _ = rendered_manual(self.installed("usr/share/man/man6/zomberquatix.6.gz"))
        self.assertIn(f"“{QUESTION}”", shown)
        lines = [" ".join(line.split()) for line in shown.splitlines()]
        for keys, action in readme_controls():
            with self.subTest(keys=keys):
                self.assertIn(f"{keys} {action}", lines)

    def test_every_icon_size_is_in_the_hicolor_theme(self):
        sources = glob.glob(os.path.join(ROOT, "assets", "icons", "zomberquatix-*.png"))
        self.assertTrue(sources, "assets/icons holds no zomberquatix-N.png icons")
        for size in ICON_SIZES:
            with self.subTest(size=size):
                icon = self.installed(
                    f"usr/share/icons/hicolor/{size}x{size}/apps/zomberquatix.png")
                self.assertTrue(os.path.isfile(icon), f"no {size}x{size} icon")
                self.assertEqual(png_size(icon), (size, size))
        scalable = "usr/share/icons/hicolor/scalable/apps/zomberquatix.svg"
        self.assertEqual(os.path.isfile(self.installed(scalable)),
                         os.path.isfile(os.path.join(ROOT, "assets", "icons", "zomberquatix.svg")))

    def test_the_installed_game_shows_the_playfield_and_quits_on_f12(self):
        server = XServer()
        self.addCleanup(server.stop)
        sound = tempfile.NamedTemporaryFile(prefix="zq-audio-", suffix=".raw")
        self.addCleanup(sound.close)
        # Started from the unpacked root, the game has only what the package brought: its font
        # and song are inside the executable.
        game = Game(server, command=[self.installed("usr/games/zomberquatix")],
                    env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": sound.name})
        self.addCleanup(game.kill)
        question = server.wait_for_window(QUESTION)
        server.press(question[0], "Escape")
        window = server.wait_for_window(TITLE)
        self.assertIsNone(game.wait_exit(1.0), game.log())
        self.assertEqual(window[2:4], (800, 600))
        shot = server.screenshot("installed-game")
        self.assertEqual(playfield_problems(View(shot, window)), [])
        server.press(window[0], "F12")
        self.assertEqual(game.wait_exit(2.0), 0, game.log())
        self.assertGreater(os.path.getsize(sound.name), 0, "no music was played")


class LocalInstallTest(unittest.TestCase):
    """cmake --install into a prefix of the user's own puts the same files where the package
    puts them under /usr, with a menu entry that names the game by its full path."""

    def test_a_user_prefix_gets_the_package_files_and_a_working_menu_entry(self):
        prefix = tempfile.mkdtemp(prefix="zq-home local-")
        self.addCleanup(shutil.rmtree, prefix)
        root = tempfile.mkdtemp(prefix="zq-root-")
        self.addCleanup(shutil.rmtree, root)
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix], check=True,
                       capture_output=True)
        subprocess.run(["dpkg-deb", "-x", package_path(), root], check=True)
        self.assertEqual(files_under(prefix), files_under(os.path.join(root, "usr")))
        entry_path = os.path.join(prefix, "share/applications/zomberquatix.desktop")
        result = subprocess.run(["desktop-file-validate", entry_path], capture_output=True,
                                text=True)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        self.assertEqual(desktop_entry(entry_path)["Exec"],
                         f'"{os.path.join(prefix, "games", "zomberquatix")}"')


if __name__ == "__main__":
    unittest.main()
