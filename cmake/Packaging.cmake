# Installation and the Debian package: the programs, desktop entry, software-centre metadata,
# icons, record-file type, guide, manual pages and shell completion.

set(KELVO_APP_ID com.tarnwick.kelvo)
set(KELVO_MAINTAINER "Tarnwick KelvoTest team <kelvo@tarnwick.example>"
    CACHE STRING "The package's Maintainer field")

install(TARGETS kelvo kelvo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/${KELVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES res/${KELVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES res/${KELVO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES res/kelvo-crec.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES res/completion/kelvo-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME kelvo-cli)
install(FILES res/completion/_kelvo-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
# kelvo-cli watch as a user service: systemctl --user enable --now kelvo-watch
configure_file(res/systemd/kelvo-watch.service.in ${CMAKE_BINARY_DIR}/kelvo-watch.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kelvo-watch.service DESTINATION lib/systemd/user)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/archive-schema.md docs/profiles.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(CODE "
  if(NOT \"\$ENV{DESTDIR}\" AND EXISTS /usr/bin/update-mime-database)
    execute_process(COMMAND update-mime-database \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\")
  endif()
  if(NOT \"\$ENV{DESTDIR}\" AND EXISTS /usr/bin/update-desktop-database)
    execute_process(COMMAND update-desktop-database \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  endif()")

# Manual pages from their scdoc sources, and the changelog, compressed as Debian wants them:
# gzip -9 without a name or time stamp.
find_program(SCDOC scdoc)
find_program(GZIP gzip REQUIRED)
set(KELVO_GENERATED_DOCS)
if(SCDOC)
  foreach(page kelvo kelvo-cli)
    set(out ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND sh -c [["$1" < "$2" | "$3" -9n > "$4"]] sh ${SCDOC}
              ${CMAKE_SOURCE_DIR}/docs/man/${page}.1.scd ${GZIP} ${out}
      DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}.1.scd
      COMMENT "Writing the manual page ${page}(1)"
      VERBATIM)
    list(APPEND KELVO_GENERATED_DOCS ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
else()
  message(WARNING "scdoc not found: the manual pages are not built (scripts/install-deps installs it)")
endif()
set(KELVO_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${KELVO_CHANGELOG}
  COMMAND sh -c [["$1" -9n < "$2" > "$3"]] sh ${GZIP} ${CMAKE_SOURCE_DIR}/packaging/changelog
          ${KELVO_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
list(APPEND KELVO_GENERATED_DOCS ${KELVO_CHANGELOG})
install(FILES ${KELVO_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(package_docs ALL DEPENDS ${KELVO_GENERATED_DOCS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VENDOR "Tarnwick")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "communication tool for the KelvoTest CO2 logger")
set(CPACK_PACKAGE_DESCRIPTION
    "The KelvoTest Communication Tool talks to the KelvoTest environmental data
logger, which records CO2, temperature and relative humidity, over its USB
serial cable. It finds the logger, downloads every record it holds, sets its
clock and keeps each download as a record file.

The window shows a record file as a table of all or alarm records, a summary
of the logger's settings and a trend chart of temperature, humidity, dew point
and CO2, and exports the tables to Excel workbooks or UTF-16 text. The
command-line tool kelvo-cli does the same from scripts, makes a udev rule for
the logger's USB adapter and serves a simulated logger.")
set(CPACK_PACKAGE_CONTACT "${KELVO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarnwick.example/kelvo/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened on first use, so shlibdeps cannot see it: libxlsxwriter4 at the first .xlsx export.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-qpa-plugins, libxlsxwriter4")
# The program runs without the CJK face; with it, the Chinese texts of the logger's users show.
# Qt's own translations give the dialog buttons the window's language.
# libpq5 is opened only when a PostgreSQL archive is named, so shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, xdg-utils, qt6-translations-l10n, libpq5")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
# Stripped programs, their debug information in kelvo-dbgsym: the debug-info step splits it out
# and strips, so the files must reach it unstripped.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
include(CPack)
