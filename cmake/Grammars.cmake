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
# The kinds a package's tree-sitter.json can list files of.
set(BRINDLE_PACKAGE_QUERY_KINDS highlights locals injections)

# The fields of a declaration. A new field is a word in one of these lists; it is then stored
# with the others and read back with brindle_language_field().
set(BRINDLE_LANGUAGE_ONE_VALUE_FIELDS
    PACKAGE SUBFOLDER DISPLAY COMMENT_LINE COMMENT_START COMMENT_END FIRST_LINE)
set(BRINDLE_LANGUAGE_MULTI_VALUE_FIELDS EXTENSIONS QUERIES HIGHLIGHTS LOCALS INJECTIONS FOLDS)
# Fields without a value: TRUE when given, FALSE otherwise.
set(BRINDLE_LANGUAGE_OPTIONS INJECTION_ONLY)

# brindle_language(<lang>
#     PACKAGE <npm package>        the package that holds the grammar (as in package.json)
#     [SUBFOLDER <folder>]         for packages holding several grammars: the folder of this one
#                                  (its src/ and, if it has them, its queries/)
#     DISPLAY <name>               how people write the language: "JavaScript"
#     [EXTENSIONS <ext>...]        file name extensions, lower case, without the dot, beyond
#                                  the "file-types" of the package's tree-sitter.json
#     [FIRST_LINE <regex>]         a first line that marks a file of the language (a shebang),
#                                  where the package's tree-sitter.json gives none
#     [COMMENT_LINE <marker>]      the line comment marker
#     [COMMENT_START <marker>      the block comment markers, both or neither (one value each:
#      COMMENT_END <marker>]       a CMake list cannot hold "--[[" and "]]" as two items)
#     [QUERIES <kind>...])         the query kinds (highlights, locals, injections, folds) the pack
#                                  carries itself as grammars/queries/<lang>-<kind>.scm; they
#                                  replace the package's own
#     [HIGHLIGHTS <file>...]       a query made of several files, joined in this order: later
#     [LOCALS <file>...]           patterns win over earlier ones on the same node, so the
#     [INJECTIONS <file>...]       general files come first. A file is a path under
#     [FOLDS <file>...]            node_modules ("tree-sitter-c/queries/highlights.scm") or,
#                                  starting with "grammars/", one of the pack's own (a language
#                                  can take another's: TSX folds with TypeScript's file)
# A kind neither QUERIES nor a list names takes the files the package's tree-sitter.json lists
# for the grammar, or where it lists none, the package's queries/<kind>.scm (see
# brindle_language_query_files()).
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
    foreach(kind IN LISTS BRINDLE_QUERY_KINDS)
        string(TOUPPER ${kind} field)
        if(ARG_${field} AND kind IN_LIST ARG_QUERIES)
            message(FATAL_ERROR "Language ${lang}: ${kind} is in QUERIES and in ${field}")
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

# brindle_pack_packages(<out>): the npm packages the pack's grammars are built from, and those
# whose query files a query takes (a package nested in another's node_modules, such as the C
# package the C++ one was built against), sorted, each once (the release pack's notices hold
# their licences).
function(brindle_pack_packages out)
    brindle_pack_languages(languages)
    set(packages "")
    foreach(lang IN LISTS languages)
        get_property(package GLOBAL PROPERTY BRINDLE_PACK_${lang}_PACKAGE)
        list(APPEND packages "${package}")
        foreach(kind IN LISTS BRINDLE_QUERY_KINDS)
            brindle_language_query_files(files ${lang} ${kind})
            foreach(file IN LISTS files)
                string(FIND "${file}" "${BRINDLE_NODE_MODULES}/" at)
                if(at EQUAL 0)
                    string(LENGTH "${BRINDLE_NODE_MODULES}/" skip)
                    string(SUBSTRING "${file}" ${skip} -1 entry)
                    if(entry MATCHES "^(.+)/queries/[^/]+$")
                        list(APPEND packages "${CMAKE_MATCH_1}")
                    endif()
                endif()
            endforeach()
        endforeach()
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

