# The Debian package: `cpack -G DEB` in any build folder packs what
# `cmake --install` installs, with the libraries it links declared as
# dependencies (dpkg-shlibdeps). A Debian package lives below /usr, whatever
# prefix the build was configured for: the program finds its pictures and
# its default settings from its own place, and the folders of the hosts
# (/usr/libexec/xscreensaver, /usr/share/applications/screensavers) are
# those of the system's packages.
set(CPACK_PACKAGE_NAME "quindle-vorlune")
set(CPACK_PACKAGE_VENDOR "Quindle Software")
set(CPACK_PACKAGE_CONTACT "Quindle Software <support@quindle.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quindle Vorlune Screen Saver: a panorama show of your photos")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "x11")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The pictures are compressed already: gzip packs them as small as xz, in a
# fraction of the time.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver | xsecurelock")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Panoramic photos, one at a time, brought to the height of the screen and\n sliding sideways. Runs under XScreenSaver, MATE's screen saver and\n XSecureLock, or on its own.")
# Only the program's own files: the test and benchmark programs are never
# installed.
set(CPACK_DEB_COMPONENT_INSTALL OFF)

# The default settings in /etc are the administrator's to change: dpkg keeps
# their changes over upgrades.
file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "/etc/xdg/quindle/user.reg\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
include(CPack)
