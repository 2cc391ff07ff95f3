// zq-shot: the game run as zq-sim runs it, drawn offscreen and written as a PNG. The pictures are
// checked where the camera puts things, and the balls where zq-sim says they are.
#include "tests/render/projection.h"
#include "tests/support/recorded_run.h"
#include "tests/support/tool_run.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string ZQ_SHOT = ZQ_SHOT_PATH;
const std::string ZQ_SIM = ZQ_SIM_PATH;

std::string tempPath(const std::string& name) {
    return testing::TempDir() + "zq_shot_test_" + std::to_string(getpid()) + "_" + name;
}

using test_files::ToolRun;

ToolRun run(const std::string& program, const std::string& arguments) {
    return test_files::runCommand(test_files::shellQuoted(program) + " " + arguments);
}

// An RGB picture read back from a PNG, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const {
        std::size_t offset = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[offset], rgb[offset + 1], rgb[offset + 2]};
    }
    Rgb at(ScreenPoint point) const {
        return at(static_cast<int>(point.x), static_cast<int>(point.y));
    }
};

bool readPng(const std::string& path, Picture& picture, png_uint_32* format = nullptr) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    if (format) *format = image.format;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

Picture shoot(const std::string& arguments) {
    std::string out = tempPath("shot.png");
    ToolRun result = run(ZQ_SHOT, arguments + " --out '" + out + "'");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    Picture picture;
    png_uint_32 format = 0;
    EXPECT_TRUE(readPng(out, picture, &format));
    EXPECT_EQ(format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    std::remove(out.c_str());
    return picture;
}

std::string writeKeys(const std::string& name, const std::string& text) {
    std::string path = tempPath(name);
    std::ofstream(path) << text;
    return path;
}

// The ball colours by index, as bytes.
const Rgb BALL_COLOURS[11] = {{0, 0, 0},      {255, 255, 0},  {255, 0, 255}, {0, 255, 255},
                              {255, 0, 0},    {0, 255, 0},    {0, 0, 255},   {128, 64, 255},
                              {96, 255, 208}, {255, 64, 128}, {255, 144, 32}};

// World point of a playfield position.
WorldPoint world(double x, double y, double z = 0.0) {
    return {0.01 * x, -0.01 * y, z};
}

TEST(ZqShot, TheAttractScreenShowsFrameTitleAndScores) {
    Picture picture = shoot("--seed 1 --frames 30");
    ASSERT_EQ(picture.width, 800);
    ASSERT_EQ(picture.height, 600);

    // The front faces of the walls, at z = 0.5, carry the 0.9 shade of white; the band 0.9 of
    // light blue.
    const Rgb wallFront{230, 230, 230};
    EXPECT_TRUE(near(picture.at(project(world(400, 2.5, 0.5))), wallFront, 2));
    EXPECT_TRUE(near(picture.at(project(world(2.5, 300, 0.5))), wallFront, 2));
    EXPECT_TRUE(near(picture.at(project(world(400, 563, 0.5))), Rgb{115, 115, 230}, 2));

    // The title, white at z = 2 with size 0.4, has lit grey glyph pixels around the centre of
    // its first letter; the score line below the playfield likewise.
    auto litAround = [&](WorldPoint centre, double half) {
        ScreenPoint a = project({centre.x - half, centre.y + half, centre.z});
        ScreenPoint b = project({centre.x + half, centre.y - half, centre.z});
        int lit = 0;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) {
                Rgb c = picture.at(x, y);
                if (c.r > 120 && c.r == c.g && c.g == c.b) ++lit;
            }
        return lit;
    };
    EXPECT_GT(litAround({1.8, -2.0, 2.0}, 0.2), 100);
    EXPECT_GT(litAround({0.1125, -6.1, 0.0}, 0.1), 40);
    EXPECT_GT(litAround({5.8875, -6.1, 0.0}, 0.1), 40); // P2 after the start-up reset
}

// Whether the colour shows anywhere within two pixels of the point.
bool showsNear(const Picture& picture, ScreenPoint point, Rgb colour, int tolerance) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (near(picture.at(static_cast<int>(point.x) + dx, static_cast<int>(point.y) + dy),
                     colour, tolerance))
                return true;
    return false;
}

std::vector<int> numbers(const std::string& text) {
    std::vector<int> values;
    std::regex number(R"(-?\d+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
         it != std::sregex_iterator(); ++it)
        values.push_back(std::stoi(it->str()));
    return values;
}

