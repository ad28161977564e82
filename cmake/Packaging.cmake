# What `cmake --install` lays out: one architecture's package, which is also
# that architecture's folder (x86/ or x64/) in the release archive:
#   bin/cpuprobe.dll, bin/cpureport.exe, include/cpuprobe.h,
#   lib/libcpuprobe.dll.a (GNU import library; MinGW builds only),
#   lib/cpuprobe.lib (MSVC import library), lib/cpuprobe.def,
#   lib/cmake/cpuprobe/ (find_package(cpuprobe) -> cpuprobe::cpuprobe),
#   lib/pkgconfig/cpuprobe.pc,
#   share/doc/cpuprobe/ (the consumers' README, LICENSE, CHANGELOG.md, docs/,
#   examples/), which the release archive holds once, at its top.
# Both programs are installed as linked (a FILES-like rule), so that
# `--strip` cannot stamp the time into them: each is linked stripped already.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CPUPROBE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/cpuprobe)

# The RUNTIME rule only tells the export where the DLL lies; the copy that
# is installed is the PROGRAMS rule below.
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
    install(PROGRAMS $<TARGET_FILE:cpureport> DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The consumers' documents, laid out so that the README's paths hold here
# and at the top of the release archive alike.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.md ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/usage.md ${PROJECT_SOURCE_DIR}/docs/cpureport.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

install(EXPORT cpuprobeTargets NAMESPACE cpuprobe:: DESTINATION ${CPUPROBE_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/cpuprobeConfig.cmake.in
    ${PROJECT_BINARY_DIR}/cpuprobeConfig.cmake INSTALL_DESTINATION ${CPUPROBE_CMAKE_DIR}
    PATH_VARS CMAKE_INSTALL_LIBDIR)
# Not arch-independent: a 64-bit consumer must not take the 32-bit package.
# The release archive's top-level version file picks the consumer's folder
# first, so there each consumer meets the version file of its own bitness.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cpuprobeConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cpuprobeConfig.cmake ${PROJECT_BINARY_DIR}/cpuprobeConfigVersion.cmake
    DESTINATION ${CPUPROBE_CMAKE_DIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/cpuprobe.pc.in ${PROJECT_BINARY_DIR}/cpuprobe.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cpuprobe.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
