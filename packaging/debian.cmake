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

include(CPack)
