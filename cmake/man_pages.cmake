# Man pages for edftool, made at build time from its own --help by help2man, so that they say
# what the tool does: edftool(1) and one page per command, edftool-info(1), ... They go to
# man1 with the install. TQEDF_MAN_PAGES turns them on (the Debian package does).
find_program(TQEDF_HELP2MAN help2man REQUIRED)
set(tqedf_man_dir ${PROJECT_BINARY_DIR}/man)
add_custom_command(OUTPUT ${tqedf_man_dir}/edftool.1
  COMMAND ${CMAKE_COMMAND} -DEDFTOOL=$<TARGET_FILE:edftool> -DHELP2MAN=${TQEDF_HELP2MAN}
          -DOUT=${tqedf_man_dir} -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/make_man_pages.cmake
  DEPENDS edftool ${PROJECT_SOURCE_DIR}/cmake/make_man_pages.cmake VERBATIM)
add_custom_target(edftool_man_pages ALL DEPENDS ${tqedf_man_dir}/edftool.1)
install(DIRECTORY ${tqedf_man_dir}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 FILES_MATCHING PATTERN "*.1")
