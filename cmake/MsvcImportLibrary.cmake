# cpuprobe_msvc_import_library(TARGET DEF LIB): after each link of the DLL
# TARGET (MinGW), makes LIB, its import library for MSVC-style linkers
# (link, lld-link), from DEF, the export table the link wrote (with
# -Wl,--output-def, which names no library: the DLL's file name is given
# here). The GNU import library (lib<name>.dll.a) has no SafeSEH marker,
# so a 32-bit /SAFESEH link refuses it; llvm-dlltool's has. For i386 it
# prefixes the cdecl underscore to each symbol and imports the bare name,
# as cl expects.
function(cpuprobe_msvc_import_library target def lib)
    find_program(CPUPROBE_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-14 REQUIRED)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(machine i386)
    else()
        set(machine i386:x86-64)
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CPUPROBE_LLVM_DLLTOOL} -m ${machine} -D $<TARGET_FILE_NAME:${target}> -d ${def} -l ${lib}
        BYPRODUCTS ${lib}
        COMMENT "Making the MSVC import library ${lib}"
        VERBATIM)
endfunction()
