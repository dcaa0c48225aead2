# The Debian package: `cpack -G DEB` in the build folder (scripts/package) builds
# tessarel_<version>_<arch>.deb with Depends computed from the binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME tessarel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tessarel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "project tree navigator for AI coding workflows")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Tessarel developers <maintainers@tessarel.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tessarel.com/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by GTK, not linked: the SVG loader for the icons.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "librsvg2-common")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"A lightweight project tree navigator for AI coding workflows.
 Open a project folder, browse its file tree, tick files and folders and copy
 their project-relative paths to the clipboard in a format an AI coding agent
 reads well. Save selections as path groups and folders as browsing scopes,
 draft a prompt with inline path tokens, and preview, edit and save text files
 with syntax highlighting.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian wants a copyright file and a compressed changelog in the package's doc folder; any
# install gets them.
set(debian_doc ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${debian_doc})
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright ${debian_doc}/copyright COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${debian_doc}/changelog @ONLY)
add_custom_command(OUTPUT ${debian_doc}/changelog.gz
    COMMAND gzip -9nc ${debian_doc}/changelog > ${debian_doc}/changelog.gz
    DEPENDS ${debian_doc}/changelog VERBATIM)
add_custom_target(tessarel_debian_doc ALL DEPENDS ${debian_doc}/changelog.gz)
install(FILES ${debian_doc}/copyright ${debian_doc}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
include(CPack)
