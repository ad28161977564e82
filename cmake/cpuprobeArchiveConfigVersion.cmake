# The release archive's top: the version file of the consumer's own
# architecture decides, so that neither folder refuses the other's consumer.
# A consumer of unknown bitness (no C or C++ enabled yet) can use neither DLL.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    include(${CMAKE_CURRENT_LIST_DIR}/x86/lib/cmake/cpuprobe/cpuprobeConfigVersion.cmake)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
    include(${CMAKE_CURRENT_LIST_DIR}/x64/lib/cmake/cpuprobe/cpuprobeConfigVersion.cmake)
else()
    include(${CMAKE_CURRENT_LIST_DIR}/x64/lib/cmake/cpuprobe/cpuprobeConfigVersion.cmake)
    set(PACKAGE_VERSION "${PACKAGE_VERSION} (32- and 64-bit: enable C or C++ before find_package)")
    set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
