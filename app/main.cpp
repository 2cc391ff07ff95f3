// The program entry: the system's entry point hands over to the shared program.
#include "app/shell.h"

#ifdef _WIN32
#include <windows.h>
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return app::programMain();
}
#else
int main() {
    return app::programMain();
}
#endif
