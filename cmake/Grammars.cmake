# The grammar pack: each language of grammars/Languages.cmake is compiled from its npm
# package's src/parser.c (+ scanner) into TreeSitterGrammars/tree-sitter-<lang>.dll, with its
# queries copied beside it as <lang>-highlights.scm, <lang>-locals.scm, <lang>-injections.scm,
# and for a language that only serves injections the mark <lang>.injection-only.
# The same file names on every platform: on Linux the .dll is an ELF shared object.

set(BRINDLE_GRAMMAR_DIR "${CMAKE_BINARY_DIR}/TreeSitterGrammars")
set(BRINDLE_GRAMMAR_LANGUAGES "" CACHE INTERNAL "")
add_custom_target(grammars ALL)

# brindle_grammar(<lang> PACKAGE <npm package folder> [QUERIES <folder>] [INJECTION_ONLY])
#   QUERIES names a folder of our own whose <lang>-*.scm files replace or add to the
#   package's queries (for packages that ship none, or none that this plug-in can use).
#   INJECTION_ONLY marks a language that only serves injections into others: the plug-in
#   loads it by name but does not list it as a lexer of its own.
function(brindle_grammar lang)
    cmake_parse_arguments(ARG "INJECTION_ONLY" "PACKAGE;QUERIES" "" ${ARGN})
    set(package "${BRINDLE_NODE_MODULES}/${ARG_PACKAGE}")
    if(NOT EXISTS "${package}/src/parser.c")
        message(FATAL_ERROR "Grammar ${lang}: ${package}/src/parser.c not found")
    endif()

    set(sources "${package}/src/parser.c")
    foreach(scanner scanner.c scanner.cc)
        if(EXISTS "${package}/src/${scanner}")
            list(APPEND sources "${package}/src/${scanner}")
        endif()
    endforeach()

    set(target "grammar-${lang}")
    add_library(${target} MODULE ${sources})
    set_target_properties(${target} PROPERTIES
        PREFIX "" OUTPUT_NAME "tree-sitter-${lang}" SUFFIX ".dll"
        LIBRARY_OUTPUT_DIRECTORY "${BRINDLE_GRAMMAR_DIR}"
        RUNTIME_OUTPUT_DIRECTORY "${BRINDLE_GRAMMAR_DIR}"
        C_VISIBILITY_PRESET default CXX_VISIBILITY_PRESET default
        VISIBILITY_INLINES_HIDDEN OFF)
    target_include_directories(${target} PRIVATE "${package}/src")
    # Generated code of the grammar authors: not ours to warn about.
    target_compile_options(${target} PRIVATE -w)
    if(NOT WIN32)
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    add_dependencies(grammars ${target})

    foreach(kind highlights locals injections)
        set(query "")
        if(ARG_QUERIES AND EXISTS "${ARG_QUERIES}/${lang}-${kind}.scm")
            set(query "${ARG_QUERIES}/${lang}-${kind}.scm")
        elseif(EXISTS "${package}/queries/${kind}.scm")
            set(query "${package}/queries/${kind}.scm")
        endif()
        if(query)
            # configure_file with COPYONLY copies the bytes unchanged and again whenever the
            # source changes.
            configure_file("${query}" "${BRINDLE_GRAMMAR_DIR}/${lang}-${kind}.scm" COPYONLY)
        endif()
    endforeach()

    set(mark "${BRINDLE_GRAMMAR_DIR}/${lang}.injection-only")
    if(ARG_INJECTION_ONLY)
        # The plug-in only asks whether the entry exists; the text is for a person.
        file(CONFIGURE OUTPUT "${mark}"
             CONTENT "${lang} serves injections only: loaded by name, not listed as a lexer.\n")
    else()
        file(REMOVE "${mark}")
    endif()

    # The packages whose licences the release pack's notices hold.
    set_property(GLOBAL APPEND PROPERTY BRINDLE_GRAMMAR_PACKAGES "${ARG_PACKAGE}")

    set(BRINDLE_GRAMMAR_LANGUAGES ${BRINDLE_GRAMMAR_LANGUAGES} ${lang} CACHE INTERNAL "")
endfunction()
