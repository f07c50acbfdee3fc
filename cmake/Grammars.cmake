# The grammar pack. grammars/Languages.cmake declares each language once, with
# brindle_language(); everything else that needs the list of languages reads it from there:
#   brindle_build_grammar_pack()         compiles each language's npm package (src/parser.c and
#                                        its scanner) into TreeSitterGrammars/tree-sitter-<lang>.dll
#                                        and copies its queries beside it as <lang>-<kind>.scm
#                                        (and the mark <lang>.injection-only where declared);
#   brindle_write_language_table(<file>) writes the table the plug-in and the tools are built
#                                        with (names, extensions, comment markers);
#   brindle_language_for_extension()     finds the language of a file name extension;
#   tests/pack/PackageJsonMatchesPack.cmake checks package.json against the declaration.
# The same file names on every platform: on Linux the .dll is an ELF shared object.
#
# This file and the declaration also load in script mode (cmake -P) and in the stand-alone
# build of the style file generator, so the declaring part creates no targets.

get_filename_component(BRINDLE_PACK_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
# Query files the pack carries itself, for packages that ship none or none this plug-in can use.
set(BRINDLE_PACK_QUERY_DIR "${BRINDLE_PACK_ROOT}/grammars/queries")
set(BRINDLE_QUERY_KINDS highlights locals injections folds)

# The fields of a declaration. A new field is a word in one of these lists; it is then stored
# with the others and read back with brindle_language_field().
set(BRINDLE_LANGUAGE_ONE_VALUE_FIELDS
    PACKAGE SUBFOLDER DISPLAY COMMENT_LINE COMMENT_START COMMENT_END)
set(BRINDLE_LANGUAGE_MULTI_VALUE_FIELDS EXTENSIONS QUERIES)
# Fields without a value: TRUE when given, FALSE otherwise.
set(BRINDLE_LANGUAGE_OPTIONS INJECTION_ONLY)

# brindle_language(<lang>
#     PACKAGE <npm package>        the package that holds the grammar (as in package.json)
#     [SUBFOLDER <folder>]         for packages holding several grammars: the folder of this one
#                                  (its src/ and, if it has them, its queries/)
#     DISPLAY <name>               how people write the language: "JavaScript"
#     [EXTENSIONS <ext>...]        file name extensions, lower case, without the dot
#     [COMMENT_LINE <marker>]      the line comment marker
#     [COMMENT_START <marker>      the block comment markers, both or neither (one value each:
#      COMMENT_END <marker>]       a CMake list cannot hold "--[[" and "]]" as two items)
#     [QUERIES <kind>...])         the query kinds (highlights, locals, injections, folds) the pack
#                                  carries itself as grammars/queries/<lang>-<kind>.scm; they
#                                  replace the package's own
#     [INJECTION_ONLY])            the language only serves injections into others: the pack
#                                  marks it with <lang>.injection-only beside its grammar, and
#                                  the plug-in loads it by name but lists no lexer for it
# A language without extensions is only reached by injection or by name.
function(brindle_language lang)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "${BRINDLE_LANGUAGE_OPTIONS}"
                          "${BRINDLE_LANGUAGE_ONE_VALUE_FIELDS}"
                          "${BRINDLE_LANGUAGE_MULTI_VALUE_FIELDS}")
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "Language ${lang}: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT lang MATCHES "^[a-z0-9_]+$")
        message(FATAL_ERROR "Language '${lang}': a name is lower case letters, digits and '_'")
    endif()
    get_property(declared GLOBAL PROPERTY BRINDLE_PACK_LANGUAGES)
    if(lang IN_LIST declared)
        message(FATAL_ERROR "Language ${lang} is declared twice")
    endif()
    foreach(required PACKAGE DISPLAY)
        if(NOT ARG_${required})
            message(FATAL_ERROR "Language ${lang}: ${required} is missing")
        endif()
    endforeach()
    if((ARG_COMMENT_START AND NOT ARG_COMMENT_END) OR (ARG_COMMENT_END AND NOT ARG_COMMENT_START))
        message(FATAL_ERROR "Language ${lang}: COMMENT_START and COMMENT_END go together")
    endif()
    foreach(kind IN LISTS ARG_QUERIES)
        if(NOT kind IN_LIST BRINDLE_QUERY_KINDS)
            message(FATAL_ERROR "Language ${lang}: QUERIES takes ${BRINDLE_QUERY_KINDS}, not ${kind}")
        endif()
        if(NOT EXISTS "${BRINDLE_PACK_QUERY_DIR}/${lang}-${kind}.scm")
            message(FATAL_ERROR "Language ${lang}: ${BRINDLE_PACK_QUERY_DIR}/${lang}-${kind}.scm not found")
        endif()
    endforeach()
    foreach(extension IN LISTS ARG_EXTENSIONS)
        if(NOT extension MATCHES "^[a-z0-9_+-]+$")
            message(FATAL_ERROR "Language ${lang}: extension '${extension}' is not lower case without a dot")
        endif()
    endforeach()

    set_property(GLOBAL APPEND PROPERTY BRINDLE_PACK_LANGUAGES ${lang})
    foreach(field IN LISTS BRINDLE_LANGUAGE_OPTIONS BRINDLE_LANGUAGE_ONE_VALUE_FIELDS
                           BRINDLE_LANGUAGE_MULTI_VALUE_FIELDS)
        set_property(GLOBAL PROPERTY BRINDLE_PACK_${lang}_${field} "${ARG_${field}}")
    endforeach()
