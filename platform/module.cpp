#include "platform/win32_standin.h"

// There is one module, the executable; its handle only has to be distinct from null.
HMODULE GetModuleHandleA(LPCSTR) {
    static int module;
    return reinterpret_cast<HMODULE>(&module);
}
