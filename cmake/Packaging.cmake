# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# Installation: the programs, desktop entry, software-centre metadata, icons, record-file type,
# guide, manual pages, shell completion and the user service. The Debian package is built from
# debian/ (make package).

set(KELVO_APP_ID com.tarnwick.kelvo)

install(TARGETS kelvo kelvo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/${KELVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES res/${KELVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES res/${KELVO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES res/kelvo-crec.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES res/completion/kelvo-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME kelvo-cli)
install(FILES res/completion/_kelvo-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES res/completion/kelvo-cli.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
# kelvo-cli watch as a user service: systemctl --user enable --now kelvo-watch. The unit names
# the program where it is installed, so it is written at install time: `cmake --install --prefix`
# may place it elsewhere than the configured prefix.
install(CODE "
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/user/kelvo-watch.service\")
  set(KELVO_INSTALLED_CLI \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kelvo-cli\")
  message(STATUS \"Installing: \${unit}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/res/systemd/kelvo-watch.service.in\" \"\${unit}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")")
# A distribution's package carries the licence in its own form (debian/copyright).
option(KELVO_INSTALL_LICENSE "Install LICENSE with the documentation" ON)
if(KELVO_INSTALL_LICENSE)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES docs/archive-schema.md docs/profiles.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(CODE "
  if(NOT \"\$ENV{DESTDIR}\" AND EXISTS /usr/bin/update-mime-database)
    execute_process(COMMAND update-mime-database \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\")
  endif()
  if(NOT \"\$ENV{DESTDIR}\" AND EXISTS /usr/bin/update-desktop-database)
    execute_process(COMMAND update-desktop-database \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  endif()")

# Manual pages from their scdoc sources, compressed as Debian wants them: gzip -9 without a name
# or time stamp.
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
add_custom_target(package_docs ALL DEPENDS ${KELVO_GENERATED_DOCS})
