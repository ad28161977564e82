// Load entry. The DLL is linked without a C runtime, so this is the entry
// point itself: there is nothing to initialise and nothing to release.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
