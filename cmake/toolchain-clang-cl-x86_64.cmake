# 64-bit Windows, MSVC style: clang-cl, lld-link and llvm-rc.
set(CPUPROBE_CLANG_CL_TRIPLE x86_64-pc-windows-msvc)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cl-common.cmake)
