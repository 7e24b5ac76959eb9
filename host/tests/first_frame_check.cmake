# Starts the program with BRIVANE_EXIT_AFTER_FIRST_FRAME=1 in a fresh home and
# checks that it drew a first frame and ended by itself with status 0.
# cmake -DPROGRAM=<path> -DHOME_DIR=<scratch dir> -P first_frame_check.cmake
file(REMOVE_RECURSE "${HOME_DIR}")
file(MAKE_DIRECTORY "${HOME_DIR}/.config" "${HOME_DIR}/run")
# The runtime folder holds the single-instance socket; Qt wants it private.
file(CHMOD "${HOME_DIR}/run" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env
    HOME=${HOME_DIR} XDG_CONFIG_HOME=${HOME_DIR}/.config XDG_DATA_HOME=${HOME_DIR}/.local/share
    XDG_RUNTIME_DIR=${HOME_DIR}/run
    QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software BRIVANE_EXIT_AFTER_FIRST_FRAME=1
    ASAN_OPTIONS=detect_leaks=0
    ${PROGRAM}
  RESULT_VARIABLE status
  ERROR_VARIABLE err
  TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program ended with ${status}:\n${err}")
endif()
if(NOT err MATCHES "first frame")
  message(FATAL_ERROR "no \"first frame\" line on stderr:\n${err}")
endif()
