# Runs the plug-in host over the samples and checks its dump.
#   cmake -DHOST=... -DPLUGIN=... -DGRAMMARS=... -DWORK=<scratch folder>
#         -DSAMPLE_ROOTS=a|b -DSKIP_SUFFIXES=x|y
#         [-DWINE=... -DWINESERVER=... -DWINEPREFIX=...]        host is a Windows program
#         [-DXVFB_RUN=...]     run wine on a virtual display, so the host can show message boxes
#         [-DLINUX_HOST=... -DLINUX_PLUGIN=... -DLINUX_GRAMMARS=...] compare with a Linux run
#         -P RunPluginHost.cmake
# Without LINUX_HOST the run passes when the host reports no fault. With it, the Linux host
# writes the reference dump first and the two dumps must be equal byte for byte.
cmake_minimum_required(VERSION 3.25)

foreach(required HOST PLUGIN GRAMMARS WORK SAMPLE_ROOTS)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "RunPluginHost.cmake: ${required} not given")
    endif()
endforeach()
string(REPLACE "|" ";" SAMPLE_ROOTS "${SAMPLE_ROOTS}")
string(REPLACE "|" ";" SKIP_SUFFIXES "${SKIP_SUFFIXES}")

# A path as a Windows program under wine sees it: wine maps the Unix root to drive Z:.
function(to_windows_path path out)
    string(REPLACE "/" "\\" path "${path}")
    set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

# run_host(<name> <host> <plugin> <grammars> <windows?>): runs one host, leaving
# ${WORK}/<name>.dump and the host's exit status in host_status_<name>.
function(run_host name host plugin grammars windows)
    set(folder "${WORK}/${name}-plugin")
    set(dump "${WORK}/${name}.dump")
    set(arguments --plugin "${plugin}" --grammars "${grammars}" --folder "${folder}" --out "${dump}")
    foreach(root IN LISTS SAMPLE_ROOTS)
        list(APPEND arguments --samples "${root}")
    endforeach()
    foreach(suffix IN LISTS SKIP_SUFFIXES)
        list(APPEND arguments --skip-suffix "${suffix}")
    endforeach()
    set(command "${host}")
    if(windows)
        set(converted "")
        foreach(argument IN LISTS arguments)
            if(argument MATCHES "^/")
                to_windows_path("${argument}" argument)
            endif()
            list(APPEND converted "${argument}")
        endforeach()
        set(arguments ${converted})
        set(command "${WINE}" "${host}")
        if(XVFB_RUN)
            set(command "${XVFB_RUN}" -a "${WINE}" "${host}")
        endif()
    endif()
    execute_process(COMMAND ${command} ${arguments}
                    RESULT_VARIABLE status TIMEOUT 540)
    if(windows)
        # End the wine server this run started, so nothing outlives the test.
        execute_process(COMMAND "${WINESERVER}" -k RESULT_VARIABLE ignored)
    endif()
    if(NOT status MATCHES "^[01]$" OR NOT EXISTS "${dump}")
        message(FATAL_ERROR "${name} host failed to run (${status}): ${command} ${arguments}")
    endif()
    set(host_status_${name} ${status} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

if(DEFINED LINUX_HOST)
    foreach(input LINUX_HOST LINUX_PLUGIN LINUX_GRAMMARS)
        if(NOT EXISTS "${${input}}")
            message(FATAL_ERROR "${${input}} not found: build the Linux tree first")
        endif()
    endforeach()
    run_host(linux "${LINUX_HOST}" "${LINUX_PLUGIN}" "${LINUX_GRAMMARS}" FALSE)
endif()

if(DEFINED WINE)
    # The prefix lives in the build tree; no dialog may wait for a user (Mono and Gecko are
    # not installed into it) and wine's own diagnostics are silenced.
    set(ENV{WINEPREFIX} "${WINEPREFIX}")
    set(ENV{WINEDEBUG} "-all")
    set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
    run_host(windows "${HOST}" "${PLUGIN}" "${GRAMMARS}" TRUE)
    set(name windows)
else()
    run_host(host "${HOST}" "${PLUGIN}" "${GRAMMARS}" FALSE)
    set(name host)
endif()

set(failed FALSE)
foreach(run linux ${name})
    if(DEFINED host_status_${run} AND NOT host_status_${run} EQUAL 0)
        message(SEND_ERROR "the ${run} host reported faults (lines FAULT in ${WORK}/${run}.dump)")
        set(failed TRUE)
    endif()
endforeach()

if(DEFINED LINUX_HOST)
    file(READ "${WORK}/linux.dump" reference)
    file(READ "${WORK}/${name}.dump" produced)
    if(NOT reference STREQUAL produced)
        find_program(DIFF diff)
        if(DIFF)
            execute_process(COMMAND "${DIFF}" -u "${WORK}/linux.dump" "${WORK}/${name}.dump"
                            OUTPUT_VARIABLE difference)
            string(SUBSTRING "${difference}" 0 6000 difference)
            message("${difference}")
        endif()
        message(SEND_ERROR "the Windows dump differs from the Linux one: ${WORK}/${name}.dump")
        set(failed TRUE)
    endif()
endif()

if(failed)
    message(FATAL_ERROR "plug-in host check failed")
endif()
