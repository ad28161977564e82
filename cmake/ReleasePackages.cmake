# Assembles the release from two installs (scripts/release.sh makes them):
#   cmake -DSTAGE=DIR -DSOURCE_DIR=DIR -DOUT_DIR=DIR -DPYTHON=python3 -P ReleasePackages.cmake
# STAGE holds win32/ and win64/, each a `cmake --install` prefix.
# Writes OUT_DIR/cpuprobe-<version>.zip, which is a CMake and a pkg-config
# package, and OUT_DIR/cpuprobe.<version>.nupkg. Both list their entries in
# one order and date them by the version's CHANGELOG.md heading, so that a
# rebuild from the same sources gives the same bytes.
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

# The release notes: the body of CHANGELOG.md's "## [<version>] - <date>"
# section, up to the next "## " heading.
file(READ ${SOURCE_DIR}/CHANGELOG.md changelog)
string(FIND "${changelog}" "\n## [${version}] - " start)
if(start EQUAL -1)
    message(FATAL_ERROR "CHANGELOG.md has no section \"## [${version}] - YYYY-MM-DD\": "
        "name the release there before making it")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${changelog}" ${start} -1 section)
string(FIND "${section}" "\n" heading_end)
string(SUBSTRING "${section}" 0 ${heading_end} heading)
string(SUBSTRING "${section}" ${heading_end} -1 notes)
string(FIND "${notes}" "\n## " notes_end)
if(NOT notes_end EQUAL -1)
    string(SUBSTRING "${notes}" 0 ${notes_end} notes)
endif()
string(STRIP "${notes}" notes)
string(REGEX MATCH "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$" release_date "${heading}")
if(NOT release_date OR NOT notes)
    message(FATAL_ERROR "CHANGELOG.md: \"${heading}\" needs a date (YYYY-MM-DD) and some notes")
endif()

# Zips the files below `dir`, named relative to it; see reproducible_zip.py.
function(write_zip archive dir)
    file(REMOVE ${archive})
    execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/cmake/reproducible_zip.py ${archive} ${dir} ${release_date}
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The zip: one folder holding x86/ and x64/, each an install prefix without
# its share/; the consumers' documents once, at the top, as the installs lay
# them out in share/doc/cpuprobe/; and the two files that make the top a
# CMake package by handing each consumer the folder of its bitness.
set(name cpuprobe-${version})
set(tree ${OUT_DIR}/tree/${name})
set(docs ${STAGE}/win64/share/doc/cpuprobe)
file(REMOVE_RECURSE ${OUT_DIR}/tree)
foreach(pair "win32;x86" "win64;x64")
    list(GET pair 0 platform)
    list(GET pair 1 folder)
    file(COPY ${STAGE}/${platform}/ DESTINATION ${tree}/${folder} PATTERN share EXCLUDE)
endforeach()
file(COPY ${docs}/ DESTINATION ${tree})
configure_file(${SOURCE_DIR}/cmake/cpuprobeArchiveConfig.cmake ${tree}/cpuprobeConfig.cmake COPYONLY)
configure_file(${SOURCE_DIR}/cmake/cpuprobeArchiveConfigVersion.cmake ${tree}/cpuprobeConfigVersion.cmake COPYONLY)
write_zip(${OUT_DIR}/${name}.zip ${OUT_DIR}/tree)

# The .nupkg is a zip too (an OPC package): the manifest, its relationship,
# a content type for every extension, the consumers' documents (the readme
# names docs/ and examples/), and both DLLs (cpuprobe_decode.dll reads this
# machine through cpuprobe.dll beside it) where .NET looks for native
# assets. NuGet names the file by the normalised version, which drops a zero
# fourth part.
string(REGEX REPLACE "^([0-9]+\\.[0-9]+\\.[0-9]+)\\.0$" "\\1" nuget_version ${version})
set(package ${OUT_DIR}/nuget)
file(REMOVE_RECURSE ${package})
file(COPY ${docs}/ DESTINATION ${package} PATTERN LICENSE EXCLUDE)
configure_file(${docs}/LICENSE ${package}/LICENSE.txt COPYONLY)
foreach(pair "win32;x86" "win64;x64")
    list(GET pair 0 platform)
    list(GET pair 1 rid)
    foreach(dll cpuprobe.dll cpuprobe_decode.dll)
        configure_file(${STAGE}/${platform}/bin/${dll} ${package}/runtimes/win-${rid}/native/${dll} COPYONLY)
    endforeach()
endforeach()
set(CPUPROBE_VERSION ${version})
string(REPLACE "&" "&amp;" CPUPROBE_RELEASE_NOTES "${notes}")
string(REPLACE "<" "&lt;" CPUPROBE_RELEASE_NOTES "${CPUPROBE_RELEASE_NOTES}")
string(REPLACE ">" "&gt;" CPUPROBE_RELEASE_NOTES "${CPUPROBE_RELEASE_NOTES}")
# NuGet requires the manifest inside the package to be named <id>.nuspec.
configure_file(${SOURCE_DIR}/packaging/nuget/manifest.xml.in ${package}/cpuprobe.nuspec @ONLY)
configure_file(${SOURCE_DIR}/packaging/nuget/rels.xml ${package}/_rels/.rels COPYONLY)
file(GLOB_RECURSE parts RELATIVE ${package} ${package}/*)
set(extensions rels)
foreach(part IN LISTS parts)
    if(NOT part MATCHES "\\.[^./]+$")
        message(FATAL_ERROR "${part}: OPC gives content types by extension, and this file has none")
    endif()
    string(REGEX MATCH "[^.]+$" extension "${part}")
    string(TOLOWER "${extension}" extension)
    list(APPEND extensions ${extension})
endforeach()
list(REMOVE_DUPLICATES extensions)
list(SORT extensions)
set(types "")
foreach(extension IN LISTS extensions)
    # OPC gives relationships a type of their own; NuGet marks every other part octet.
    set(type application/octet)
    if(extension STREQUAL "rels")
        set(type application/vnd.openxmlformats-package.relationships+xml)
    endif()
    string(APPEND types "  <Default Extension=\"${extension}\" ContentType=\"${type}\" />\n")
endforeach()
file(WRITE "${package}/[Content_Types].xml" "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n${types}</Types>\n")
set(nupkg ${OUT_DIR}/cpuprobe.${nuget_version}.nupkg)
write_zip(${nupkg} ${package})

message(STATUS "Release: ${OUT_DIR}/${name}.zip")
message(STATUS "NuGet package: ${nupkg}")
