# The Windows build (see cmake/mingw-i686.cmake): the platform core on Win32,
# the picture engine's shared parts, the routines that need no forms, and
# their tests, run under Wine through CTest. The forms, the program itself
# and its resources are still to come.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
find_package(Threads REQUIRED)

add_subdirectory(src/platform)
add_subdirectory(src/lib)
add_subdirectory(src/controls)
add_subdirectory(src/display)
# The dialog's glyphs come from the picture generator, as on Linux.
if(TARGET qv-picgen)
  add_subdirectory(src/config)
endif()
add_subdirectory(src/app)

if(QV_TESTS)
  enable_testing()
  # GoogleTest from the sources Debian ships, built with the same compiler.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/windows)
endif()
