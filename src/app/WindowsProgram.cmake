# quorlune.scr: the program as a Windows screen saver, one executable with
# no DLL beyond those Windows ships, carrying its resources.
add_executable(quorlune WIN32 Quorlune.cpp)
set_target_properties(quorlune PROPERTIES SUFFIX .scr)
target_link_libraries(quorlune PRIVATE qv_app)
target_link_options(quorlune PRIVATE -mwindows -static -static-libgcc -static-libstdc++)
qv_add_windows_resources(quorlune)
qv_warnings(quorlune)
