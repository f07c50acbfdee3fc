# The release pack: `ninja release-pack` makes Brindle-<version>-x64.zip (in the Windows
# build), which serves Notepad++'s Plugins Admin and unpacking by hand into plugins\Brindle\
# alike:
#   Brindle.dll                  the plug-in, at the root as Plugins Admin requires
#   TreeSitterGrammars/...       the pack's grammar libraries, query files and marks
#   LICENSE, THIRD-PARTY-NOTICES Brindle's licence and those of what its libraries contain
#   brindle.properties,          the SciTE properties (tools/ScitePack.cmake): SciTE on Windows
#   brindle-dark.properties      loads the same library; Notepad++ ignores them
# The plug-in writes its style file (Brindle.xml) itself where the editor looks for it; the
# build's own copy, from the same code, is left in the build tree (Brindle.xml) for those who
# place it by hand. Other builds pack their own library the same way, in a zip named after
# their system.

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

# The build's style file. BRINDLE_CLAIM_EXTENSIONS gives each language of the pack its file
# extensions in it (never "h"), so those files open with Brindle instead of the editor's own
# lexers; the plug-in's own file claims none.
option(BRINDLE_CLAIM_EXTENSIONS "The build's Brindle.xml claims the pack's file extensions" OFF)
set(BRINDLE_STYLE_FILE "${CMAKE_BINARY_DIR}/Brindle.xml")
set(npp_xml_options "")
if(BRINDLE_CLAIM_EXTENSIONS)
    list(APPEND npp_xml_options --claim-extensions)
endif()
add_custom_target(style-file ALL
    COMMAND ${BRINDLE_NPP_XML} ${npp_xml_options} "${BRINDLE_GRAMMAR_DIR}" "${BRINDLE_STYLE_FILE}"
    BYPRODUCTS "${BRINDLE_STYLE_FILE}"
    COMMENT "Writing ${BRINDLE_STYLE_FILE}"
    VERBATIM)
add_dependencies(style-file grammars ${npp_xml_target})

# The notices, from the licence files of the packages the libraries are built from.
set(BRINDLE_NOTICES "${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES")
# The tests read both files too.
set(BRINDLE_NOTICES "${BRINDLE_NOTICES}" PARENT_SCOPE)
set(BRINDLE_STYLE_FILE "${BRINDLE_STYLE_FILE}" PARENT_SCOPE)
if(NOT BRINDLE_BOOST_COPYRIGHT)
    # The newest Boost development package's; the headers found for the build are of it.
    file(GLOB boost_copyrights /usr/share/doc/libboost*-dev/copyright)
    list(SORT boost_copyrights)
    list(POP_BACK boost_copyrights newest)
    set(BRINDLE_BOOST_COPYRIGHT "${newest}" CACHE FILEPATH
        "The Boost headers' copyright file (Debian: /usr/share/doc/libboost1.81-dev/copyright)"
        FORCE)
endif()
brindle_pack_packages(grammar_packages)
string(REPLACE ";" "|" grammar_packages "${grammar_packages}")
set(BRINDLE_NOTICES_COMMAND ${CMAKE_COMMAND} "-DNODE_MODULES=${BRINDLE_NODE_MODULES}"
    -DRUNTIME=tree-sitter "-DGRAMMARS=${grammar_packages}"
    "-DBOOST_COPYRIGHT=${BRINDLE_BOOST_COPYRIGHT}"
    "-DFALLBACK=${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES")
add_custom_target(third-party-notices ALL
    COMMAND ${BRINDLE_NOTICES_COMMAND} "-DOUTPUT=${BRINDLE_NOTICES}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/MakeNotices.cmake"
    BYPRODUCTS "${BRINDLE_NOTICES}"
    COMMENT "Writing ${BRINDLE_NOTICES}"
    VERBATIM)

# The Windows build exists to make the pack, so there it is part of every build.
if(WIN32)
    set(release_pack_all ALL)
endif()
add_custom_target(release-pack ${release_pack_all}
    COMMAND ${CMAKE_COMMAND}
            "-DPLUGIN=$<TARGET_FILE:Brindle>"
            "-DGRAMMARS=${BRINDLE_GRAMMAR_DIR}"
            "-DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE"
            "-DNOTICES=${BRINDLE_NOTICES}"
            "-DEXTRAS=${CMAKE_BINARY_DIR}/brindle.properties|${CMAKE_BINARY_DIR}/brindle-dark.properties"
            "-DSTAGE=${CMAKE_BINARY_DIR}/release-pack"
            "-DZIP=${BRINDLE_RELEASE_PACK}"
            "-DSTRIP=${CMAKE_STRIP}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/MakeReleasePack.cmake"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/MakeReleasePack.cmake"
    COMMENT "Packing ${BRINDLE_RELEASE_PACK}"
    VERBATIM)
add_dependencies(release-pack Brindle grammars third-party-notices)
