# Builds the release pack from a built plug-in and grammar folder (see ReleasePack.cmake):
#   cmake -DPLUGIN=<library> -DGRAMMARS=<folder> -DLICENSE=<file> -DNOTICES=<file>
#         -DSTAGE=<scratch folder> -DZIP=<output.zip|output.tar.gz> [-DSTRIP=<strip tool>]
#         [-DEXTRAS=<file>|<file>...] [-DPROGRAMS=<file>|<file>...] [-DTOP=<folder>]
#         -P MakeReleasePack.cmake
# The grammar folder gives only what the plug-in reads: tree-sitter-*.dll, the query files, the
# languages' metadata (<language>-language.txt) and the injection-only marks. EXTRAS are further
# files for the root (the SciTE properties, a README); PROGRAMS are programs for the root (the
# brindle command), stripped as the libraries are and kept executable. An archive named .tar.gz is a gzipped tar, otherwise a zip; TOP puts every entry
# under one folder of that name (a tarball unpacks into its own folder; the zip must not, since
# Plugins Admin wants the plug-in at its root). The entries carry one fixed modification time,
# whenever the pack was made.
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

string(REPLACE "|" ";" EXTRAS "${EXTRAS}")
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
foreach(extra IN LISTS EXTRAS PROGRAMS)
    if(NOT EXISTS "${extra}")
        message(FATAL_ERROR "MakeReleasePack: no file at ${extra}")
    endif()
endforeach()

file(REMOVE_RECURSE "${STAGE}")
set(root "${STAGE}")
if(TOP)
    set(STAGE "${STAGE}/${TOP}")
endif()
file(MAKE_DIRECTORY "${STAGE}/TreeSitterGrammars")

get_filename_component(plugin_name "${PLUGIN}" NAME)
file(COPY_FILE "${PLUGIN}" "${STAGE}/${plugin_name}")
file(COPY_FILE "${LICENSE}" "${STAGE}/LICENSE")
file(COPY_FILE "${NOTICES}" "${STAGE}/THIRD-PARTY-NOTICES")

file(GLOB grammar_files RELATIVE "${GRAMMARS}"
     "${GRAMMARS}/tree-sitter-*.dll" "${GRAMMARS}/*-highlights.scm"
     "${GRAMMARS}/*-locals.scm" "${GRAMMARS}/*-injections.scm" "${GRAMMARS}/*-folds.scm"
     "${GRAMMARS}/*-language.txt" "${GRAMMARS}/*.injection-only")
list(SORT grammar_files)
foreach(file IN LISTS grammar_files)
    file(COPY_FILE "${GRAMMARS}/${file}" "${STAGE}/TreeSitterGrammars/${file}")
endforeach()

set(program_names "")
foreach(program IN LISTS PROGRAMS)
    get_filename_component(program_name "${program}" NAME)
    file(COPY "${program}" DESTINATION "${STAGE}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE
         OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    list(APPEND program_names "${program_name}")
endforeach()

# The pack's libraries and programs ship without debug information (the build's own copies
# keep it).
if(STRIP)
    set(shipped_programs "${program_names}")
    list(TRANSFORM shipped_programs PREPEND "${STAGE}/")
    file(GLOB shipped_libraries "${STAGE}/*.dll" "${STAGE}/*.so"
         "${STAGE}/TreeSitterGrammars/*.dll")
    list(APPEND shipped_libraries ${shipped_programs})
    foreach(library IN LISTS shipped_libraries)
        execute_process(COMMAND "${STRIP}" --strip-debug "${library}" RESULT_VARIABLE stripped)
        if(NOT stripped EQUAL 0)
            message(FATAL_ERROR "MakeReleasePack: ${STRIP} failed on ${library}")
        endif()
    endforeach()
endif()

set(entries "${plugin_name}" ${program_names} "LICENSE" "THIRD-PARTY-NOTICES")
foreach(extra IN LISTS EXTRAS)
    get_filename_component(extra_name "${extra}" NAME)
    file(COPY_FILE "${extra}" "${STAGE}/${extra_name}")
    list(APPEND entries "${extra_name}")
endforeach()
foreach(file IN LISTS grammar_files)
    list(APPEND entries "TreeSitterGrammars/${file}")
endforeach()
if(TOP)
    list(TRANSFORM entries PREPEND "${TOP}/")
endif()
if(ZIP MATCHES "\\.tar\\.gz$")
    set(archive czf --format=gnutar)
else()
    set(archive cf --format=zip)
endif()
list(GET archive 0 archive_flags)
list(GET archive 1 archive_format)
file(REMOVE "${ZIP}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar ${archive_flags} "${ZIP}" ${archive_format}
            "--mtime=2000-01-01 00:00:00Z" -- ${entries}
    WORKING_DIRECTORY "${root}"
    RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0 OR NOT EXISTS "${ZIP}")
    message(FATAL_ERROR "MakeReleasePack: cannot write ${ZIP}")
endif()
message(STATUS "Release pack: ${ZIP}")
