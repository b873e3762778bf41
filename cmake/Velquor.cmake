# velquor_library(<name> [DEPS <targets>...])
# One static library per source folder: every .cpp file (but main.cpp) of the calling folder is compiled
# into it and the folder itself is its public include directory.
function(velquor_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    # A folder's main.cpp is its program's entry, not part of its library.
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# velquor_tests(<folder> [DEPS <targets>...] [LABELS <labels>...])
# One test program per mirrored test folder, test_<folder>, run as one CTest test.
function(velquor_tests folder)
    cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(target test_${folder})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} velquor_testsupport GTest::gtest_main)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 900
        ENVIRONMENT "VELQUOR_BUILD_DIR=${CMAKE_BINARY_DIR};VELQUOR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    if(ARG_LABELS)
        set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# FLTK, linked statically so that the installer needs no toolkit library at run time.
function(velquor_find_fltk)
    if(TARGET fltk_static)
        return()
    endif()
    find_program(FLTK_CONFIG fltk-config REQUIRED)
    execute_process(COMMAND ${FLTK_CONFIG} --use-images --ldstaticflags
        OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${FLTK_CONFIG} --includedir
        OUTPUT_VARIABLE incdir OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(ldlist UNIX_COMMAND "${ldflags}")
    add_library(fltk_static INTERFACE IMPORTED GLOBAL)
    target_include_directories(fltk_static SYSTEM INTERFACE ${incdir})
    target_link_libraries(fltk_static INTERFACE ${ldlist})
endfunction()

# velquor_shipped(<target>): a program that travels inside installers is linked without
# symbols outside debug builds, which keeps installers small. Resources are only added
# after linking, so they are not affected.
function(velquor_shipped target)
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT VELQUOR_SANITIZE)
        target_link_options(${target} PRIVATE -s)
    endif()
endfunction()
