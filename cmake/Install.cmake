# Installing the tools (cmake --install BUILD --prefix P) and packaging them (cpack -G DEB):
# the builder in P/bin, the installer stub and the deinstaller in P/lib/velquor where the
# builder looks for them, the manifest reference in the documentation folder and the
# manual pages of the builder and of an installer's command line.
include(GNUInstallDirs)

set(VELQUOR_PROGRAM_FOLDER lib/velquor)
install(TARGETS velquor-build RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS $<TARGET_FILE:velquor> $<TARGET_FILE:Unvelquor>
        DESTINATION ${VELQUOR_PROGRAM_FOLDER})
install(FILES ${CMAKE_SOURCE_DIR}/docs/manifest.md ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velquor)
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/velquor-build.1
              ${CMAKE_SOURCE_DIR}/docs/man/velquor-installer.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME velquor)
set(CPACK_PACKAGE_VENDOR "Velquor")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "builds self-contained GUI installers for Linux from a JSON manifest")
set(CPACK_PACKAGE_DESCRIPTION "velquor-build makes an installer from a manifest: one \
executable that needs only the C library and carries the product's package, its \
deinstaller and its help.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velquor maintainers <maintainers@velquor.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The builder's libraries (the C++ runtime, libpng, zlib) become the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES OFF)
include(CPack)
