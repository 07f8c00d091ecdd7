# What `cmake --install` puts in place: the header, the library (libtqedf.so.1, or tqedf.dll and
# its import library), edftool, a CMake package (find_package(tqedf 1.0), target tqedf::tqedf),
# a pkg-config file, the license and the changelog. The package files name every path relative
# to where they are installed, so an install can be unpacked or moved anywhere.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(tqedf_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tqedf)

install(TARGETS tqedf EXPORT tqedf-targets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/tqedf.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  # The list of exports, from which an MSVC host can make its import library, and the one made.
  install(FILES interface/tqedf.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
  if(TQEDF_MSVC_IMPORT_LIBRARY)
    install(FILES ${TQEDF_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endif()

if(TARGET edftool)
  # edftool finds the library beside it, in the prefix it was installed into.
  file(RELATIVE_PATH tqedf_bin_to_lib /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
  if(NOT CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    set_target_properties(edftool PROPERTIES INSTALL_RPATH "$ORIGIN/${tqedf_bin_to_lib}")
  endif()
  install(TARGETS edftool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT tqedf-targets NAMESPACE tqedf:: FILE tqedf-targets.cmake DESTINATION ${tqedf_cmake_dir})
configure_package_config_file(cmake/tqedf-config.cmake.in ${PROJECT_BINARY_DIR}/tqedf-config.cmake
                              INSTALL_DESTINATION ${tqedf_cmake_dir})
# A host built against 1.x runs with any later 1.y, as the soname promises.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tqedf-config-version.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tqedf-config.cmake ${PROJECT_BINARY_DIR}/tqedf-config-version.cmake
        DESTINATION ${tqedf_cmake_dir})

file(RELATIVE_PATH tqedf_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" tqedf_pc_to_prefix "${tqedf_pc_to_prefix}")
configure_file(cmake/tqedf.pc.in ${PROJECT_BINARY_DIR}/tqedf.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tqedf.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(WIN32)
  # At the top of the Windows host's zip, beside the note on linking the DLL.
  install(FILES LICENSE CHANGELOG.md packaging/HOST.md DESTINATION .)
else()
  install(FILES LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
