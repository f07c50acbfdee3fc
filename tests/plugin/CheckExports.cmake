# Fails unless a built plug-in library exports exactly the nine host functions.
#   cmake -DTOOL=<lister> -DFORMAT=nm|objdump -DLIBRARY=<file> -P CheckExports.cmake
# FORMAT nm:      TOOL is nm; its dynamic symbol table is read (nm -D --defined-only).
# FORMAT objdump: TOOL is objdump for the target; the export name table of a PE image is read
#                 (objdump -p).

cmake_minimum_required(VERSION 3.25)

set(expected isUnicode setInfo getName getFuncsArray beNotified messageProc
             GetLexerCount GetLexerName CreateLexer)

foreach(variable TOOL FORMAT LIBRARY)
    if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
        message(FATAL_ERROR "CheckExports: -D${variable}=... is required")
    endif()
endforeach()
if(NOT EXISTS "${LIBRARY}")
    message(FATAL_ERROR "CheckExports: ${LIBRARY} does not exist")
endif()

if(FORMAT STREQUAL "nm")
    set(arguments -D --defined-only "${LIBRARY}")
elseif(FORMAT STREQUAL "objdump")
    set(arguments -p "${LIBRARY}")
else()
    message(FATAL_ERROR "CheckExports: unknown FORMAT '${FORMAT}'")
endif()
execute_process(COMMAND "${TOOL}" ${arguments}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "CheckExports: ${TOOL} failed (${status}): ${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(exports "")
if(FORMAT STREQUAL "nm")
    # "<address> <type> <name>"; every line of the defined dynamic symbols is an export.
    foreach(line IN LISTS lines)
        if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
            list(APPEND exports "${CMAKE_MATCH_1}")
        elseif(NOT line STREQUAL "")
            message(FATAL_ERROR "CheckExports: unreadable line from ${TOOL}: '${line}'")
        endif()
    endforeach()
else()
    # The names follow the "[Ordinal/Name Pointer] Table" heading as "[   n] <name>" up to the
    # next blank line.
    set(inTable FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
            set(inTable TRUE)
        elseif(inTable AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
            list(APPEND exports "${CMAKE_MATCH_1}")
        elseif(inTable AND line MATCHES "^[ \t]*$")
            set(inTable FALSE)
        endif()
    endforeach()
endif()

set(faults "")
foreach(name IN LISTS exports)
    if(NOT name IN_LIST expected)
        list(APPEND faults "unexpected export: ${name}")
    endif()
endforeach()
foreach(name IN LISTS expected)
    if(NOT name IN_LIST exports)
        list(APPEND faults "missing export: ${name}")
    endif()
endforeach()
if(faults)
    list(JOIN faults "\n  " report)
    message(FATAL_ERROR "CheckExports: ${LIBRARY}\n  ${report}")
endif()
list(LENGTH exports count)
message(STATUS "CheckExports: ${LIBRARY} exports exactly the ${count} host functions")
