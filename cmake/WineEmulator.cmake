# Lets ctest run the 64-bit programs under Wine. 32-bit programs get no
# emulator: these machines cannot execute 32-bit x86 code, so the 32-bit
# build is tested by reading and emulating its image instead.
if(CMAKE_CROSSCOMPILING AND CPUPROBE_PLATFORM STREQUAL "win64" AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(CPUPROBE_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
    find_program(CPUPROBE_WINE64 NAMES wine64)
    if(CPUPROBE_WINE64)
        set(CPUPROBE_WINE_PREFIX ${PROJECT_BINARY_DIR}/wineprefix)
        set(CMAKE_CROSSCOMPILING_EMULATOR
            ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh ${CPUPROBE_WINE_PREFIX})
    else()
        message(STATUS "wine64 not found: the Windows programs will be built but not run")
    endif()
endif()
