# Run as a test: cmake -DPROGRAM=<file> -DMAX_GLIBC=<version> -P CheckSelfContained.cmake
# Fails when PROGRAM needs a shared library other than the C library family, or a
# versioned C library symbol newer than MAX_GLIBC. Prints what it found either way.
cmake_minimum_required(VERSION 3.25)

set(allowed libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 ld-linux-x86-64.so.2)

if(NOT EXISTS "${PROGRAM}")
    message(FATAL_ERROR "no program at ${PROGRAM}")
endif()
find_program(READELF readelf REQUIRED)

execute_process(COMMAND ${READELF} --wide --dynamic "${PROGRAM}"
    OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed_lines "${dynamic}")
set(problems)
set(needed)
foreach(line ${needed_lines})
    string(REGEX REPLACE "Shared library: \\[([^]]+)\\]" "\\1" library "${line}")
    list(APPEND needed ${library})
    if(NOT library IN_LIST allowed)
        list(APPEND problems "needs the shared library ${library}")
    endif()
endforeach()

execute_process(COMMAND ${READELF} --wide --version-info "${PROGRAM}"
    OUTPUT_VARIABLE versions RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf cannot read the symbol versions of ${PROGRAM}")
endif()
string(REGEX MATCHALL "Name: [A-Za-z_]+[0-9.]*" version_names "${versions}")
set(newest 0)
foreach(entry ${version_names})
    string(REGEX REPLACE "Name: " "" version "${entry}")
    if(version MATCHES "^GLIBC_([0-9.]+)$")
        if(CMAKE_MATCH_1 VERSION_GREATER newest)
            set(newest ${CMAKE_MATCH_1})
        endif()
        if(CMAKE_MATCH_1 VERSION_GREATER MAX_GLIBC)
            list(APPEND problems "needs ${version}, newer than GLIBC_${MAX_GLIBC}")
        endif()
    elseif(version MATCHES "^(GLIBCXX|CXXABI|GCC)_")
        list(APPEND problems "needs the C++ runtime's ${version}")
    endif()
endforeach()

message(STATUS "${PROGRAM}: needs ${needed}; newest C library version GLIBC_${newest}")
if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${PROGRAM} is not self-contained:\n  ${text}")
endif()
