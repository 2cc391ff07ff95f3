// A scriptable stand-in for the platform layer: it records every call in order, fails the
// operations a test names, answers message boxes from a script and delivers queued messages.
#pragma once

#include "platform/platform.h"

#include <deque>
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
    int quitCode = -1;                           // code of the last postQuitMessage, -1 if none
    int quitCount = 0;
    int defWindowProcCount = 0;
    int swapCount = 0;
    unsigned lastTimerPeriod = 0;
    unsigned lastCreateStyle = 0;
    unsigned lastCreateExStyle = 0;
    int lastCreateWidth = 0, lastCreateHeight = 0;
    platform::DisplayMode lastMode{};
    bool modeRequested = false;
    platform::PixelFormatDescriptor lastDescriptor{};
    platform::WindowProcedure procedure = nullptr;

    bool fails(const char* operation) const { return failing.count(operation) != 0; }
    // Position of the first call with this name, or -1.
    int indexOf(const std::string& call) const;
    bool called(const std::string& call) const { return indexOf(call) >= 0; }
};

extern FakePlatform fake;
// Clears the fake and the shell's static state between tests.
void resetFakePlatform();
