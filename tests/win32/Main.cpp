// The Win32 window tests: the backend on its own, then the editor through
// the DLL beside this program. Needs a true-colour display (Xvfb with a
// 24-bit screen under Wine).
#include <windows.h>

#include <cstdio>

#include "tests/win32/WindowTestKit.h"

void runWindowServicesTests();

int main() {
    runWindowServicesTests();
    std::printf("%d checks passed, %d failed\n", kit::passed, kit::failed);
    return kit::failed == 0 ? 0 : 1;
}
