// Virtual pads playing the game: SDL's virtual joysticks, through the SDL backend's messages, the
// shell's window procedure and KeyState, to the game's ships.
#include "app/shell.h"
#include "game/game.h"
#include "platform/platform.h"

#include "tests/platform/sdl_test_support.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace platform;

namespace {

LResult ignoreMessages(WindowHandle, unsigned, WParam, LParam) {
    return 0;
}

void unplugPad(SDL_Joystick* joystick) {
    SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (SDL_JoystickGetDeviceInstanceID(index) == instance) SDL_JoystickDetachVirtual(index);
}

class PadPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::memset(app::KeyState, 0, sizeof app::KeyState);
        play = game::Game{};
        game::seedRandom(play, 2026);
        game::resetGame(play);
        ASSERT_TRUE(registerClass(windowClass));
    }
    void TearDown() override { unregisterClass("OpenGL", getModuleHandle()); }

    // Hands every message that arrives until the loop has been quiet for 200 ms to the shell's
    // window procedure (frame ticks there are none: no window, no timer).
    void deliverMessages() {
        SDL_TimerID quiet = 0;
        auto armQuiet = [&quiet] {
            if (quiet != 0) SDL_RemoveTimer(quiet);
            quiet = sdl_test::quitAfter(200, 0);
        };
        armQuiet();
        Message message;
        while (getMessage(message)) {
            app::windowProc(message.window, message.message, message.wParam, message.lParam);
            armQuiet();
        }
    }

    // One frame of the game: it reads the keys and takes its step.
    void frame() { game::stepFrame(play, app::KeyState); }

    WindowClass windowClass{CLASS_STYLE_OWNDC, ignoreMessages, getModuleHandle(), "OpenGL"};
    game::Game play;
    game::GameState& gameState = play.state;
};

TEST_F(PadPlay, TwoPadsStartAGameMoveFireAndEndIt) {
    SDL_Joystick* first = sdl_test::plugInVirtualPad();
    SDL_Joystick* second = sdl_test::plugInVirtualPad();
    ASSERT_NE(first, nullptr) << SDL_GetError();
    ASSERT_NE(second, nullptr) << SDL_GetError();
    deliverMessages();

    // The second pad's Start: a two-player game.
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    deliverMessages();
    frame();
    ASSERT_EQ(gameState.running, 1);
    EXPECT_EQ(gameState.onePlayer, 0);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED);

    // Player 1 leans right on the stick and fires with A; player 2 goes left on the d-pad and
    // fires with Y.
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTX, 30000);
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_Y, SDL_PRESSED);
    deliverMessages();
    game::PlayerShip before[2] = {gameState.ships[0], gameState.ships[1]};
    frame();
    EXPECT_GT(gameState.ships[0].x, before[0].x);
    EXPECT_LT(gameState.ships[1].x, before[1].x);
    EXPECT_GE(gameState.ships[0].shot.y, 0) << "player 1's shot is in flight";
    EXPECT_GE(gameState.ships[1].shot.y, 0) << "player 2's shot is in flight";

    // Player 2 unplugs while holding left: the ship stops.
    unplugPad(second);
    deliverMessages();
    frame();
    EXPECT_EQ(gameState.ships[1].dx, 0);
    EXPECT_GT(gameState.ships[0].dx, 0);

    // Back on the first pad ends the game.
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_BACK, SDL_PRESSED);
    deliverMessages();
    frame();
    EXPECT_EQ(gameState.running, 0);
    unplugPad(first);
}

} // namespace
