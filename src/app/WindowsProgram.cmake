# quorlune.scr: the program as a Windows screen saver, one executable with
# no DLL beyond those Windows ships.
if(TARGET qv_config AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/Quorlune.cpp)
  add_executable(quorlune_scr WIN32 Quorlune.cpp)
  set_target_properties(quorlune_scr PROPERTIES OUTPUT_NAME quorlune SUFFIX .scr)
  target_link_libraries(quorlune_scr PRIVATE qv_app)
  target_link_options(quorlune_scr PRIVATE -mwindows -static -static-libgcc -static-libstdc++)
  qv_warnings(quorlune_scr)
endif()
