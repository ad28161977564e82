# GoogleTest built from source with the project's compiler (Debian ships only
# the sources for foreign targets). On Windows everything is linked statically
# so the test programs need no MinGW runtime DLLs under Wine.
set(CPUPROBE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${CPUPROBE_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${CPUPROBE_GOOGLETEST_SOURCE} (apt-get install googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${CPUPROBE_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# cpuprobe_add_gtest(NAME SOURCES... [LIBS ...]): a statically linked test
# program whose tests ctest runs one process each.
function(cpuprobe_add_gtest name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS")
    add_executable(${name} ${arg_SOURCES})
    target_compile_features(${name} PRIVATE cxx_std_17)
    target_link_libraries(${name} PRIVATE GTest::gtest_main cpuprobe_warnings ${arg_LIBS})
    if(WIN32)
        target_link_options(${name} PRIVATE -static)
    endif()
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        # Under Wine the tests are read from the sources, not listed by
        # running the program: ctest would otherwise start one Wine program
        # per test executable before any test, and a Wine start that fails
        # there (it has happened once in CI, with nothing printed) stops the
        # whole run instead of failing one test. The sources hold only TEST
        # and TEST_F, which this reading understands. The limit catches a
        # hang; it times nothing.
        gtest_add_tests(TARGET ${name} SOURCES ${arg_SOURCES} TEST_LIST tests)
        set_tests_properties(${tests} PROPERTIES TIMEOUT 120)
    elseif(NOT CMAKE_CROSSCOMPILING)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT 120)
    endif()
endfunction()