# brindle_package_grammar(<prefix> <lang>): the entry of the language in its package's
# tree-sitter.json, as <prefix>_FILE_TYPES (a list), <prefix>_FIRST_LINE,
# <prefix>_INJECTION_REGEX, and the query files it lists as <prefix>_HIGHLIGHTS,
# <prefix>_LOCALS and <prefix>_INJECTIONS (lists of paths under node_modules, in the entry's
# order; the file gives one path or a list, relative to the package); all empty for a package
# without that file. The entry is the one named as the language, else the one whose "path" is
# the declaration's SUBFOLDER.
function(brindle_package_grammar prefix lang)
    set(file_types "")
    set(first_line "")
    set(injection_regex "")
    set(query_keys highlights locals injections)
    foreach(key IN LISTS query_keys)
        set(queries_${key} "")
    endforeach()
    brindle_language_field(package ${lang} PACKAGE)
    brindle_language_field(subfolder ${lang} SUBFOLDER)
    set(json_file "${BRINDLE_NODE_MODULES}/${package}/tree-sitter.json")
    if(EXISTS "${json_file}")
        file(READ "${json_file}" json)
        string(JSON count ERROR_VARIABLE error LENGTH "${json}" grammars)
        if(error)
            message(FATAL_ERROR "Language ${lang}: ${json_file}: ${error}")
        endif()
        set(chosen "")
        if(count GREATER 0)
            math(EXPR last "${count} - 1")
            foreach(index RANGE ${last})
                string(JSON name ERROR_VARIABLE error GET "${json}" grammars ${index} name)
                string(JSON path ERROR_VARIABLE error GET "${json}" grammars ${index} path)
                if(name STREQUAL lang OR (chosen STREQUAL "" AND subfolder AND path STREQUAL subfolder))
                    set(chosen ${index})
                endif()
            endforeach()
        endif()
        if(NOT chosen STREQUAL "")
            string(JSON types_count ERROR_VARIABLE error LENGTH "${json}" grammars ${chosen} file-types)
            if(NOT error AND types_count GREATER 0)
                math(EXPR last "${types_count} - 1")
                foreach(index RANGE ${last})
                    string(JSON type GET "${json}" grammars ${chosen} file-types ${index})
                    list(APPEND file_types "${type}")
                endforeach()
            endif()
            string(JSON first_line ERROR_VARIABLE error GET "${json}" grammars ${chosen} first-line-regex)
            if(error)
                set(first_line "")
            endif()
            string(JSON injection_regex ERROR_VARIABLE error GET "${json}" grammars ${chosen} injection-regex)
            if(error)
                set(injection_regex "")
            endif()
            foreach(key IN LISTS query_keys)
                string(JSON type ERROR_VARIABLE error TYPE "${json}" grammars ${chosen} ${key})
                set(paths "")
                if(type STREQUAL "STRING")
                    string(JSON paths GET "${json}" grammars ${chosen} ${key})
                elseif(type STREQUAL "ARRAY")
                    string(JSON paths_count LENGTH "${json}" grammars ${chosen} ${key})
                    if(paths_count GREATER 0)
                        math(EXPR last "${paths_count} - 1")
                        foreach(index RANGE ${last})
                            string(JSON path GET "${json}" grammars ${chosen} ${key} ${index})
                            list(APPEND paths "${path}")
                        endforeach()
                    endif()
                elseif(NOT error)
                    message(FATAL_ERROR "Language ${lang}: ${json_file}: \"${key}\" is neither a path nor a list of paths")
                endif()
                foreach(path IN LISTS paths)
                    # A path that climbs out of the package, or starts at the root, is no file
                    # of the package's.
                    if(path MATCHES "(^|/)\\.\\.(/|$)" OR IS_ABSOLUTE "${path}")
                        message(FATAL_ERROR "Language ${lang}: ${json_file}: ${key} path ${path} leaves the package")
                    endif()
                    string(REGEX REPLACE "^(\\./)+" "" path "${path}")
                    list(APPEND queries_${key} "${package}/${path}")
                endforeach()
            endforeach()
        endif()
    endif()
    set(${prefix}_FILE_TYPES "${file_types}" PARENT_SCOPE)
    set(${prefix}_FIRST_LINE "${first_line}" PARENT_SCOPE)
    set(${prefix}_INJECTION_REGEX "${injection_regex}" PARENT_SCOPE)
    foreach(key IN LISTS query_keys)
        string(TOUPPER ${key} field)
        set(${prefix}_${field} "${queries_${key}}" PARENT_SCOPE)
    endforeach()
endfunction()

# brindle_language_file_types(<out> <lang>): the package's file types (extensions, or whole
# file names such as ".bashrc"), then the declaration's EXTENSIONS, without repeats.
function(brindle_language_file_types out lang)
    brindle_package_grammar(package ${lang})
    brindle_language_field(extensions ${lang} EXTENSIONS)
    set(types ${package_FILE_TYPES} ${extensions})
    list(REMOVE_DUPLICATES types)
    set(${out} "${types}" PARENT_SCOPE)
endfunction()

