# The changelog's newest entry names the version of the build: a new version in the header
# comes with its entry.
#   cmake -DCHANGELOG=CHANGELOG.md -DVERSION=1.0.0 -P changelog_check.cmake
cmake_minimum_required(VERSION 3.18)
file(STRINGS "${CHANGELOG}" headings REGEX "^## ")
list(GET headings 0 newest)
if(NOT newest STREQUAL "## ${VERSION}")
  message(FATAL_ERROR "the newest entry of ${CHANGELOG} is '${newest}', not '## ${VERSION}'")
endif()
