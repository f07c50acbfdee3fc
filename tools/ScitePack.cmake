# SciTE's share of the release: the pack's properties (brindle.properties with the light
# palette, brindle-dark.properties with the dark one), written into the build folder by
# tools/scite-properties, and on Linux the tarball Brindle-<version>-linux-x64.tar.gz:
#   Brindle/Brindle.so, Brindle/brindle (the command, which finds the library beside itself),
#   Brindle/TreeSitterGrammars/..., Brindle/brindle.properties, Brindle/brindle-dark.properties,
#   Brindle/LICENSE, Brindle/THIRD-PARTY-NOTICES, Brindle/README
# The Windows zip carries the properties too (SciTE on Windows loads Brindle.dll the same way;
# Notepad++ ignores them).

if(CMAKE_CROSSCOMPILING)
    # The generator must run on the build machine: build it there, on its own.
    include(ExternalProject)
    set(scite_properties_host "${CMAKE_BINARY_DIR}/host-tools/scite-properties")
    ExternalProject_Add(scite-properties-host
        SOURCE_DIR "${CMAKE_SOURCE_DIR}/tools/scite-properties"
        BINARY_DIR "${scite_properties_host}"
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS "${scite_properties_host}/brindle-scite-properties")
    set(scite_properties_tool "${scite_properties_host}/brindle-scite-properties")
    set(scite_properties_target scite-properties-host)
else()
    add_subdirectory(scite-properties)
    set(scite_properties_tool "$<TARGET_FILE:brindle-scite-properties>")
    set(scite_properties_target brindle-scite-properties)
endif()

set(BRINDLE_SCITE_PROPERTIES "${CMAKE_BINARY_DIR}/brindle.properties")
set(BRINDLE_SCITE_DARK_PROPERTIES "${CMAKE_BINARY_DIR}/brindle-dark.properties")
set(BRINDLE_SCITE_PROPERTIES "${BRINDLE_SCITE_PROPERTIES}" PARENT_SCOPE)
add_custom_target(scite-properties ALL
    COMMAND ${scite_properties_tool} "${BRINDLE_GRAMMAR_DIR}" "${CMAKE_BINARY_DIR}"
    BYPRODUCTS "${BRINDLE_SCITE_PROPERTIES}" "${BRINDLE_SCITE_DARK_PROPERTIES}"
    COMMENT "Writing ${BRINDLE_SCITE_PROPERTIES}"
    VERBATIM)
add_dependencies(scite-properties ${scite_properties_target} grammars)
add_dependencies(release-pack scite-properties)

if(NOT WIN32)
    set(BRINDLE_LINUX_PACK "${CMAKE_BINARY_DIR}/Brindle-${PROJECT_VERSION}-linux-x64.tar.gz")
    set(BRINDLE_LINUX_PACK "${BRINDLE_LINUX_PACK}" PARENT_SCOPE)
    # The SciTE tests install from the unpacked tarball, so it is part of every build.
    add_custom_target(linux-pack ALL
        COMMAND ${CMAKE_COMMAND}
                "-DPLUGIN=$<TARGET_FILE:Brindle>"
                "-DGRAMMARS=${BRINDLE_GRAMMAR_DIR}"
                "-DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE"
                "-DNOTICES=${BRINDLE_NOTICES}"
                "-DEXTRAS=${BRINDLE_SCITE_PROPERTIES}|${BRINDLE_SCITE_DARK_PROPERTIES}|${CMAKE_CURRENT_SOURCE_DIR}/scite-properties/README"
                "-DPROGRAMS=$<TARGET_FILE:brindle>"
                "-DTOP=Brindle"
                "-DSTAGE=${CMAKE_BINARY_DIR}/linux-pack"
                "-DZIP=${BRINDLE_LINUX_PACK}"
                "-DSTRIP=${CMAKE_STRIP}"
                -P "${CMAKE_CURRENT_SOURCE_DIR}/MakeReleasePack.cmake"
        DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/MakeReleasePack.cmake"
        BYPRODUCTS "${BRINDLE_LINUX_PACK}"
        COMMENT "Packing ${BRINDLE_LINUX_PACK}"
        VERBATIM)
    add_dependencies(linux-pack Brindle brindle grammars third-party-notices scite-properties)
endif()
