# Assembles the release from two installs (scripts/release.sh makes them):
#   cmake -DSTAGE=DIR -DSOURCE_DIR=DIR -DOUT_DIR=DIR -P ReleasePackages.cmake
# STAGE holds win32/ and win64/, each a `cmake --install --strip` prefix.
# Writes OUT_DIR/cpuprobe-<version>.zip and OUT_DIR/cpuprobe.<version>.nupkg.
cmake_minimum_required(VERSION 3.25)

# The version is the installed package's own, so it cannot drift from CMake's.
function(read_package_version prefix out)
    file(STRINGS ${prefix}/lib/cmake/cpuprobe/cpuprobeConfigVersion.cmake line
        REGEX "^set\\(PACKAGE_VERSION \"[0-9.]+\"\\)")
    string(REGEX REPLACE ".*\"([0-9.]+)\".*" "\\1" version "${line}")
    set(${out} ${version} PARENT_SCOPE)
endfunction()
read_package_version(${STAGE}/win32 version)
read_package_version(${STAGE}/win64 version64)
if(NOT version OR NOT version STREQUAL version64)
    message(FATAL_ERROR "the two builds' versions differ or are missing: '${version}' '${version64}'")
endif()

# The zip: one folder, x86/ and x64/ side by side, one include/, the docs.
set(name cpuprobe-${version})
set(tree ${OUT_DIR}/tree/${name})
file(REMOVE_RECURSE ${OUT_DIR}/tree)
foreach(pair "win32;x86" "win64;x64")
    list(GET pair 0 platform)
    list(GET pair 1 folder)
    file(COPY ${STAGE}/${platform}/bin/cpuprobe.dll ${STAGE}/${platform}/bin/cpureport.exe
        ${STAGE}/${platform}/lib/cpuprobe.lib ${STAGE}/${platform}/lib/libcpuprobe.dll.a
        DESTINATION ${tree}/${folder})
endforeach()
file(COPY ${STAGE}/win32/include/cpuprobe.h DESTINATION ${tree}/include)
file(COPY ${SOURCE_DIR}/README.md ${SOURCE_DIR}/LICENSE ${SOURCE_DIR}/Dlls/cpuprobe.def DESTINATION ${tree})
file(GLOB docs ${SOURCE_DIR}/docs/*.md)
file(COPY ${docs} DESTINATION ${tree}/docs)
file(REMOVE ${OUT_DIR}/${name}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT_DIR}/${name}.zip --format=zip ${name}
    WORKING_DIRECTORY ${OUT_DIR}/tree COMMAND_ERROR_IS_FATAL ANY)

# The .nupkg is a zip too (an OPC package): the manifest, its relationship,
# and the DLLs where .NET looks for native assets. NuGet names the file by
# the normalised version, which drops a zero fourth part.
string(REGEX REPLACE "^([0-9]+\\.[0-9]+\\.[0-9]+)\\.0$" "\\1" nuget_version ${version})
set(package ${OUT_DIR}/nuget)
file(REMOVE_RECURSE ${package})
set(CPUPROBE_VERSION ${version})
# NuGet requires the manifest inside the package to be named <id>.nuspec.
configure_file(${SOURCE_DIR}/packaging/nuget/manifest.xml.in ${package}/cpuprobe.nuspec @ONLY)
configure_file(${SOURCE_DIR}/packaging/nuget/content_types.xml "${package}/[Content_Types].xml" COPYONLY)
configure_file(${SOURCE_DIR}/packaging/nuget/rels.xml ${package}/_rels/.rels COPYONLY)
configure_file(${SOURCE_DIR}/README.md ${package}/README.md COPYONLY)
configure_file(${SOURCE_DIR}/LICENSE ${package}/LICENSE.txt COPYONLY)
foreach(pair "win32;x86" "win64;x64")
    list(GET pair 0 platform)
    list(GET pair 1 rid)
    configure_file(${STAGE}/${platform}/bin/cpuprobe.dll ${package}/runtimes/win-${rid}/native/cpuprobe.dll COPYONLY)
endforeach()
set(nupkg ${OUT_DIR}/cpuprobe.${nuget_version}.nupkg)
file(REMOVE ${nupkg})
# Files only, no folder entries: NuGet takes every entry for a file.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${nupkg} --format=zip
        "[Content_Types].xml" _rels/.rels cpuprobe.nuspec README.md LICENSE.txt
        runtimes/win-x86/native/cpuprobe.dll runtimes/win-x64/native/cpuprobe.dll
    WORKING_DIRECTORY ${package} COMMAND_ERROR_IS_FATAL ANY)

message(STATUS "Release: ${OUT_DIR}/${name}.zip")
message(STATUS "NuGet package: ${nupkg}")
