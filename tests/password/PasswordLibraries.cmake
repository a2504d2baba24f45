# Stand-ins for the system's password libraries, built from
# libs/TestPasswordLibrary.cpp, in one folder of systemDir per situation:
#   yes/      password.cpl answering yes, MPR.DLL recording its arguments
#   no/       password.cpl answering no
#   noentry/  password.cpl and MPR.DLL without their entry points
#   empty/    no libraries at all
# qv_password_libraries(prefix systemDir) makes the targets <prefix>_verify_yes,
# <prefix>_change_recorder, <prefix>_verify_no, <prefix>_verify_noentry and
# <prefix>_change_noentry, and lists them in QV_PASSWORD_LIBRARIES.
function(qv_password_library target folder fileName)
  add_library(${target} MODULE ${QV_PASSWORD_TESTS}/libs/TestPasswordLibrary.cpp)
  target_compile_definitions(${target} PRIVATE ${ARGN})
  if(WIN32)
    # Exported under their plain names, as the system's libraries do.
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  endif()
  get_filename_component(stem ${fileName} NAME_WE)
  get_filename_component(suffix ${fileName} EXT)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${suffix}
    LIBRARY_OUTPUT_DIRECTORY ${folder})
  qv_warnings(${target})
endfunction()

set(QV_PASSWORD_TESTS ${CMAKE_CURRENT_LIST_DIR})

function(qv_password_libraries prefix systemDir)
  file(MAKE_DIRECTORY ${systemDir}/empty)
  qv_password_library(${prefix}_verify_yes ${systemDir}/yes password.cpl
                      QV_TEST_VERIFY_ANSWER=0x7FFFFF01)
  qv_password_library(${prefix}_change_recorder ${systemDir}/yes MPR.DLL QV_TEST_CHANGE_RECORDER)
  qv_password_library(${prefix}_verify_no ${systemDir}/no password.cpl
                      QV_TEST_VERIFY_ANSWER=0x7FFFFF00)
  qv_password_library(${prefix}_verify_noentry ${systemDir}/noentry password.cpl QV_TEST_NO_ENTRY)
  qv_password_library(${prefix}_change_noentry ${systemDir}/noentry MPR.DLL QV_TEST_NO_ENTRY)
  set(QV_PASSWORD_LIBRARIES ${prefix}_verify_yes ${prefix}_change_recorder ${prefix}_verify_no
      ${prefix}_verify_noentry ${prefix}_change_noentry PARENT_SCOPE)
endfunction()
