# The Debian package: after building, `cpack -G DEB` in the build folder
# makes tavrel_<version>_<arch>.deb, installed with
# `apt-get install ./tavrel_*.deb`. The libraries the programs link come
# from dpkg-shlibdeps; the drivers, fonts and translations they load at run
# time are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VENDOR Tavrel)
set(CPACK_PACKAGE_CONTACT "Tavrel developers <tavrel@tavrel.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "product structures, specifications and documents of a design office")
set(CPACK_PACKAGE_DESCRIPTION
"Tavrel keeps the product structure of an engineering department in a
relational database reached through ODBC (an embedded SQLite file or a
PostgreSQL server): products, assembly units, details, standard parts,
materials, purchased items and documentation, and the links between them.
It prints specifications on the standard sheets, counts entries, prints the
summary statement and produces documents from templates.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tavrel.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "unixodbc, libsqliteodbc, odbc-postgresql, fonts-liberation, fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# The copyright and the changelog every Debian package carries, in
# share/doc/tavrel. The changelog's newest entry is this version of the
# package, and so is the newest release of the AppStream description.
set(TAVREL_PACKAGE_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog _changelog_top LIMIT_COUNT 1)
if(NOT _changelog_top MATCHES "^tavrel \\(${TAVREL_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${_changelog_top}\"; "
                      "its newest entry must be version ${TAVREL_PACKAGE_VERSION}")
endif()
file(READ ${PROJECT_SOURCE_DIR}/data/org.example.tavrel.metainfo.xml _metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\"" _release "${_metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest release of data/org.example.tavrel.metainfo.xml is \"${CMAKE_MATCH_1}\", "
                      "not ${PROJECT_VERSION}")
endif()
set(_changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9n <\"$1\" >\"$2\"" gzip ${CMAKE_CURRENT_LIST_DIR}/changelog ${_changelog_gz}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  COMMENT "Compressing the package's changelog"
  VERBATIM)
add_custom_target(tavrel_changelog ALL DEPENDS ${_changelog_gz})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${_changelog_gz} DESTINATION ${TAVREL_INSTALL_DOCDIR})
# What lintian is told to accept, each with its reason.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME tavrel)

include(CPack)
