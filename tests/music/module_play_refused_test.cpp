// zq-module play when the system refuses the music thread what it needs to start (here its
// periodic timer; the same code 3 as a thread that cannot be made): the tool says so and fails,
// rather than showing a status line over silence. A fake sound device stands in for the real one.
#include "platform/threads.h"
#include "tests/audio/fake_sound.h"
#include "tools/zq-module/module_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The timer is refused; events and threads are the real ones.
std::uint32_t platform::timeSetEvent(std::uint32_t, EventHandle) {
    return 0;
}
void platform::timeKillEvent(std::uint32_t) {}

namespace {

std::string readAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, got);
    return text;
}

TEST(ModulePlayRefused, AMusicThreadThatCannotStartIsSaidAndIsAFailure) {
    resetFakeSound();
    std::vector<std::string> words = {"zq-module", "play", "--embedded"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int code = runModuleTool(static_cast<int>(argv.size()), argv.data(), out, err);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(readAll(err), "zq-module: cannot play (code 3)\n");
    EXPECT_EQ(readAll(out), "");
    std::fclose(out);
    std::fclose(err);
    // What the start had opened is given back.
    EXPECT_EQ(fakeSound.devices, 0);
    EXPECT_EQ(fakeSound.buffers, 0);
}

} // namespace
