# What `cmake --install` lays out and `cpack` zips:
#   bin/cpuprobe.dll, bin/cpureport.exe, include/cpuprobe.h,
#   lib/libcpuprobe.dll.a (GNU import library; MinGW builds only),
#   lib/cpuprobe.lib (MSVC import library), lib/cpuprobe.def,
#   lib/cmake/cpuprobe/ (find_package(cpuprobe) -> cpuprobe::cpuprobe),
#   lib/pkgconfig/cpuprobe.pc, share/doc/cpuprobe/ (README.md, LICENSE, usage.md)
# `cmake --install --strip` strips cpureport.exe and leaves the DLL's bytes
# alone: it is linked stripped, and strip would stamp the time into it.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CPUPROBE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/cpuprobe)

# The RUNTIME rule only tells the export where the DLL lies; the copy that
# is installed is the FILES rule below, which --strip does not touch.
install(TARGETS cpuprobe cpuprobe_headers EXPORT cpuprobeTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cpuprobe_export_only EXCLUDE_FROM_ALL
    LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(PROGRAMS $<TARGET_FILE:cpuprobe> DESTINATION ${CMAKE_INSTALL_BINDIR})
if(CPUPROBE_MSVC_IMPORT_LIBRARY)
    install(FILES ${CPUPROBE_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
# For other tool chains' import libraries: lib /def:cpuprobe.def /machine:x86
install(FILES ${PROJECT_SOURCE_DIR}/Dlls/cpuprobe.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET cpureport)
    install(TARGETS cpureport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/docs/usage.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT cpuprobeTargets NAMESPACE cpuprobe:: DESTINATION ${CPUPROBE_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/cpuprobeConfig.cmake.in
    ${PROJECT_BINARY_DIR}/cpuprobeConfig.cmake INSTALL_DESTINATION ${CPUPROBE_CMAKE_DIR}
    PATH_VARS CMAKE_INSTALL_LIBDIR)
# Not arch-independent: a 64-bit consumer must not pick up the 32-bit package.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cpuprobeConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cpuprobeConfig.cmake ${PROJECT_BINARY_DIR}/cpuprobeConfigVersion.cmake
    DESTINATION ${CPUPROBE_CMAKE_DIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/cpuprobe.pc.in ${PROJECT_BINARY_DIR}/cpuprobe.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cpuprobe.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME cpuprobe)
set(CPACK_PACKAGE_VENDOR "The cpuprobe developers")
set(CPACK_PACKAGE_FILE_NAME cpuprobe-${PROJECT_VERSION}-${CPUPROBE_PLATFORM})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
