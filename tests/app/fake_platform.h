// A scriptable stand-in for the platform layer: it records every call in order, fails the
// operations a test names, answers message boxes from a script and delivers queued messages.
#pragma once

#include "game/picture.h"
#include "platform/platform.h"
#include "render/look.h"

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct ShownBox {
    std::string text;
    std::string caption;
    platform::MessageButtons buttons;
    platform::MessageIcon icon;
};

struct FakePlatform {
    std::vector<std::string> calls; // operation names, in call order; boxes as "box:TEXT"
    std::set<std::string> failing;  // operations that report failure
    std::vector<ShownBox> boxes;    // every message box shown
    std::deque<platform::MessageAnswer> answers; // answers to Yes/No boxes, in order
    std::deque<platform::Message> queue;         // messages getMessage hands out before the quit
    // Run in order by getMessage in place of the queue's FAKE_MSG_ACTION messages: what happens
    // outside the window between two messages (a page around the game calling in).
    std::deque<std::function<void()>> actions;
    int quitCode = -1; // code of the last postQuitMessage, -1 if none
    int quitCount = 0;
    int defWindowProcCount = 0;
    int swapCount = 0;
    game::Picture lastPicture; // what the last frame drew, with its look
    render::Look lastLook;
    unsigned lastTimerPeriod = 0;
    unsigned lastCreateStyle = 0;
    unsigned lastCreateExStyle = 0;
    int lastCreateWidth = 0, lastCreateHeight = 0;
    unsigned lastStyle = 0, lastExStyle = 0; // what setWindowStyles was given last
    platform::Rect lastPlace;                // and setWindowPos, as a rectangle
    platform::Rect windowRect; // where the window stands: as made or placed, or as a test moves it
    platform::DisplayMode lastMode{};
    bool modeRequested = false;
    platform::PixelFormatDescriptor lastDescriptor{};
    platform::WindowProcedure procedure = nullptr;
    platform::WindowClass lastClass{};
    std::string lastClassName;
    std::string lastTitle;
    std::string lastCreateClassName;
    // What the scriptable drawing was asked for.
    int projectionWidth = -1, projectionHeight = -1;
    int projectionViewWidth = -1, projectionViewHeight = -1;
    int framesBegun = 0;

    bool fails(const char* operation) const { return failing.count(operation) != 0; }
    // Position of the first call with this name, or -1.
    int indexOf(const std::string& call) const;
    // Position of the last call with this name, or -1.
    int lastIndexOf(const std::string& call) const;
    bool called(const std::string& call) const { return indexOf(call) >= 0; }
};

// The frame a window adds around its client area, as a desktop's adjustWindowRectEx would: the
// fake grows a framed window's rectangle by these, so a window made from an unadjusted size is
// caught.
constexpr long FAKE_FRAME_LEFT = 8, FAKE_FRAME_TOP = 31, FAKE_FRAME_RIGHT = 8,
               FAKE_FRAME_BOTTOM = 8;

// A queued message that is never delivered: getMessage runs the next of fake.actions instead.
constexpr unsigned FAKE_MSG_ACTION = 0x7FFF0000;

extern FakePlatform fake;
// Clears the fake and the shell's static state between tests.
void resetFakePlatform();
