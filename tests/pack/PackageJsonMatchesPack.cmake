# Checks package.json (and package-lock.json) against the pack's declaration,
# grammars/Languages.cmake: every declared language's package is pinned to one exact version,
# every pinned package is the runtime or the package of a declared language, and the lock file
# holds each at the version pinned.
#   cmake -DPACKAGE_JSON=<file> [-DLOCK=<file>] -P PackageJsonMatchesPack.cmake
# Prints every disagreement and fails if there is any.

cmake_minimum_required(VERSION 3.25)

# npm packages that are no grammar of the pack.
set(non_grammar_packages tree-sitter)

get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
include("${root}/cmake/Grammars.cmake")
include("${root}/grammars/Languages.cmake")

file(READ "${PACKAGE_JSON}" manifest)
string(JSON pins ERROR_VARIABLE error GET "${manifest}" devDependencies)
if(error)
    message(FATAL_ERROR "${PACKAGE_JSON}: no devDependencies (${error})")
endif()

set(problems "")
brindle_pack_languages(languages)
set(declared_packages "")
foreach(lang IN LISTS languages)
    brindle_language_field(package ${lang} PACKAGE)
    list(APPEND declared_packages "${package}")
    string(JSON version ERROR_VARIABLE error GET "${pins}" "${package}")
    if(error)
        list(APPEND problems "language ${lang}: package ${package} is not in devDependencies")
    endif()
endforeach()

string(JSON count LENGTH "${pins}")
set(pinned "")
if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON package MEMBER "${pins}" ${index})
        string(JSON version GET "${pins}" "${package}")
        list(APPEND pinned "${package}")
        if(NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
            list(APPEND problems "package ${package}: '${version}' is not one exact version")
        endif()
        if(NOT package IN_LIST declared_packages AND NOT package IN_LIST non_grammar_packages)
            list(APPEND problems
                 "package ${package}: no language of grammars/Languages.cmake is built from it")
        endif()
        if(LOCK)
            if(NOT DEFINED lock)
                file(READ "${LOCK}" lock)
            endif()
            string(JSON locked ERROR_VARIABLE error
                   GET "${lock}" packages "node_modules/${package}" version)
            if(error)
                list(APPEND problems "package ${package}: not in ${LOCK}")
            elseif(NOT locked STREQUAL version)
                list(APPEND problems "package ${package}: pinned at ${version}, locked at ${locked}")
            endif()
        endif()
    endforeach()
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "package.json and the pack's declaration disagree:\n  ${text}")
endif()
list(LENGTH languages declared)
message(STATUS "package.json pins the packages of all ${declared} languages of the pack")
