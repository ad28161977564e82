# 32-bit Windows, MSVC style: clang-cl, lld-link and llvm-rc.
set(CPUPROBE_CLANG_CL_TRIPLE i686-pc-windows-msvc)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cl-common.cmake)