TEST(ZqShot, DrawsTheGameWhereZqSimPutsIt) {
    // F1 starts a one-player game, the ship moves right for 50 frames, then fires.
    std::string keys = writeKeys("keys.txt", "# a short game\n1 0x70 1\n2 0x70 0\n10 0x27 1\n"
                                             "60 0x27 0\n130 0x58 1\n");
    const std::string arguments = "--seed 5 --frames 140 --keys '" + keys + "'";
    Picture picture = shoot(arguments);
    ToolRun sim = run(ZQ_SIM, arguments);
    std::remove(keys.c_str());
    ASSERT_EQ(sim.exitCode, 0) << sim.err;

    std::string last = sim.out.substr(sim.out.rfind("{\"frame\":140,"));
    std::smatch part;
    ASSERT_TRUE(
        std::regex_search(last, part, std::regex(R"("balls":\[(.*)\],"ships":\[(.*)\]\})")));
    std::vector<int> balls = numbers(part[1].str());
    std::vector<int> ships = numbers(part[2].str());
    ASSERT_EQ(balls.size(), 11u * 7u);
    ASSERT_EQ(ships.size(), 2u * 8u);

    // Player 1's ship: the full-colour face of its centre pyramid, a little above the base.
    int shipX = ships[0];
    int shipY = ships[1];
    EXPECT_GT(shipX, 150) << "the ship has moved right";
    EXPECT_TRUE(showsNear(picture, project(world(shipX, shipY - 10, 0.05)), {128, 255, 191}, 3));

    // Every ball in play shows its colour at its centre.
    int inPlay = 0;
    for (int i = 0; i < 11; ++i) {
        const int* ball = &balls[i * 7];
        if (ball[6] != 0) continue;
        ++inPlay;
        EXPECT_TRUE(
            showsNear(picture, project(world(ball[0] + 12.5, ball[1] + 12.5)), BALL_COLOURS[i], 3))
            << "ball " << i << " at " << ball[0] << "," << ball[1];
    }
    EXPECT_GE(inPlay, 1);

    // The shot in flight: its pale core on the shot's centre line.
    int shotX = ships[6];
    int shotY = ships[7];
    ASSERT_GT(shotY, 0) << "the shot is in flight";
    EXPECT_TRUE(showsNear(picture, project(world(shotX, shotY)), {204, 230, 255}, 3));

    // A one-player game shows no second score and no title.
    EXPECT_TRUE(near(picture.at(project({4.0, -2.0, 2.0})), {0, 0, 77}, 2));
    for (double x = 5.8; x < 7.9; x += 0.05)
        EXPECT_TRUE(near(picture.at(project({x, -6.1, 0.0})), {0, 0, 0}, 0)) << x;
}

TEST(ZqShot, SameRunSamePictureOtherSeedOtherPicture) {
    std::string a = tempPath("a.png");
    std::string b = tempPath("b.png");
    std::string c = tempPath("c.png");
    ASSERT_EQ(run(ZQ_SHOT, "--seed 9 --frames 20 --out '" + a + "'").exitCode, 0);
    ASSERT_EQ(run(ZQ_SHOT, "--out '" + b + "' --frames 20 --seed 9").exitCode, 0);
    ASSERT_EQ(run(ZQ_SHOT, "--seed 10 --frames 20 --out '" + c + "'").exitCode, 0);
    EXPECT_EQ(test_files::readFile(a), test_files::readFile(b));
    EXPECT_NE(test_files::readFile(a), test_files::readFile(c));
    for (const std::string& path : {a, b, c}) std::remove(path.c_str());
}

