# Builds the release pack from a built plug-in and grammar folder (see ReleasePack.cmake):
#   cmake -DPLUGIN=<library> -DGRAMMARS=<folder> -DLICENSE=<file> -DNOTICES=<file>
#         -DSTAGE=<scratch folder> -DZIP=<output.zip> [-DSTRIP=<strip tool>] -P MakeReleasePack.cmake
# The grammar folder gives only what the plug-in reads: tree-sitter-*.dll, the query files and
# the injection-only marks. The zip's entries carry one fixed modification time, whenever the
# pack was made.
foreach(variable PLUGIN GRAMMARS LICENSE NOTICES STAGE ZIP)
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
foreach(text LICENSE NOTICES)
    if(NOT EXISTS "${${text}}")
        message(FATAL_ERROR "MakeReleasePack: no ${text} file at ${${text}}")
    endif()
endforeach()

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/TreeSitterGrammars")

get_filename_component(plugin_name "${PLUGIN}" NAME)
file(COPY_FILE "${PLUGIN}" "${STAGE}/${plugin_name}")
file(COPY_FILE "${LICENSE}" "${STAGE}/LICENSE")
file(COPY_FILE "${NOTICES}" "${STAGE}/THIRD-PARTY-NOTICES")

file(GLOB grammar_files RELATIVE "${GRAMMARS}"
     "${GRAMMARS}/tree-sitter-*.dll" "${GRAMMARS}/*-highlights.scm"
     "${GRAMMARS}/*-locals.scm" "${GRAMMARS}/*-injections.scm" "${GRAMMARS}/*-folds.scm"
     "${GRAMMARS}/*.injection-only")
list(SORT grammar_files)
foreach(file IN LISTS grammar_files)
    file(COPY_FILE "${GRAMMARS}/${file}" "${STAGE}/TreeSitterGrammars/${file}")
endforeach()

# The pack's libraries ship without debug information (the build's own copies keep it).
if(STRIP)
    file(GLOB shipped_libraries "${STAGE}/*.dll" "${STAGE}/*.so"
         "${STAGE}/TreeSitterGrammars/*.dll")
    foreach(library IN LISTS shipped_libraries)
        execute_process(COMMAND "${STRIP}" --strip-debug "${library}" RESULT_VARIABLE stripped)
        if(NOT stripped EQUAL 0)
            message(FATAL_ERROR "MakeReleasePack: ${STRIP} failed on ${library}")
        endif()
    endforeach()
endif()

set(entries "${plugin_name}" "LICENSE" "THIRD-PARTY-NOTICES")
foreach(file IN LISTS grammar_files)
    list(APPEND entries "TreeSitterGrammars/${file}")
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
