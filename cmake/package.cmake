# `make package`: a Debian package of everything `cmake --install` installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Wexdrol)
set(CPACK_PACKAGE_CONTACT "Wexdrol <wexdrol@users.noreply.github.com>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Wexdrol <wexdrol@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small, fast text editor with syntax highlighting")
# The long description; CPack puts the summary above it and indents it for the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ostrel edits one text file at a time in a Qt window and highlights it with
scanners of its own for 18 languages: INI, Pascal, C and C++, Java,
JavaScript, PHP, Perl, Python, SQL in ten dialects, HTML, XML, CSS, Visual
Basic, UNIX shell, batch files, PO catalogues, TeX and form files. A keystroke
re-scans only what changed, so large files stay responsive.

The command-line tool ostrel-highlight runs the same highlighters and writes
HTML, tokens or fold levels.")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, with the versions they need, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
