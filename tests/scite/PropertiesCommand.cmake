# brindle scite-properties on small grammar folders: which grammars it writes lines for (those
# the plug-in offers: a library with a highlights query, not marked injection-only), what a
# grammar the pack does not know gets (its fourteen styles, its files from its metadata or, without
# any, the lines to write as a comment), and the command lines it refuses.
#   cmake -DBRINDLE=<brindle> -DLIBRARY=<a grammar library> -DWORK=<scratch folder>
#         -P PropertiesCommand.cmake
# LIBRARY is copied in as tree-sitter-<language>.dll under several names; it must export
# tree_sitter_<language> for none of them, since nothing here loads it.
cmake_minimum_required(VERSION 3.25)

set(problems "")
file(REMOVE_RECURSE "${WORK}")
set(folder "${WORK}/TreeSitterGrammars")
file(MAKE_DIRECTORY "${folder}" "${WORK}/none")
foreach(language zig toml hidden bare)
    file(COPY_FILE "${LIBRARY}" "${folder}/tree-sitter-${language}.dll")
endforeach()
foreach(language zig toml hidden)
    file(WRITE "${folder}/${language}-highlights.scm" "(comment) @comment\n")
endforeach()
file(WRITE "${folder}/hidden.injection-only" "")
file(WRITE "${folder}/zig-language.txt" "file-types: zig zon\n")
# A highlights query without its library offers nothing either.
file(WRITE "${WORK}/none/lonely-highlights.scm" "(comment) @comment\n")

function(run out_code out_text out_error)
    execute_process(COMMAND "${BRINDLE}" ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE text
                    ERROR_VARIABLE error)
    set(${out_code} "${code}" PARENT_SCOPE)
    set(${out_text} "${text}" PARENT_SCOPE)
    set(${out_error} "${error}" PARENT_SCOPE)
endfunction()

run(code text error scite-properties "${folder}")
if(NOT code EQUAL 0)
    list(APPEND problems "the folder: exit ${code}: ${error}")
endif()
foreach(style RANGE 13)
    foreach(language zig toml)
        if(NOT text MATCHES "\nstyle\\.treesitter\\.${language}\\.${style}=fore:#[0-9A-F]+")
            list(APPEND problems "${language} lacks style ${style}")
        endif()
    endforeach()
endforeach()
foreach(expected "\nfile.patterns.treesitter.zig=\\*\\.zig;\\*\\.zon\n"
                 "\nlexer\\.\\$\\(file\\.patterns\\.treesitter\\.zig\\)=treesitter\\.zig\n"
                 "\n# Zig\n"
                 "\n#   file\\.patterns\\.treesitter\\.toml=\\*\\.toml\n")
    if(NOT text MATCHES "${expected}")
        list(APPEND problems "the text lacks ${expected}")
    endif()
endforeach()
foreach(absent "treesitter\\.hidden" "treesitter\\.bare" "\nfile\\.patterns\\.treesitter\\.toml")
    if(text MATCHES "${absent}")
        list(APPEND problems "the text holds ${absent}")
    endif()
endforeach()
run(code dark error scite-properties "${folder}" --theme dark)
if(NOT code EQUAL 0 OR NOT dark MATCHES "\nstyle\\.treesitter\\.toml\\.32=fore:#[0-9A-F]+,back:#")
    list(APPEND problems "--theme dark: exit ${code}, no dark background for toml")
endif()

# arguments|exit code|what standard error says
set(refusals
    "scite-properties,${WORK}/none|1|no grammar in"
    "scite-properties,${WORK}/missing|1|no grammar folder at"
    "scite-properties,${folder},${WORK}/none|2|at most one FOLDER"
    "scite-properties,--theme,ansi|2|takes --theme light or dark")
foreach(refusal IN LISTS refusals)
    string(REPLACE "|" ";" fields "${refusal}")
    list(GET fields 0 arguments)
    list(GET fields 1 expected_code)
    list(GET fields 2 expected_error)
    string(REPLACE "," ";" arguments "${arguments}")
    run(code text error ${arguments})
    if(NOT code EQUAL expected_code OR NOT error MATCHES "${expected_error}" OR NOT text STREQUAL "")
        list(APPEND problems "${arguments}: exit ${code}, '${error}', ${text}")
    endif()
endforeach()

if(problems)
    list(JOIN problems "\n  " problems)
    message(FATAL_ERROR "brindle scite-properties:\n  ${problems}")
endif()
message(STATUS "brindle scite-properties writes the folder's grammars and refuses the rest")