endfunction()

# brindle_pack_languages(<out>): the declared languages, in the order of the declaration.
function(brindle_pack_languages out)
    get_property(languages GLOBAL PROPERTY BRINDLE_PACK_LANGUAGES)
    set(${out} "${languages}" PARENT_SCOPE)
endfunction()

# brindle_pack_packages(<out>): the npm packages the pack's grammars are built from, sorted,
# each once (the release pack's notices hold their licences).
function(brindle_pack_packages out)
    brindle_pack_languages(languages)
    set(packages "")
    foreach(lang IN LISTS languages)
        get_property(package GLOBAL PROPERTY BRINDLE_PACK_${lang}_PACKAGE)
        list(APPEND packages "${package}")
    endforeach()
    list(REMOVE_DUPLICATES packages)
    list(SORT packages)
    set(${out} "${packages}" PARENT_SCOPE)
endfunction()

# brindle_language_field(<out> <lang> <FIELD>): one field of a declaration (empty if not given).
function(brindle_language_field out lang field)
    get_property(value GLOBAL PROPERTY BRINDLE_PACK_${lang}_${field})
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# brindle_language_for_extension(<out> <extension>): the language whose EXTENSIONS hold the
# extension (without the dot, any case), or empty.
function(brindle_language_for_extension out extension)
    string(TOLOWER "${extension}" extension)
    brindle_pack_languages(languages)
    foreach(lang IN LISTS languages)
        brindle_language_field(extensions ${lang} EXTENSIONS)
        if(extension IN_LIST extensions)
            set(${out} ${lang} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

# The folder of a language's grammar inside node_modules.
function(brindle_language_folder out lang)
    brindle_language_field(package ${lang} PACKAGE)
    brindle_language_field(subfolder ${lang} SUBFOLDER)
    set(folder "${BRINDLE_NODE_MODULES}/${package}")
    if(subfolder)
        string(APPEND folder "/${subfolder}")
    endif()
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# The query file of one kind for a language: the pack's own if it carries one, else the
# grammar's folder's, else (for packages holding several grammars) the package's; empty if none.
function(brindle_language_query out lang kind)
    brindle_language_field(own ${lang} QUERIES)
    brindle_language_field(package ${lang} PACKAGE)
    brindle_language_folder(folder ${lang})
    set(query "")
    if(kind IN_LIST own)
        set(query "${BRINDLE_PACK_QUERY_DIR}/${lang}-${kind}.scm")
    elseif(EXISTS "${folder}/queries/${kind}.scm")
        set(query "${folder}/queries/${kind}.scm")
    elseif(EXISTS "${BRINDLE_NODE_MODULES}/${package}/queries/${kind}.scm")
        set(query "${BRINDLE_NODE_MODULES}/${package}/queries/${kind}.scm")
    endif()
    set(${out} "${query}" PARENT_SCOPE)
endfunction()

# Compiles every declared language into ${BRINDLE_GRAMMAR_DIR} (target grammar-<lang>, all of
# them under the target "grammars").
function(brindle_build_grammar_pack)
    add_custom_target(grammars ALL)
    brindle_pack_languages(languages)
    foreach(lang IN LISTS languages)
        brindle_language_folder(folder ${lang})
        if(NOT EXISTS "${folder}/src/parser.c")
            message(FATAL_ERROR "Grammar ${lang}: ${folder}/src/parser.c not found")
        endif()
        set(sources "${folder}/src/parser.c")
        foreach(scanner scanner.c scanner.cc)
            if(EXISTS "${folder}/src/${scanner}")
                list(APPEND sources "${folder}/src/${scanner}")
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
        target_include_directories(${target} PRIVATE "${folder}/src")
        # Generated code of the grammar authors: not ours to warn about.
        target_compile_options(${target} PRIVATE -w)
        if(NOT WIN32)
            target_link_options(${target} PRIVATE -Wl,--no-undefined)
        endif()
        add_dependencies(grammars ${target})

        foreach(kind IN LISTS BRINDLE_QUERY_KINDS)
            brindle_language_query(query ${lang} ${kind})
            if(query)
                # configure_file with COPYONLY copies the bytes unchanged and again whenever
                # the source changes.
                configure_file("${query}" "${BRINDLE_GRAMMAR_DIR}/${lang}-${kind}.scm" COPYONLY)
            endif()
        endforeach()

        set(mark "${BRINDLE_GRAMMAR_DIR}/${lang}.injection-only")
        brindle_language_field(injection_only ${lang} INJECTION_ONLY)
        if(injection_only)
            # The plug-in only asks whether the entry exists; the text is for a person.
            file(CONFIGURE OUTPUT "${mark}"
                 CONTENT "${lang} serves injections only: loaded by name, not listed as a lexer.\n")
        else()
            file(REMOVE "${mark}")
        endif()
    endforeach()
endfunction()

# A CMake string as a C++ string literal.
function(brindle_cxx_literal out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# brindle_write_language_table(<file>): the rows of styles/PackLanguages.cpp's table,
# sorted by name, one designated initializer of PackLanguage each. Written only when it changes.
function(brindle_write_language_table file)
    brindle_pack_languages(languages)
    list(SORT languages)
    set(rows "// Generated from grammars/Languages.cmake by cmake/Grammars.cmake: edit those.\n")
    foreach(lang IN LISTS languages)
        foreach(field PACKAGE DISPLAY COMMENT_LINE COMMENT_START COMMENT_END)
            brindle_language_field(value ${lang} ${field})
            brindle_cxx_literal(${field} "${value}")
        endforeach()
        brindle_language_field(extensions ${lang} EXTENSIONS)
        set(extension_list "")
        foreach(extension IN LISTS extensions)
            brindle_cxx_literal(literal "${extension}")
            list(APPEND extension_list "${literal}")
        endforeach()
        list(JOIN extension_list ", " extension_list)
        brindle_language_field(injection_only ${lang} INJECTION_ONLY)
        if(injection_only)
            set(injection_only true)
        else()
            set(injection_only false)
        endif()
        string(APPEND rows
            "{.name = \"${lang}\", .displayName = ${DISPLAY}, .package = ${PACKAGE},\n"
            " .extensions = {${extension_list}},\n"
            " .commentLine = ${COMMENT_LINE}, .commentStart = ${COMMENT_START},"
            " .commentEnd = ${COMMENT_END}, .injectionOnly = ${injection_only}},\n")
    endforeach()
    set(written "")
    if(EXISTS "${file}")
        file(READ "${file}" written)
    endif()
    if(NOT written STREQUAL rows)
        file(WRITE "${file}" "${rows}")
    endif()
endfunction()
