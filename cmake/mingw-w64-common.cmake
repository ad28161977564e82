# Shared by the two MinGW-w64 toolchain files; they set CPUPROBE_MINGW_TRIPLE
# and CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: GoogleTest and std::thread need it; the DLL uses
# no threads and no runtime, so it is unaffected.
set(CMAKE_C_COMPILER   ${CPUPROBE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CPUPROBE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${CPUPROBE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CPUPROBE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)  # so hosts find an installed cpuprobe anywhere
