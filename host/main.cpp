// Elsewhere than Windows the process starts here and hands over to the GUI entry point. The demo takes no
// arguments: the command line is not passed on.
#include "platform/win32.h"

#ifndef _WIN32
int main() { return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, 0); }
#endif
