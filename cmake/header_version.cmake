# The version is defined once, by the TQEDF_VERSION_MAJOR/MINOR/PATCH macros of the public
# header; this reads them into tqedf_header_version ("1.0.0") before project() is called.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../include/tqedf.h" tqedf_version_lines
     REGEX "^#define TQEDF_VERSION_(MAJOR|MINOR|PATCH) ")
set(tqedf_version_parts)
foreach(part MAJOR MINOR PATCH)
  if(NOT tqedf_version_lines MATCHES "#define TQEDF_VERSION_${part} +([0-9]+)")
    message(FATAL_ERROR "include/tqedf.h defines no TQEDF_VERSION_${part}")
  endif()
  list(APPEND tqedf_version_parts ${CMAKE_MATCH_1})
endforeach()
list(JOIN tqedf_version_parts "." tqedf_header_version)
