# Shared by the two clang-cl toolchain files: MSVC-style builds (clang-cl,
# lld-link, llvm-rc) on Linux, with no Windows SDK. They set
# CPUPROBE_CLANG_CL_TRIPLE and CMAKE_SYSTEM_PROCESSOR first.
#
# What stands in for the SDK:
# - headers: Wine's (Debian's libwine-dev), which declare what the DLL uses;
# - import libraries: made here with llvm-dlltool from kernel32-imports.def,
#   the few KERNEL32 functions this project's MSVC-style code calls.
# No C runtime exists for this target, so only code that needs none links.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 10.0)

find_program(CPUPROBE_CLANG_CL NAMES clang-cl clang-cl-16 clang-cl-14 REQUIRED)
# lld 16 or later: lld 14 writes the export table with ordinal base 0 and an
# empty slot 0, which resolves the same but differs from the MinGW build's.
find_program(CPUPROBE_LLD_LINK NAMES lld-link-16 lld-link REQUIRED)
find_program(CPUPROBE_LLVM_RC NAMES llvm-rc llvm-rc-16 llvm-rc-14 REQUIRED)
find_program(CPUPROBE_LLVM_LIB NAMES llvm-lib llvm-lib-16 llvm-lib-14 REQUIRED)
find_program(CPUPROBE_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-14 REQUIRED)

set(CMAKE_C_COMPILER ${CPUPROBE_CLANG_CL})
set(CMAKE_CXX_COMPILER ${CPUPROBE_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET ${CPUPROBE_CLANG_CL_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${CPUPROBE_CLANG_CL_TRIPLE})
set(CMAKE_RC_COMPILER ${CPUPROBE_LLVM_RC})
set(CMAKE_LINKER ${CPUPROBE_LLD_LINK})
set(CMAKE_AR ${CPUPROBE_LLVM_LIB})

# The compiler checks cannot link a program: there is no CRT to link.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CPUPROBE_WINE_INCLUDE /usr/include/wine/wine CACHE PATH "Wine's development headers (libwine-dev)")
if(NOT EXISTS ${CPUPROBE_WINE_INCLUDE}/windows/windows.h)
    message(WARNING "No Windows headers in ${CPUPROBE_WINE_INCLUDE} (apt-get install libwine-dev): "
        "only code that includes none will build")
endif()
# Wine's winnt.h defines, as inline functions, Interlocked helpers that
# clang-cl knows as builtins ("definition of builtin function"); these names
# give Wine's own versions other names. Nothing here calls them.
if(CPUPROBE_CLANG_CL_TRIPLE MATCHES "^x86_64")
    set(cpuprobe_wine_renames _InterlockedCompareExchange128)
else()
    set(cpuprobe_wine_renames _InterlockedAnd64 _InterlockedCompareExchangePointer
        _InterlockedExchangeAdd64 _InterlockedExchangePointer _InterlockedIncrement64
        _InterlockedDecrement64 _InterlockedOr64 _InterlockedXor64)
endif()
set(cpuprobe_sdk_flags "-imsvc ${CPUPROBE_WINE_INCLUDE}/windows -imsvc ${CPUPROBE_WINE_INCLUDE}/msvcrt")
foreach(name IN LISTS cpuprobe_wine_renames)
    string(APPEND cpuprobe_sdk_flags " -D${name}=wine${name}")
endforeach()
set(CMAKE_C_FLAGS_INIT "${cpuprobe_sdk_flags}")
set(CMAKE_CXX_FLAGS_INIT "${cpuprobe_sdk_flags}")
set(CMAKE_RC_FLAGS_INIT "-I ${CPUPROBE_WINE_INCLUDE}/windows -I ${CPUPROBE_WINE_INCLUDE}/msvcrt")

# kernel32.lib, as the SDK would have it. On x86 the WINAPI names carry
# their @bytes decoration, which -k keeps out of the imported name.
set(cpuprobe_sdk_lib_dir ${CMAKE_BINARY_DIR}/clang-cl-sdk)
file(MAKE_DIRECTORY ${cpuprobe_sdk_lib_dir})
file(READ ${CMAKE_CURRENT_LIST_DIR}/kernel32-imports.def cpuprobe_kernel32_def)
if(CPUPROBE_CLANG_CL_TRIPLE MATCHES "^x86_64")
    string(REGEX REPLACE "@[0-9]+" "" cpuprobe_kernel32_def "${cpuprobe_kernel32_def}")
    set(cpuprobe_dlltool_options -m i386:x86-64)
else()
    set(cpuprobe_dlltool_options -m i386 -k)
endif()
file(WRITE ${cpuprobe_sdk_lib_dir}/kernel32.def "${cpuprobe_kernel32_def}")
execute_process(
    COMMAND ${CPUPROBE_LLVM_DLLTOOL} ${cpuprobe_dlltool_options}
        -d ${cpuprobe_sdk_lib_dir}/kernel32.def -l ${cpuprobe_sdk_lib_dir}/kernel32.lib
    RESULT_VARIABLE cpuprobe_dlltool_result)
if(NOT cpuprobe_dlltool_result EQUAL 0)
    message(FATAL_ERROR "llvm-dlltool could not make kernel32.lib")
endif()
# No manifest: there is no manifest tool here, and the MinGW builds embed none.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "/libpath:${cpuprobe_sdk_lib_dir} /MANIFEST:NO")
endforeach()
# The SDK's default list names libraries that do not exist here.
set(CMAKE_C_STANDARD_LIBRARIES "kernel32.lib" CACHE STRING "Libraries linked by default")
set(CMAKE_CXX_STANDARD_LIBRARIES "kernel32.lib" CACHE STRING "Libraries linked by default")
