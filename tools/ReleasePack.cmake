# The release pack: `ninja release-pack` makes Brindle-<version>-x64.zip (in the Windows
# build) laid out as the Notepad++ plugins folder wants it, so that unpacking the zip into that
# folder puts every file in place:
#   Brindle/Brindle.dll                  the plug-in (plugins\Brindle\Brindle.dll)
#   Brindle/TreeSitterGrammars/...       the pack's grammar libraries and query files
#   Config/Brindle.xml                   the style file Notepad++ requires of a lexer plug-in
# Other builds pack their own library the same way, in a zip named after their system.

if(CMAKE_CROSSCOMPILING)
    # The generator must run on the build machine: build it there, on its own.
    include(ExternalProject)
    set(npp_xml_host "${CMAKE_BINARY_DIR}/host-tools/npp-xml")
    ExternalProject_Add(npp-xml-host
        SOURCE_DIR "${CMAKE_SOURCE_DIR}/tools/npp-xml"
        BINARY_DIR "${npp_xml_host}"
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS "${npp_xml_host}/brindle-npp-xml")
    set(BRINDLE_NPP_XML "${npp_xml_host}/brindle-npp-xml")
    set(npp_xml_target npp-xml-host)
else()
    set(BRINDLE_NPP_XML "$<TARGET_FILE:brindle-npp-xml>")
    set(npp_xml_target brindle-npp-xml)
endif()

if(WIN32)
    set(BRINDLE_RELEASE_PACK "${CMAKE_BINARY_DIR}/Brindle-${PROJECT_VERSION}-x64.zip")
else()
    set(BRINDLE_RELEASE_PACK
        "${CMAKE_BINARY_DIR}/Brindle-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}.zip")
endif()

# The Windows build exists to make the pack, so there it is part of every build.
if(WIN32)
    set(release_pack_all ALL)
endif()
add_custom_target(release-pack ${release_pack_all}
    COMMAND ${CMAKE_COMMAND}
            "-DPLUGIN=$<TARGET_FILE:Brindle>"
            "-DGRAMMARS=${BRINDLE_GRAMMAR_DIR}"
            "-DGENERATOR=${BRINDLE_NPP_XML}"
            "-DSTAGE=${CMAKE_BINARY_DIR}/release-pack"
            "-DZIP=${BRINDLE_RELEASE_PACK}"
            "-DSTRIP=${CMAKE_STRIP}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/MakeReleasePack.cmake"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/MakeReleasePack.cmake"
    COMMENT "Packing ${BRINDLE_RELEASE_PACK}"
    VERBATIM)
add_dependencies(release-pack Brindle grammars ${npp_xml_target})
