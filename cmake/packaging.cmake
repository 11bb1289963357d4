# A Debian package of both programs: `cpack -G DEB` in a build folder (see
# scripts/package.sh). The package installs under /usr whatever prefix the
# build folder was configured with, so that the unit, the menu entry and the
# metadata land where the system looks for them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvane-backup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Norvane Backup developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "folder synchronization and ZIP backups of one user's data")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(NORVANE_PACKAGE_MAINTAINER "The Norvane Backup developers <developers@norvane.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies come from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no linked library names it: the window system's
# platform plugins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# CPack puts the summary above this as the synopsis line and indents every
# line by one space itself; a line indented further would show verbatim.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Norvane Backup keeps copies of one user's data: storage folders made exact
copies of source folders, files and folders packed into one ZIP archive with
older versions kept, and one ZIP archive per changed subfolder of a folder.
Runs start by hand, on a schedule or from the command line, with script
actions before and after each job. The package holds the desktop program,
the command-line tool and a systemd user unit that runs the schedule
without a desktop.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