TEST(ZqShot, RefusesBadCommandLinesAndFiles) {
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    std::string badKeys = writeKeys("bad.txt", "1 0x70 1\n2 F1 0\n");
    std::string out = tempPath("never.png");
    const Case cases[] = {
        {"--seed 1 --frames 3", 2, "zq-shot: --out is required"},
        {"--seed 1 --frames 0 --out '" + out + "'", 2, "zq-shot: --frames needs at least 1"},
        {"--seed x --frames 3 --out '" + out + "'", 2, "zq-shot: --seed needs"},
        {"--frames 3 --out '" + out + "'", 2, "zq-shot: --seed is required"},
        {"--seed 1 --frames 3 --out", 2, "zq-shot: --out needs a value"},
        {"--seed 1 --frames 3 --out '" + out + "' --out '" + out + "'", 2, "--out given twice"},
        {"--seed 1 --frames 3 --bogus 1 --out '" + out + "'", 2, "unknown argument '--bogus'"},
        {"--seed 1 --frames 3 --keys '" + badKeys + "' --out '" + out + "'", 2,
         badKeys + ":2: key 'F1'"},
        {"--seed 1 --frames 3 --keys /no/such/keys --out '" + out + "'", 1, "/no/such/keys: "},
        {"--seed 1 --frames 3 --out /no/such/dir/shot.png", 1, "zq-shot: cannot write"},
        {"--seed 1 --frames 1 --out - > /dev/full", 1,
         "zq-shot: cannot write to standard output: No space left on device\n"},
    };
    for (const Case& c : cases) {
        ToolRun result = run(ZQ_SHOT, c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << "\n"
                                                                 << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(std::ifstream(out).good());
    std::remove(badKeys.c_str());

    ToolRun help = run(ZQ_SHOT, "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(
        help.out.rfind("Usage: zq-shot --seed S --frames N [--keys FILE] --out FILE.png\n", 0), 0u);
}

// Player 1 starts, steers right and fires while the balls fall in: a frame with ships, balls
// and shots to draw.
const char* const REPLAYED_KEYS = "1 0x70 1\n2 0x70 0\n10 0x27 1\n60 0x27 0\n100 0x58 1\n";

TEST(ZqShotReplay, DrawsTheSamePixelsAsTheSeedAndKeysItRecorded) {
    const std::string keys = writeKeys("replayed.keys", REPLAYED_KEYS);
    const test_files::RecordedRun recorded = test_files::recordRun(5, REPLAYED_KEYS, 150);
    const std::string recording = writeKeys("replayed.rec", recorded.text);
    // A frame between checks, a frame with a check, and the last frame by default.
    const std::pair<std::string, std::string> cases[] = {
        {"--seed 5 --frames 130 --keys '" + keys + "'",
         "--replay '" + recording + "' --frames 130"},
        {"--keys '" + keys + "' --frames 120 --seed 5",
         "--frames 120 --replay '" + recording + "'"},
        {"--seed 5 --frames 150 --keys '" + keys + "'", "--replay '" + recording + "'"},
    };
    for (const auto& [live, replay] : cases) {
        SCOPED_TRACE(replay);
        const Picture fromKeys = shoot(live);
        const Picture replayed = shoot(replay);
        ASSERT_EQ(replayed.rgb.size(), static_cast<std::size_t>(800 * 600 * 3));
        EXPECT_TRUE(replayed.rgb == fromKeys.rgb);
    }
    // Not a picture that every run draws alike: another seed's differs.
    EXPECT_FALSE(shoot("--seed 6 --frames 130 --keys '" + keys + "'").rgb ==
                 shoot("--replay '" + recording + "' --frames 130").rgb);
    std::remove(keys.c_str());
    std::remove(recording.c_str());
}

TEST(ZqShotReplay, RefusesRecordingsOutOfStepOrWithoutTheFrame) {
    const test_files::RecordedRun recorded = test_files::recordRun(5, REPLAYED_KEYS, 150);
    // Right let go a frame early: out of step at the check of frame 60.
    const std::string moved = writeKeys(
        "moved.rec", test_files::withReplaced(recorded.text, "60 0x27 0\n", "59 0x27 0\n"));
    const std::string recording = writeKeys("whole.rec", recorded.text);
    const std::string reset = writeKeys(
        "reset.rec", "zomberquatix-recording 1 rules 1 seed 5\n# nothing but the reset game\n");
    const std::string bad =
        writeKeys("bad.rec", "zomberquatix-recording 1 rules 1 seed 5\n0 1 1\n");
    const std::string out = tempPath("never.png");
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"--replay '" + moved + "' --frames 150", 1,
         "zq-shot: " + moved + ": out of step at frame 60 (recorded "},
        // Frame 59 comes before the check that finds it out of step: it is refused all the same.
        {"--replay '" + moved + "' --frames 59", 1,
         "zq-shot: " + moved + ": out of step at frame 60"},
        {"--replay '" + recording + "' --frames 151", 2,
         "zq-shot: --frames 151 is past the end of " + recording + ", which ends at frame 150\n"},
        {"--replay '" + reset + "'", 2,
         "zq-shot: " + reset + " ends at frame 0: it has no frame to draw\n"},
        {"--replay '" + bad + "'", 2, "zq-shot: " + bad + ":2: frame must be at least 1\n"},
        {"--replay /no/such.rec", 1, "zq-shot: cannot read /no/such.rec: No such file"},
        {"--replay '" + recording + "' --seed 5", 2,
         "zq-shot: --replay and --seed cannot be used together"},
    };
    for (const Case& c : cases) {
        ToolRun result = run(ZQ_SHOT, c.arguments + " --out '" + out + "'");
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << "\n" << result.err;
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << c.arguments << "\n" << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(std::ifstream(out).good()) << c.arguments;
    }

    // The picture is never written over the recording it comes from.
    const std::string before = test_files::readFile(recording);
    ToolRun over =
        run(ZQ_SHOT, "--replay '" + recording + "' --frames 1 --out '" + recording + "'");
    EXPECT_EQ(over.exitCode, 1);
    EXPECT_NE(over.err.find("refusing to write"), std::string::npos) << over.err;
    EXPECT_EQ(test_files::readFile(recording), before);

    ToolRun help = run(ZQ_SHOT, "--help");
    EXPECT_NE(help.out.find("\n  or:  zq-shot --replay FILE [--frames N] --out FILE.png\n"),
              std::string::npos);
    for (const std::string& path : {moved, recording, reset, bad}) std::remove(path.c_str());
}

} // namespace
