// The two processor instructions the library wraps, one header per compiler
// family so neither carries the other's intrinsics.
#pragma once

#if defined(_MSC_VER)
#include "cpu_instructions_msvc.h"
#elif defined(__GNUC__) || defined(__clang__)
#include "cpu_instructions_gcc.h"
#else
#error "cpuprobe needs MSVC, GCC or Clang intrinsics for CPUID and RDTSC"
#endif
