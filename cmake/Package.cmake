# What a desktop package carries beside the program: the AppStream metainfo
# file, the manual page, the copyright file and the Debian changelog. They are
# installed by the same rules as the program, and scripts/package has CPack
# build the Debian package from exactly that installation.

set(package_dir ${CMAKE_BINARY_DIR}/packaging)
set(TEVLO_MAINTAINER "Tevlo Software <${TEVLO_SUPPORT_EMAIL}>")
# AppStream wants the maker's domain, reversed, in the id of a desktop
# application; the entry it launches keeps its name tevlo-news-watcher.desktop,
# which the users' autostart copies carry too.
set(TEVLO_APPSTREAM_ID example.tevlo_software.TevloNewsWatcher)
set(metainfo ${package_dir}/${TEVLO_APPSTREAM_ID}.metainfo.xml)

# The version begins with its date, which heads the manual page.
if(NOT TEVLO_APP_VERSION MATCHES "^([0-9][0-9][0-9][0-9])\\.([0-9][0-9])\\.([0-9][0-9])")
  message(FATAL_ERROR "APP_VERSION ${TEVLO_APP_VERSION} does not begin with its date, YYYY.MM.DD")
endif()
set(TEVLO_RELEASE_DATE "${CMAKE_MATCH_1}-${CMAKE_MATCH_2}-${CMAKE_MATCH_3}")

configure_file(packaging/metainfo.xml.in ${package_dir}/metainfo.xml.in @ONLY)
configure_file(packaging/tevlo-news-watcher.1.in ${package_dir}/tevlo-news-watcher.1 @ONLY)
configure_file(packaging/copyright.in ${package_dir}/copyright @ONLY)

# gzip -n leaves out the name and time, so the same sources give the same package.
add_custom_command(
  OUTPUT ${metainfo} ${package_dir}/changelog.Debian.gz
  COMMAND tevlo-release-notes ${CMAKE_SOURCE_DIR}/resources/versions.txt ${package_dir}/metainfo.xml.in ${metainfo}
    ${package_dir}/changelog.Debian "${TEVLO_MAINTAINER}"
  COMMAND gzip -9nf ${package_dir}/changelog.Debian
  DEPENDS tevlo-release-notes ${CMAKE_SOURCE_DIR}/resources/versions.txt ${package_dir}/metainfo.xml.in
  COMMENT "Writing the releases into the metainfo file and the Debian changelog"
  VERBATIM)
add_custom_command(
  OUTPUT ${package_dir}/man/tevlo-news-watcher.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${package_dir}/tevlo-news-watcher.1 ${package_dir}/man/tevlo-news-watcher.1
  COMMAND gzip -9nf ${package_dir}/man/tevlo-news-watcher.1
  DEPENDS ${package_dir}/tevlo-news-watcher.1
  VERBATIM)
add_custom_target(tevlo_package_files ALL DEPENDS
  ${metainfo} ${package_dir}/changelog.Debian.gz ${package_dir}/man/tevlo-news-watcher.1.gz)

install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${package_dir}/man/tevlo-news-watcher.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${package_dir}/copyright ${package_dir}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tevlo-news-watcher)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tevlo-news-watcher)
set(CPACK_PACKAGE_VENDOR "Tevlo Software")
set(CPACK_PACKAGE_CONTACT "${TEVLO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "meldet Neues von Tevlo News im Infobereich")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tevlo News Watcher sieht mehrmals am Tag auf der Startseite der lokalen
Nachrichtenseite „Tevlo News“ und auf ihren Service-Seiten nach:
Nachrichten, Leserkommentare, Stellenangebote, Wohnungen und Sitzungstermine.

Ist etwas neu, wird das Symbol im Infobereich rot und eine Stimme sagt es auf
Deutsch an. Das Fenster „Alles Neue“ zeigt die Einträge, nach Themen
gefiltert; ältere Einträge kommen ins Archiv.")
# CMake's four numbers; CPack would take only three.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Installed below /usr through DESTDIR, so the desktop entry written at install
# time names the program in /usr, not in CPack's staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION news)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TEVLO_MAKER_BASE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Started or read at run time, so no library names them: xdg-open for web
# addresses, espeak-ng's German voice, and the faces the windows fall back to
# where the Windows ones are missing (ui/fonts.cpp).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, espeak-ng-data, fonts-dejavu-core, fonts-dejavu-extra")
# Qt's own German texts, for the buttons of its standard dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The program goes stripped; its debug symbols go into a -dbgsym package.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# gzip rather than xz: xz took 45 s longer for the debug symbols on two cores,
# for a package of 600 instead of 800 kB.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
