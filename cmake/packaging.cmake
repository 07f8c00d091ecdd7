# The Windows host's zip, made by cpack in the MinGW build tree (scripts/package.sh makes and
# checks it): `cpack -G ZIP` gives tqedf-VERSION-win32.zip. The Debian packages come from
# debian/ (dpkg-buildpackage), not from here.
if(NOT WIN32)
  return()
endif()
set(CPACK_PACKAGE_NAME tqedf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The tqedf authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "EDF+ and BDF+ recording library for multi-channel pressure and pulse recorders")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME tqedf-${PROJECT_VERSION}-win32)
include(CPack)
