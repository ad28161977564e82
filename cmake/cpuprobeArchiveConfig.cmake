# The release archive's top: one package per architecture lies below, x86/
# and x64/, each what `cmake --install` lays out. This loads the one of the
# consumer's bitness; cpuprobeConfigVersion.cmake beside this file has
# already refused a consumer that is neither 32- nor 64-bit.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    include(${CMAKE_CURRENT_LIST_DIR}/x86/lib/cmake/cpuprobe/cpuprobeConfig.cmake)
else()
    include(${CMAKE_CURRENT_LIST_DIR}/x64/lib/cmake/cpuprobe/cpuprobeConfig.cmake)
endif()
