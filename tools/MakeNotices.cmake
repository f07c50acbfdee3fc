# Writes THIRD-PARTY-NOTICES: the licence text of everything Brindle's libraries contain that
# is not Brindle's own, taken from the packages themselves.
#   cmake -DNODE_MODULES=<folder> -DRUNTIME=<npm package> -DGRAMMARS=<npm package>|<...>
#         -DBOOST_COPYRIGHT=<Debian copyright file of the Boost headers> -DOUTPUT=<file>
#         [-DFALLBACK=<notices made before, for Boost's text when its copyright file is missing>]
#         -P MakeNotices.cmake
# The runtime and each grammar package give their LICENSE file and package.json version;
# Boost.Regex (header-only, compiled into the plug-in) gives the Boost Software License as
# its Debian package records it, with the copyright line of its headers.
foreach(variable NODE_MODULES RUNTIME GRAMMARS BOOST_COPYRIGHT OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "MakeNotices: -D${variable}= is required")
    endif()
endforeach()
string(REPLACE "|" ";" GRAMMARS "${GRAMMARS}")
list(REMOVE_DUPLICATES GRAMMARS)
list(SORT GRAMMARS)

set(rule "================================================================================")
string(CONCAT text "Third-party notices for Brindle\n\n"
         "Brindle.dll contains the Tree-sitter runtime and Boost.Regex; the grammar libraries\n"
         "in TreeSitterGrammars are compiled from the grammar packages listed below, and their\n"
         "query files come from the same packages (or are Brindle's own). Their licences follow.\n")

# section(<npm package> <what it is>): the package's name, version and licence text.
function(section package role)
    set(folder "${NODE_MODULES}/${package}")
    file(READ "${folder}/package.json" manifest)
    string(JSON version GET "${manifest}" version)
    file(GLOB licences LIST_DIRECTORIES false "${folder}/LICENSE*" "${folder}/LICENCE*"
         "${folder}/COPYING*")
    list(SORT licences)
    list(LENGTH licences count)
    if(count EQUAL 0)
        message(FATAL_ERROR "MakeNotices: ${package} has no licence file in ${folder}")
    endif()
    list(GET licences 0 licence)
    file(READ "${licence}" body)
    string(STRIP "${body}" body)
    set(text "${text}\n${rule}\n${package} ${version}: ${role}\n${rule}\n\n${body}\n"
        PARENT_SCOPE)
endfunction()

section("${RUNTIME}" "the Tree-sitter runtime, compiled into Brindle.dll")
foreach(package IN LISTS GRAMMARS)
    section("${package}" "a grammar and its queries, in TreeSitterGrammars")
endforeach()

# Boost: the paragraph "License: BSL-1.0" that holds the licence text, in the Debian format
# (each line indented by one space, " ." for an empty line). A system whose packages leave
# their copyright files out falls back on the text the repository's notices already hold.
if(NOT EXISTS "${BOOST_COPYRIGHT}" AND DEFINED FALLBACK AND EXISTS "${FALLBACK}")
    file(READ "${FALLBACK}" previous)
    string(FIND "${previous}" "\nBoost Software License - Version 1.0" start)
    if(start EQUAL -1)
        message(FATAL_ERROR "MakeNotices: no Boost Software License text in ${FALLBACK}")
    endif()
    math(EXPR start "${start} + 1")
    string(SUBSTRING "${previous}" ${start} -1 paragraph)
    string(STRIP "${paragraph}" paragraph)
    message(STATUS "MakeNotices: ${BOOST_COPYRIGHT} not found, Boost's licence taken from ${FALLBACK}")
else()
    file(READ "${BOOST_COPYRIGHT}" copyright)
    string(FIND "${copyright}" "\nLicense: BSL-1.0\n Boost Software License" start)
    if(start EQUAL -1)
        message(FATAL_ERROR "MakeNotices: no Boost Software License text in ${BOOST_COPYRIGHT}")
    endif()
    math(EXPR start "${start} + 18")
    string(SUBSTRING "${copyright}" ${start} -1 paragraph)
    string(FIND "${paragraph}" "\n\n" stop)
    string(SUBSTRING "${paragraph}" 0 ${stop} paragraph)
    string(REGEX REPLACE "(^|\n) \\.(\n|$)" "\\1\\2" paragraph "${paragraph}")
    string(REGEX REPLACE "(^|\n) \\.(\n|$)" "\\1\\2" paragraph "${paragraph}")
    string(REGEX REPLACE "(^|\n) " "\\1" paragraph "${paragraph}")
endif()
string(APPEND text "\n${rule}\nBoost.Regex (Boost C++ Libraries): regular expressions, "
       "compiled into Brindle.dll\n${rule}\n\n"
       "Copyright (c) 1998-2002 John Maddock, and the other authors of Boost.Regex.\n\n"
       "${paragraph}\n")

# Written only when it changes, so that what depends on it is not made again for nothing.
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
