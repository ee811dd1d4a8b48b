# Installation under CMAKE_INSTALL_PREFIX and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

set(KINEXA_PROGRAMS kinexa-cli kinexa-drive-sim)
if(KINEXA_GUI)
  list(APPEND KINEXA_PROGRAMS kinexa)
endif()
install(TARGETS ${KINEXA_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The manual pages carry the project's version and are installed compressed, as Debian's are.
set(KINEXA_MAN_PAGES kinexa-cli kinexa-drive-sim)
if(KINEXA_GUI)
  list(APPEND KINEXA_MAN_PAGES kinexa)
endif()
set(KINEXA_MAN_FILES)
foreach(page ${KINEXA_MAN_PAGES})
  set(man ${CMAKE_CURRENT_BINARY_DIR}/generated/${page}.1)
  configure_file(packaging/${page}.1.in ${man} @ONLY)
  add_custom_command(OUTPUT ${man}.gz COMMAND gzip -9 -n -f -k ${man} DEPENDS ${man}
                     COMMENT "Compressing the manual page ${page}.1")
  list(APPEND KINEXA_MAN_FILES ${man}.gz)
endforeach()
add_custom_target(kinexa_manual_pages ALL DEPENDS ${KINEXA_MAN_FILES})
install(FILES ${KINEXA_MAN_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# bash-completion loads a command's file from here the first time it is completed.
install(FILES packaging/kinexa-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kinexa-cli)
if(KINEXA_GUI)
  install(FILES packaging/kinexa.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES packaging/kinexa.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # The parameter files' type (.Q11 to .Q18), which the desktop entry opens; the system's
  # shared-mime-info takes it in when the package is installed.
  install(FILES packaging/kinexa-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME kinexa.xml)
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence as Debian reads it (the full text is the system's common-licenses/Apache-2.0),
# and the changelog compressed without name or time stamp, so that every build packs the
# same bytes. The changelog's newest entry carries the project's version (the package test
# checks it).
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(KINEXA_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/generated/changelog)
configure_file(packaging/changelog ${KINEXA_CHANGELOG} COPYONLY)
add_custom_command(OUTPUT ${KINEXA_CHANGELOG}.gz
                   COMMAND gzip -9 -n -f -k ${KINEXA_CHANGELOG} DEPENDS ${KINEXA_CHANGELOG}
                   COMMENT "Compressing the changelog")
add_custom_target(kinexa_changelog ALL DEPENDS ${KINEXA_CHANGELOG}.gz)
install(FILES ${KINEXA_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME kinexa)
# The version of project(), as every program prints it.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kinexa")
# The package's Maintainer field; a packager sets their own.
set(KINEXA_PACKAGE_CONTACT "Kinexa developers <kinexa-dev@example.org>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${KINEXA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service and set-up tool for serial positioning drives")
# Lines of at most 80 characters, as dpkg shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Finds a positioning drive on a serial line at whatever baud rate it uses,\n"
       "identifies it, reads, changes, saves and restores its parameters, watches and\n"
       "moves it, records trend curves, reads its failure memory and writes a service\n"
       "report. Includes the desktop program kinexa, the command-line tool kinexa-cli\n"
       "and the simulated drive kinexa-drive-sim.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kinexa)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The shared libraries the programs link come from dpkg-shlibdeps; Qt's platform plugins
# (the window's connection to X11 or Wayland) are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's translations give the file and print dialogs the window's German.
if(KINEXA_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion, qt6-wayland, qt6-translations-l10n")
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
