# Checks the Windows libraries of a build with the cross objdump (the export table of
# Brindle.dll is checked by tests/plugin/CheckExports.cmake):
#   - each grammar library exports its entry function tree_sitter_<language>;
#   - Brindle.dll and every grammar library import only DLLs that ship with Windows (no MinGW
#     runtime DLL such as libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll);
#   - Brindle.dll carries its version resource (-DVERSION, four parts, in the fixed part and as
#     the FileVersion text; U.S. English, Unicode).
#   cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DPLUGIN=<Brindle.dll> -DGRAMMARS=<folder>
#         -P CheckDllImage.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required OBJDUMP PLUGIN GRAMMARS)
    if(NOT ${required})
        message(FATAL_ERROR "CheckDllImage.cmake: ${required} not given")
    endif()
endforeach()

# Lower case; api-ms-win-* are the API sets of the Universal CRT.
set(system_dlls kernel32.dll user32.dll msvcrt.dll ucrtbase.dll)

set(failures "")

# Reads the export names and the imported DLL names of a library.
function(read_tables library exports_out imports_out)
    execute_process(COMMAND "${OBJDUMP}" -p "${library}" OUTPUT_VARIABLE dump
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "objdump failed on ${library}")
    endif()
    string(REPLACE "\n" ";" lines "${dump}")
    set(exports "")
    set(imports "")
    set(in_names FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
            set(in_names TRUE)
        elseif(in_names AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
            list(APPEND exports "${CMAKE_MATCH_1}")
        elseif(in_names)
            set(in_names FALSE)
        endif()
        if(line MATCHES "DLL Name: (.+)$")
            list(APPEND imports "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${exports_out} "${exports}" PARENT_SCOPE)
    set(${imports_out} "${imports}" PARENT_SCOPE)
endfunction()

function(check_imports library imports)
    # Every Win32 image imports KERNEL32; without it the import table was not read.
    string(TOLOWER "${imports}" lower_imports)
    if(NOT "kernel32.dll" IN_LIST lower_imports)
        string(APPEND failures "\n  ${library}: no import of KERNEL32.dll found in the objdump output")
    endif()
    foreach(dll IN LISTS imports)
        string(TOLOWER "${dll}" lower)
        if(NOT lower IN_LIST system_dlls AND NOT lower MATCHES "^api-ms-win-.*\\.dll$")
            string(APPEND failures "\n  ${library} imports ${dll}, which is not part of Windows")
        endif()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# --- The plug-in library -----------------------------------------------------------------------
read_tables("${PLUGIN}" exports imports)
check_imports("${PLUGIN}" "${imports}")

# --- The grammar pack --------------------------------------------------------------------------
file(GLOB grammars "${GRAMMARS}/tree-sitter-*.dll")
if(NOT grammars)
    set(failures "${failures}\n  no grammar library in ${GRAMMARS}")
endif()
foreach(grammar IN LISTS grammars)
    get_filename_component(name "${grammar}" NAME)
    string(REGEX REPLACE "^tree-sitter-(.*)\\.dll$" "\\1" language "${name}")
    string(REPLACE "-" "_" entry "tree_sitter_${language}")
    read_tables("${grammar}" exports imports)
    if(NOT entry IN_LIST exports)
        set(failures "${failures}\n  ${name} does not export ${entry}")
    endif()
    check_imports("${grammar}" "${imports}")
endforeach()

# --- The version resource ----------------------------------------------------------------------
# The resource holds its keys and values as UTF-16LE; each is looked for in the image bytes.
function(utf16_hex text out)
    string(HEX "${text}" hex)
    string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()

file(READ "${PLUGIN}" image HEX)
# VS_FIXEDFILEINFO from its signature: structure version 1.0, then the file version and the
# product version (each major.minor and patch.tweak as two 32-bit words, every part 16 bits),
# all little-endian.
if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "CheckDllImage: -DVERSION=<four parts> is required, not '${VERSION}'")
endif()
function(word16 value out)
    math(EXPR value "${value}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${value}" 2 -1 value)
    string(LENGTH "${value}" length)
    while(length LESS 4)
        string(PREPEND value "0")
        math(EXPR length "${length} + 1")
    endwhile()
    string(SUBSTRING "${value}" 2 2 low_byte)
    string(SUBSTRING "${value}" 0 2 high_byte)
    string(TOLOWER "${low_byte}${high_byte}" little)
    set(${out} "${little}" PARENT_SCOPE)
endfunction()
word16(${CMAKE_MATCH_1} major)
word16(${CMAKE_MATCH_2} minor)
word16(${CMAKE_MATCH_3} patch)
word16(${CMAKE_MATCH_4} tweak)
set(fixed "bd04effe" "00000100" "${minor}${major}" "${tweak}${patch}" "${minor}${major}"
          "${tweak}${patch}")
string(JOIN "" fixed ${fixed})
string(FIND "${image}" "${fixed}" at)
if(at EQUAL -1)
    set(failures "${failures}\n  ${PLUGIN}: no fixed file and product version ${VERSION}")
endif()
# Translation: U.S. English (0x0409), code page 1200 (Unicode), as two 16-bit words.
utf16_hex("Translation" translation)
# The key ends with a NUL and may be padded to a 32-bit boundary before the value.
if(NOT image MATCHES "${translation}0000(0000)?0904b004")
    set(failures "${failures}\n  ${PLUGIN}: no translation 0x0409 / 1200")
endif()
foreach(text "040904B0" "FileDescription" "FileVersion" "ProductVersion" "ProductName"
             "InternalName" "OriginalFilename" "Brindle.dll" "Brindle" "${VERSION}")
    utf16_hex("${text}" hex)
    string(FIND "${image}" "${hex}0000" at)
    if(at EQUAL -1)
        set(failures "${failures}\n  ${PLUGIN}: version resource lacks \"${text}\"")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "Windows library check failed:${failures}")
endif()
list(LENGTH grammars count)
message(STATUS "Brindle.dll and ${count} grammar libraries: imports, entry functions and version resource as expected")
