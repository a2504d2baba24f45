# The Windows build (see cmake/mingw-i686.cmake): the same program on the
# Win32 platform layer, quorlune.scr, and the tests, run under Wine through
# CTest.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
find_package(Threads REQUIRED)

# The picture generator runs at build time, so it is the build machine's own
# (scripts/windows-build.sh builds it first and passes its path). Imported
# under its usual name, every custom command that names qv-picgen works as in
# the native build.
set(QV_HOST_PICGEN "" CACHE FILEPATH "The build machine's qv-picgen")
if(NOT EXISTS "${QV_HOST_PICGEN}")
  message(FATAL_ERROR "The Windows build needs the build machine's picture generator: "
    "build the target qv-picgen natively and pass -DQV_HOST_PICGEN=<path>, "
    "or use scripts/windows-build.sh, which does both.")
endif()
add_executable(qv-picgen IMPORTED GLOBAL)
set_target_properties(qv-picgen PROPERTIES IMPORTED_LOCATION "${QV_HOST_PICGEN}")

# The resources of the program (qv_add_windows_resources), compiled by windres.
enable_language(RC)
add_subdirectory(resources/windows)

foreach(folder ${QV_PROGRAM_FOLDERS})
  add_subdirectory(${folder})
endforeach()

if(QV_TESTS)
  enable_testing()
  # GoogleTest from the sources Debian ships, built with the same compiler.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/windows)
endif()
