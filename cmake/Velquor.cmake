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

# velquor_tests(<folder> [DISPLAY] [DEPS <targets>...] [LABELS <labels>...])
# One test program per mirrored test folder, test_<folder>, run as one CTest test.
function(velquor_tests folder)
    cmake_parse_arguments(ARG "DISPLAY" "" "DEPS;LABELS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    string(REPLACE "/" "_" target "test_${folder}")
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} velquor_testsupport GTest::gtest_main)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 900
        ENVIRONMENT "VELQUOR_BUILD_DIR=${CMAKE_BINARY_DIR};VELQUOR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    if(ARG_LABELS)
        set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    # Programs that open windows share one display and read pixels back from it: run two
    # at once and one's window may lie over the other's.
    if(ARG_DISPLAY)
        set_tests_properties(${target} PROPERTIES RESOURCE_LOCK display)
    endif()
endfunction()

# velquor_static_archives(<target> <name>...): an imported target that links the static
# archive lib<name>.a of each name, in the order given (an archive comes before those it
# uses). Programs that travel in installers need no shared library but the C library's,
# so every library they use is linked this way; a library added later (an archive
# reader, say) gets its own target made by this function and linked where it is used.
function(velquor_static_archives target)
    set(paths)
    foreach(name ${ARGN})
        find_library(VELQUOR_STATIC_${name} NAMES lib${name}.a)
        if(NOT VELQUOR_STATIC_${name})
            message(FATAL_ERROR "lib${name}.a not found: scripts/install-deps installs the "
                                "Debian packages that carry the static libraries")
        endif()
        list(APPEND paths ${VELQUOR_STATIC_${name}})
    endforeach()
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${target} INTERFACE ${paths})
endfunction()

# The toolkit and everything below it, down to the C library: FLTK, the X11 client
# libraries, fonts (Xft, fontconfig, freetype) and images (png, jpeg, zlib).
set(VELQUOR_GUI_STATIC_ARCHIVES
    fltk_images fltk Xcursor Xft fontconfig freetype png16 jpeg Xrender Xfixes Xext Xinerama
    X11 xcb Xau Xdmcp expat brotlidec brotlicommon bz2 z)

# FLTK, linked statically with the whole stack above, so that the installer needs no
# toolkit, X or font library at run time and never loads one it does not use.
function(velquor_find_fltk)
    if(TARGET fltk_static)
        return()
    endif()
    find_program(FLTK_CONFIG fltk-config REQUIRED)
    execute_process(COMMAND ${FLTK_CONFIG} --includedir
        OUTPUT_VARIABLE incdir OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_library(fltk_static INTERFACE IMPORTED GLOBAL)
    target_include_directories(fltk_static SYSTEM INTERFACE ${incdir})
    if(VELQUOR_SANITIZE)
        # Sanitizer builds ship nothing; the X and font libraries stay shared there, so
        # that their own leaks are known by their library names (scripts/lsan.supp).
        execute_process(COMMAND ${FLTK_CONFIG} --use-images --ldstaticflags
            OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE)
        separate_arguments(ldlist UNIX_COMMAND "${ldflags}")
        target_link_libraries(fltk_static INTERFACE ${ldlist})
        return()
    endif()
    velquor_static_archives(velquor_gui_archives ${VELQUOR_GUI_STATIC_ARCHIVES})
    find_package(Threads REQUIRED)
    target_link_libraries(fltk_static INTERFACE velquor_gui_archives Threads::Threads
                          ${CMAKE_DL_LIBS} m)
endfunction()

# velquor_shipped(<target>): a program that travels inside installers. It is linked
# without symbols outside debug builds, which keeps installers small (resources are only
# added after linking, so they are not affected), and with the C++ runtime linked in,
# so that it needs only the C library (2.34 or later) of the machine it runs on; the
# check velquor_check_self_contained() holds it to that.
function(velquor_shipped target)
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT VELQUOR_SANITIZE)
        target_link_options(${target} PRIVATE -s)
    endif()
    if(NOT VELQUOR_SANITIZE)
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
        target_link_libraries(${target} PRIVATE vq_compat)
    endif()
endfunction()

# velquor_check_self_contained(<name> <file>): a test that fails when the program file
# needs a shared library outside the C library family or a C library symbol newer than
# 2.34. Sanitizer builds link their runtimes dynamically and are not checked.
function(velquor_check_self_contained name file)
    if(VELQUOR_SANITIZE)
        return()
    endif()
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=${file} -DMAX_GLIBC=2.34
                -P ${CMAKE_SOURCE_DIR}/cmake/CheckSelfContained.cmake)
endfunction()
