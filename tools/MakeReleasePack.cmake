# Builds the release pack from a built plug-in and grammar folder (see ReleasePack.cmake):
#   cmake -DPLUGIN=<library> -DGRAMMARS=<folder> -DGENERATOR=<brindle-npp-xml>
#         -DSTAGE=<scratch folder> -DZIP=<output.zip> [-DSTRIP=<strip tool>] -P MakeReleasePack.cmake
# The grammar folder gives only what the plug-in reads: tree-sitter-*.dll and the query files.
# The zip's entries carry one fixed modification time, whenever the pack was made.
foreach(variable PLUGIN GRAMMARS GENERATOR STAGE ZIP)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "MakeReleasePack: -D${variable}= is required")
    endif()
endforeach()
if(NOT EXISTS "${PLUGIN}")
    message(FATAL_ERROR "MakeReleasePack: no plug-in library at ${PLUGIN}")
endif()
if(NOT IS_DIRECTORY "${GRAMMARS}")
    message(FATAL_ERROR "MakeReleasePack: no grammar folder at ${GRAMMARS}")
endif()

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/Brindle/TreeSitterGrammars" "${STAGE}/Config")

get_filename_component(plugin_name "${PLUGIN}" NAME)
file(COPY_FILE "${PLUGIN}" "${STAGE}/Brindle/${plugin_name}")

file(GLOB grammar_files RELATIVE "${GRAMMARS}"
     "${GRAMMARS}/tree-sitter-*.dll" "${GRAMMARS}/*-highlights.scm"
     "${GRAMMARS}/*-locals.scm" "${GRAMMARS}/*-injections.scm" "${GRAMMARS}/*-folds.scm")
list(SORT grammar_files)
foreach(file IN LISTS grammar_files)
    file(COPY_FILE "${GRAMMARS}/${file}" "${STAGE}/Brindle/TreeSitterGrammars/${file}")
endforeach()

# The pack's libraries ship without debug information (the build's own copies keep it).
if(STRIP)
    file(GLOB shipped_libraries "${STAGE}/Brindle/*.dll" "${STAGE}/Brindle/*.so"
         "${STAGE}/Brindle/TreeSitterGrammars/*.dll")
    foreach(library IN LISTS shipped_libraries)
        execute_process(COMMAND "${STRIP}" --strip-debug "${library}" RESULT_VARIABLE stripped)
        if(NOT stripped EQUAL 0)
            message(FATAL_ERROR "MakeReleasePack: ${STRIP} failed on ${library}")
        endif()
    endforeach()
endif()

# The style file describes exactly the grammars that ship.
execute_process(
    COMMAND "${GENERATOR}" "${STAGE}/Brindle/TreeSitterGrammars" "${STAGE}/Config/Brindle.xml"
    RESULT_VARIABLE generated)
if(NOT generated EQUAL 0)
    message(FATAL_ERROR "MakeReleasePack: ${GENERATOR} failed (${generated})")
endif()

set(entries "Brindle/${plugin_name}" "Config/Brindle.xml")
foreach(file IN LISTS grammar_files)
    list(APPEND entries "Brindle/TreeSitterGrammars/${file}")
endforeach()
file(REMOVE "${ZIP}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip "--mtime=2000-01-01 00:00:00Z"
            -- ${entries}
    WORKING_DIRECTORY "${STAGE}"
    RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0 OR NOT EXISTS "${ZIP}")
    message(FATAL_ERROR "MakeReleasePack: cannot write ${ZIP}")
endif()
message(STATUS "Release pack: ${ZIP}")
