# What `cmake --install` puts under the prefix, and the Debian package
# `cpack -G DEB` makes of it: the programs, the host simulator with its
# sample library and pictures, the user's manual and the manual page.
include(GNUInstallDirs)

install(TARGETS vanto tintor brasko vanto-hostsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The simulator finds these in ../share/vanto beside its own folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/hostsim/library/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vanto/library)
install(DIRECTORY ${PROJECT_BINARY_DIR}/hostsim/pictures/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vanto/pictures)
# The terminal description of VANTO's emulation (TERM=vanto on exec: lines):
# share/terminfo/v/vanto, which the lines find from the program's folder
# and the system's terminfo library finds under /usr.
install(DIRECTORY ${VANTO_TERMINFO_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/terminfo)
install(FILES ${PROJECT_SOURCE_DIR}/VANTO.DOC ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages are installed compressed, as Debian has them.
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/vanto.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/man/vanto.1 > ${PROJECT_BINARY_DIR}/man/vanto.1.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/man/vanto.1
  VERBATIM)
add_custom_target(vanto_man ALL DEPENDS ${PROJECT_BINARY_DIR}/man/vanto.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/man/vanto.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The other programs are described in the same page.
foreach(page tintor brasko vanto-hostsim)
  install(CODE "file(CREATE_LINK vanto.1.gz
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/${page}.1.gz\" SYMBOLIC)")
endforeach()

set(CPACK_PACKAGE_NAME vanto)
set(CPACK_PACKAGE_VERSION 9.4d)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "DOS communications program with B Plus transfers and on-line pictures")
set(CPACK_PACKAGE_DESCRIPTION
    "VANTO is a terminal program for an information service: VT100/VT52 with
ANSI colours, B Plus file transfers with resume, on-line GIF and RLE pictures,
an off-line viewer, macros, scrollback, a conference mode and a DOS shell.  It
runs on a small PC machine of its own; its serial ports can be a Hayes modem
that dials over TCP, a TCP connection, a program or a real serial device.
TINTOR and BRASKO patch its colours and SVGA settings; vanto-hostsim plays the
service's side of the line.")
set(CPACK_PACKAGE_CONTACT "The VANTO project")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The VANTO project")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
