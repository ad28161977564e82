# What `cmake --install` lays out, on every platform:
#   bin/cpureport(.exe), the decode library (api/CMakeLists.txt installs it:
#   include/cpuprobe_decode.h, cpuprobe_features.h, cpuprobe_decode.hpp and
#   its binaries), lib/cmake/cpuprobe/ (find_package(cpuprobe) ->
#   cpuprobe::decode, and more below), lib/pkgconfig/cpuprobe_decode.pc,
#   share/doc/cpuprobe/ (the consumers' README, LICENSE, CHANGELOG.md,
#   docs/ and examples/).
# On Windows it is one architecture's package, which is also that
# architecture's folder (x86/ or x64/) in the release archive, and adds
#   bin/cpuprobe.dll, include/cpuprobe.h,
#   lib/libcpuprobe.dll.a (GNU import library; MinGW builds only),
#   lib/cpuprobe.lib (MSVC import library), lib/cpuprobe.def,
#   cpuprobe::cpuprobe and cpuprobe::cpuprobe_headers in the CMake package,
#   lib/pkgconfig/cpuprobe.pc;
# the release archive holds share/doc/cpuprobe/ once, at its top.
# On Linux the decode library's package also gives cpuprobe::decode_static.
# Windows programs are installed as linked (a FILES-like rule), so that
# `--strip` cannot stamp the time into them: each is linked stripped already.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CPUPROBE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/cpuprobe)
# The pkg-config files find the prefix from where they lie.
file(RELATIVE_PATH CPUPROBE_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" CPUPROBE_PC_TO_PREFIX "${CPUPROBE_PC_TO_PREFIX}")

if(WIN32)
    # The RUNTIME rule only tells the export where the DLL lies; the copy
    # that is installed is the PROGRAMS rule below.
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
    configure_file(${PROJECT_SOURCE_DIR}/cmake/cpuprobe.pc.in ${PROJECT_BINARY_DIR}/cpuprobe.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/cpuprobe.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
    if(TARGET cpureport)
        install(PROGRAMS $<TARGET_FILE:cpureport> DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
elseif(TARGET cpureport)
    install(TARGETS cpureport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(TARGET cpuprobe_decode_shared)
    # A static link needs the C++ runtime named (Linux: -lstdc++ -lm); on
    # Windows there is only the DLL.
    set(CPUPROBE_DECODE_LIBS_PRIVATE "")
    if(NOT WIN32)
        list(TRANSFORM CPUPROBE_DECODE_CXX_RUNTIME PREPEND -l OUTPUT_VARIABLE libs)
        string(JOIN " " CPUPROBE_DECODE_LIBS_PRIVATE ${libs})
        set(CPUPROBE_DECODE_LIBS_PRIVATE "Libs.private: ${CPUPROBE_DECODE_LIBS_PRIVATE}")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/cpuprobe_decode.pc.in ${PROJECT_BINARY_DIR}/cpuprobe_decode.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/cpuprobe_decode.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

# The consumers' documents, laid out so that the README's paths hold here
# and at the top of the release archive alike: the documents a host author
# reads and every document they link to (tests/packaging and tests/install
# check that each link resolves inside the package).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.md ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/usage.md ${PROJECT_SOURCE_DIR}/docs/cpureport.md
    ${PROJECT_SOURCE_DIR}/docs/api.md ${PROJECT_SOURCE_DIR}/docs/names.md ${PROJECT_SOURCE_DIR}/docs/features.md
    ${PROJECT_SOURCE_DIR}/docs/linux.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
if(WIN32)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
    # The C# wrapper of the decode library, as source a .NET host compiles
    # in (docs/usage.md): it targets the DLLs beside it.
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/csharp/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/bindings/csharp)
else()
    # The other examples are hosts of the Windows DLL.
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/decode/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/decode)
endif()

if(NOT WIN32 AND NOT TARGET cpuprobe_decode_shared)
    return()  # no library to make a package of
endif()
if(WIN32)
    set(CPUPROBE_PACKAGE_FOR_WINDOWS TRUE)  # refuses hosts of other systems
else()
    set(CPUPROBE_PACKAGE_FOR_WINDOWS FALSE)  # refuses Windows hosts and other systems
endif()
install(EXPORT cpuprobeTargets NAMESPACE cpuprobe:: DESTINATION ${CPUPROBE_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/cpuprobeConfig.cmake.in
    ${PROJECT_BINARY_DIR}/cpuprobeConfig.cmake INSTALL_DESTINATION ${CPUPROBE_CMAKE_DIR}
    PATH_VARS CMAKE_INSTALL_LIBDIR)
# The package's version is the release's (project()); the decode interface
# carries its own (CPUPROBE_DECODE_VERSION, in cpuprobeConfig.cmake), and a
# release that changes the interface's major number changes its own.
# Not arch-independent: a 64-bit consumer must not take the 32-bit package.
# The release archive's top-level version file picks the consumer's folder
# first, so there each consumer meets the version file of its own bitness.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cpuprobeConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cpuprobeConfig.cmake ${PROJECT_BINARY_DIR}/cpuprobeConfigVersion.cmake
    DESTINATION ${CPUPROBE_CMAKE_DIR})
