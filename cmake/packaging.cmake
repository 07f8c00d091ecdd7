# The release artifacts, made by cpack in a build tree (scripts/package.sh makes and checks both):
#   Linux, configured with -DCMAKE_INSTALL_PREFIX=/usr: `cpack -G DEB` gives tqedf_VERSION_ARCH.deb,
#     the library, header, package files and edftool, with the Depends dpkg-shlibdeps finds;
#   the MinGW build: `cpack -G ZIP` gives tqedf-VERSION-win32.zip for the Windows host.
set(CPACK_PACKAGE_NAME tqedf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The tqedf authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "EDF+ and BDF+ recording library for multi-channel pressure and pulse recorders")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tqedf-${PROJECT_VERSION}-win32)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The tqedf authors")
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  # Under the summary line; cpack indents each line as the control file wants.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "tqedf writes the recordings of a recorder host as EDF+ or BDF+ files and reads EDF, EDF+,
BDF and BDF+ files back, through seven plain C functions (tqedf.h, libtqedf.so.${PROJECT_VERSION_MAJOR}).
.
edftool looks into any such file: its header and signals, annotations, a check that says
why a file is refused, CSV export, SVG plots, and repair of an interrupted recording.")
  set(CPACK_STRIP_FILES ON)
  # Depends from the libraries the binaries need; edftool's libtqedf.so.1 is in the package.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ./${CMAKE_INSTALL_FULL_LIBDIR})
  # A shlibs file, so that packages built against libtqedf.so.1 depend on this version or later.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
endif()
include(CPack)
