/* A stand-in for XInput in the Wine test: pad 0 is always plugged in and holds the buttons
   written, as a hexadecimal XInput button mask, in the file ZQ_FAKE_PAD names; every other pad
   is absent. Cross-built by the test and put beside the game, where it is found first. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

typedef struct {
    WORD buttons;
    BYTE leftTrigger, rightTrigger;
    SHORT thumbLX, thumbLY, thumbRX, thumbRY;
} Gamepad;

typedef struct {
    DWORD packetNumber;
    Gamepad gamepad;
} State;

__declspec(dllexport) DWORD WINAPI XInputGetState(DWORD user, State* state) {
    static DWORD packet = 0;
    const char* path = getenv("ZQ_FAKE_PAD");
    unsigned buttons = 0;
    FILE* file;
    if (user != 0) return ERROR_DEVICE_NOT_CONNECTED;
    if (path != NULL && (file = fopen(path, "r")) != NULL) {
        if (fscanf(file, "%x", &buttons) != 1) buttons = 0;
        fclose(file);
    }
    memset(state, 0, sizeof *state);
    state->packetNumber = ++packet;
    state->gamepad.buttons = (WORD)buttons;
    return ERROR_SUCCESS;
}
