# The changelog that an install ships has an entry for this version.
add_test(NAME Version.ChangelogHasThisVersionsEntry
         COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DVERSION=${PROJECT_VERSION}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/changelog_check.cmake)

# The install as a host consumes it: `cmake --install` into a prefix of the test's own, then
# the consumer project (tests/consumer) built against that prefix alone, once through CMake's
# find_package and once through pkg-config, and run. Linux builds without sanitizers only: a
# sanitized library needs its runtime in the host, and the DLL has its own checks.
if(WIN32 OR TQEDF_SANITIZE)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_program(OBJDUMP_PROGRAM NAMES ${CMAKE_OBJDUMP} objdump REQUIRED)

set(consume ${CMAKE_CURRENT_SOURCE_DIR}/consumer/consume.cmake)
set(consume_dir ${CMAKE_CURRENT_BINARY_DIR}/consumer)
add_test(NAME Install.PutsLibraryHeaderToolAndPackageFilesInPlace
         COMMAND ${CMAKE_COMMAND} -DSTEP=install -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${consume_dir}/prefix
                 -DVERSION=${PROJECT_VERSION} -DOBJDUMP=${OBJDUMP_PROGRAM} -P ${consume})
set_tests_properties(Install.PutsLibraryHeaderToolAndPackageFilesInPlace PROPERTIES FIXTURES_SETUP installed_prefix)
add_test(NAME Install.ConsumerBuildsWithFindPackage
         COMMAND ${CMAKE_COMMAND} -DSTEP=cmake -DPREFIX=${consume_dir}/prefix -DWORK=${consume_dir}/cmake
                 -DGENERATOR=${CMAKE_GENERATOR} -DC_COMPILER=${CMAKE_C_COMPILER} -P ${consume})
add_test(NAME Install.ConsumerBuildsWithPkgConfig
         COMMAND ${CMAKE_COMMAND} -DSTEP=pkg-config -DPREFIX=${consume_dir}/prefix -DWORK=${consume_dir}/pkg-config
                 -DC_COMPILER=${CMAKE_C_COMPILER} -DPKG_CONFIG=${PKG_CONFIG_EXECUTABLE} -P ${consume})
set_tests_properties(Install.ConsumerBuildsWithFindPackage Install.ConsumerBuildsWithPkgConfig
                     PROPERTIES FIXTURES_REQUIRED installed_prefix)