# brindle_language_for_extension(<out> <extension>): the first declared language whose file
# types hold the extension (without the dot, any case), or empty.
function(brindle_language_for_extension out extension)
    string(TOLOWER "${extension}" extension)
    brindle_pack_languages(languages)
    foreach(lang IN LISTS languages)
        brindle_language_file_types(types ${lang})
        string(TOLOWER "${types}" extensions)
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

# The files of a query of one kind, the first of:
#   the files the declaration lists (HIGHLIGHTS, LOCALS, INJECTIONS, FOLDS);
#   the pack's own file, where the declaration's QUERIES names the kind;
#   the files the package's tree-sitter.json lists for the grammar (highlights, locals,
#   injections), in its order;
#   the file of brindle_language_query(): the grammar folder's or the package's
#   queries/<kind>.scm;
# empty if none.
function(brindle_language_query_files out lang kind)
    string(TOUPPER ${kind} field)
    brindle_language_field(listed ${lang} ${field})
    brindle_language_field(own ${lang} QUERIES)
    if(NOT listed AND NOT kind IN_LIST own AND kind IN_LIST BRINDLE_PACKAGE_QUERY_KINDS)
        brindle_package_grammar(package ${lang})
        set(listed "${package_${field}}")
        set(field "tree-sitter.json ${kind}")
    endif()
    if(NOT listed)
        brindle_language_query(query ${lang} ${kind})
        set(${out} "${query}" PARENT_SCOPE)
        return()
    endif()
    set(files "")
    foreach(entry IN LISTS listed)
        if(entry MATCHES "^grammars/")
            set(file "${BRINDLE_PACK_ROOT}/${entry}")
        else()
            set(file "${BRINDLE_NODE_MODULES}/${entry}")
        endif()
        if(NOT EXISTS "${file}")
            message(FATAL_ERROR "Language ${lang}: ${field} file ${file} not found")
        endif()
        list(APPEND files "${file}")
    endforeach()
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Writes the file only when its text changes, so that what depends on it is not rebuilt.
function(brindle_write_if_changed file text)
    set(written "")
    if(EXISTS "${file}")
        file(READ "${file}" written)
    endif()
    if(NOT written STREQUAL text)
        file(WRITE "${file}" "${text}")
    endif()
endfunction()

# brindle_write_language_metadata(<lang> <file>): what the tools and the plug-in learn of a
# language beyond its grammar, one "key: value" line each (docs/install.md describes the file):
#   file-types        extensions and whole file names, separated by spaces
#   first-line-regex  a first line that marks a file of the language
#   injection-regex   the names under which other languages' queries inject this one
# From the package's tree-sitter.json and the declaration; a key without a value is left out.
function(brindle_write_language_metadata lang file)
    brindle_package_grammar(package ${lang})
    brindle_language_file_types(types ${lang})
    brindle_language_field(first_line ${lang} FIRST_LINE)
    if(NOT first_line)
        set(first_line "${package_FIRST_LINE}")
    endif()
    brindle_language_field(package_name ${lang} PACKAGE)
    set(text "# ${lang}: the language's metadata, from ${package_name}'s tree-sitter.json and the pack\n")
    list(JOIN types " " types)
    foreach(pair "file-types|${types}" "first-line-regex|${first_line}"
                 "injection-regex|${package_INJECTION_REGEX}")
        string(FIND "${pair}" "|" bar)
        string(SUBSTRING "${pair}" 0 ${bar} key)
        math(EXPR from "${bar} + 1")
        string(SUBSTRING "${pair}" ${from} -1 value)
        if(NOT value STREQUAL "")
            string(APPEND text "${key}: ${value}\n")
        endif()
    endforeach()
    brindle_write_if_changed("${file}" "${text}")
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
            brindle_language_query_files(files ${lang} ${kind})
            list(LENGTH files count)
            if(count EQUAL 1)
                # configure_file with COPYONLY copies the bytes unchanged and again whenever
                # the source changes.
                configure_file("${files}" "${BRINDLE_GRAMMAR_DIR}/${lang}-${kind}.scm" COPYONLY)
            elseif(count GREATER 1)
                # Joined at configure time; a change to any part configures again.
                set(joined "")
                foreach(file IN LISTS files)
                    file(READ "${file}" part)
                    string(APPEND joined "${part}\n")
                endforeach()
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
                brindle_write_if_changed("${BRINDLE_GRAMMAR_DIR}/${lang}-${kind}.scm" "${joined}")
            endif()
        endforeach()
        brindle_write_language_metadata(${lang} "${BRINDLE_GRAMMAR_DIR}/${lang}-language.txt")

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

# brindle_write_language_table(<file>): the rows of folder/PackLanguages.cpp's table,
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
    brindle_write_if_changed("${file}" "${rows}")
endfunction()
