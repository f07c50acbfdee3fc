# Which query files the pack takes for a language, on fixture packages: the declaration's lists
# first, then the pack's own files, then what the package's tree-sitter.json lists for the
# grammar, then the package's queries/<kind>.scm; and the packages whose files those are.
#   cmake -P QueryFilesFollowPackage.cmake
#   cmake -DCASE=<escape|missing|odd> -P QueryFilesFollowPackage.cmake
# A CASE declares one package whose tree-sitter.json is wrong, which must stop the build.
# Prints every disagreement and fails if there is any.

cmake_minimum_required(VERSION 3.25)

get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
include("${root}/cmake/Grammars.cmake")

set(fixture "${CMAKE_CURRENT_LIST_DIR}/fixtures/query-files")
set(BRINDLE_NODE_MODULES "${fixture}/packages")
set(BRINDLE_PACK_ROOT "${fixture}")
set(BRINDLE_PACK_QUERY_DIR "${fixture}/grammars/queries")

if(CASE)
    brindle_language(${CASE} PACKAGE tree-sitter-${CASE} DISPLAY X)
    brindle_language_query_files(files ${CASE} highlights)
    message(FATAL_ERROR "${CASE}: taken as ${files}")
endif()

brindle_language(one PACKAGE tree-sitter-one DISPLAY One)
brindle_language(alpha PACKAGE tree-sitter-multi SUBFOLDER alpha DISPLAY Alpha)
# Its entry has another name and is found by its path; its folder's queries/highlights.scm is
# not the one the entry lists.
brindle_language(beta PACKAGE tree-sitter-multi SUBFOLDER beta DISPLAY Beta)
brindle_language(plain PACKAGE tree-sitter-plain DISPLAY Plain)
brindle_language(listed PACKAGE tree-sitter-one DISPLAY Listed
    HIGHLIGHTS tree-sitter-one/queries/highlights.scm grammars/queries/one-extra.scm)
brindle_language(own PACKAGE tree-sitter-one DISPLAY Own QUERIES highlights folds)
# Folds with the file of another language.
brindle_language(sharing PACKAGE tree-sitter-one DISPLAY Sharing
    FOLDS grammars/queries/own-folds.scm)

set(n "${BRINDLE_NODE_MODULES}")
# language|kind|the files, separated by ',' (empty: none)
set(cases
    "one|highlights|${n}/tree-sitter-one/queries/highlights.scm"
    "one|locals|${n}/tree-sitter-one/queries/locals.scm,${n}/tree-sitter-one/queries/more-locals.scm"
    # The entry lists no injections: the package's file.
    "one|injections|${n}/tree-sitter-one/queries/injections.scm"
    "one|folds|"
    "alpha|highlights|${n}/tree-sitter-multi/queries/highlights.scm,${n}/tree-sitter-multi/node_modules/tree-sitter-one/queries/highlights.scm"
    "alpha|locals|${n}/tree-sitter-multi/queries/locals.scm"
    "alpha|injections|"
    "beta|highlights|${n}/tree-sitter-multi/queries/beta.scm"
    "plain|highlights|${n}/tree-sitter-plain/queries/highlights.scm"
    "plain|locals|${n}/tree-sitter-plain/queries/locals.scm"
    "listed|highlights|${n}/tree-sitter-one/queries/highlights.scm,${fixture}/grammars/queries/one-extra.scm"
    "listed|locals|${n}/tree-sitter-one/queries/more-locals.scm"
    "own|highlights|${fixture}/grammars/queries/own-highlights.scm"
    "own|locals|${n}/tree-sitter-one/queries/more-locals.scm"
    "own|folds|${fixture}/grammars/queries/own-folds.scm"
    "sharing|folds|${fixture}/grammars/queries/own-folds.scm"
    "sharing|highlights|${n}/tree-sitter-one/queries/highlights.scm")

set(problems "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(POP_FRONT fields lang kind)
    string(REPLACE "," ";" expected "${fields}")
    brindle_language_query_files(files ${lang} ${kind})
    if(NOT files STREQUAL expected)
        list(APPEND problems "${lang} ${kind}: [${files}], expected [${expected}]")
    endif()
endforeach()

brindle_pack_packages(packages)
set(expected tree-sitter-multi tree-sitter-multi/node_modules/tree-sitter-one tree-sitter-one
             tree-sitter-plain)
if(NOT packages STREQUAL expected)
    list(APPEND problems "packages: [${packages}], expected [${expected}]")
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "query files:\n  ${text}")
endif()
message(STATUS "query files as declared and as the packages list them")
