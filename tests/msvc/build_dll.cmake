# Configures and builds the DLL with an MSVC-style preset into BINARY_DIR:
#   cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DPRESET=msvc-win32 -P build_dll.cmake
foreach(step
        "--preset;${PRESET};-S;${SOURCE_DIR};-B;${BINARY_DIR}"
        "--build;${BINARY_DIR};--target;cpuprobe")
    execute_process(COMMAND ${CMAKE_COMMAND} ${step} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cmake ${step} failed")
    endif()
endforeach()
