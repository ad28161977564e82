// MSVC-family compilers reference _fltused from every object that uses
// floating point; the C runtime defines it, and this DLL links none.
extern "C" int _fltused = 0;
