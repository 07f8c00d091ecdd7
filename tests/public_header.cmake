# The public header compiles alone, every warning an error, in each language a host may use:
# C89, C99, C11, C++98, C++11 and C++17, with this build's compilers (gcc, clang or MinGW), and
# with clang also as an MSVC host's compiler sees it (32-bit, its own freestanding headers, so
# no MSVC installation is needed).
set(header_check ${CMAKE_CURRENT_SOURCE_DIR}/public_header_check.c)
set(header_check_flags -Wall -Wextra -pedantic -Werror -Wshadow -Wcast-qual -Wundef -fsyntax-only
    -I${PROJECT_SOURCE_DIR}/include)
if(MINGW)
  set(header_compiler mingw)
elseif(CMAKE_C_COMPILER_ID STREQUAL "Clang")
  set(header_compiler clang)
else()
  set(header_compiler gcc)
endif()

foreach(standard c89 c99 c11)
  add_test(NAME PublicHeader.${header_compiler}.${standard}
           COMMAND ${CMAKE_C_COMPILER} -std=${standard} ${header_check_flags} ${header_check})
endforeach()
foreach(standard c++98 c++11 c++17)
  add_test(NAME PublicHeader.${header_compiler}.${standard}
           COMMAND ${CMAKE_CXX_COMPILER} -x c++ -std=${standard} ${header_check_flags} ${header_check})
endforeach()

if(header_compiler STREQUAL "clang")
  set(msvc_flags --target=i686-pc-windows-msvc -ffreestanding)
  foreach(standard c89 c99 c11)
    add_test(NAME PublicHeader.clang-msvc.${standard}
             COMMAND ${CMAKE_C_COMPILER} ${msvc_flags} -std=${standard} ${header_check_flags} ${header_check})
  endforeach()
  foreach(standard c++98 c++11 c++17)
    add_test(NAME PublicHeader.clang-msvc.${standard}
             COMMAND ${CMAKE_CXX_COMPILER} ${msvc_flags} -x c++ -std=${standard} ${header_check_flags} ${header_check})
  endforeach()
endif()
