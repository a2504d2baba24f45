# 64-bit Windows: the same sources, for running the tests under Wine on a
# machine whose kernel cannot start 32-bit programs (wine32 needs that).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QV_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
find_program(QV_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QV_WINE})
