# End-to-end tests: a Python script run under tests/harness/run-e2e, which gives it a private
# network namespace with HOSTS mapped to 127.0.0.1 and a fresh test CA trusted.
#
#   orvek_add_e2e_test(NAME <name> SCRIPT <file.py> HOSTS <host>...
#                      [PROGRAMS <VAR>=<target>...] [ENV <key>=<value>...] [TIMEOUT <seconds>])
#
# Each PROGRAMS entry hands the script the built binary's path in $VAR. The script imports
# the ovtest package (tests/harness) without installing anything.
set(ORVEK_E2E_HARNESS_DIR "${CMAKE_CURRENT_LIST_DIR}/../tests/harness")
cmake_path(NORMAL_PATH ORVEK_E2E_HARNESS_DIR)
set(ORVEK_E2E_DEFAULT_TIMEOUT 60)

function(orvek_add_e2e_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;SCRIPT;TIMEOUT" "HOSTS;PROGRAMS;ENV")
  if(NOT arg_NAME OR NOT arg_SCRIPT)
    message(FATAL_ERROR "orvek_add_e2e_test: NAME and SCRIPT are required")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvek_add_e2e_test(${arg_NAME}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  cmake_path(ABSOLUTE_PATH arg_SCRIPT BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE script)
  if(NOT EXISTS "${script}")
    message(FATAL_ERROR "orvek_add_e2e_test(${arg_NAME}): no script ${script}")
  endif()

  set(host_args)
  foreach(host IN LISTS arg_HOSTS)
    list(APPEND host_args --host "${host}")
  endforeach()

  # No __pycache__ in the source tree, which other checkouts and parallel runs share.
  set(env "PYTHONPATH=${ORVEK_E2E_HARNESS_DIR}" "PYTHONDONTWRITEBYTECODE=1" "PYTHONUNBUFFERED=1")
  foreach(program IN LISTS arg_PROGRAMS)
    if(NOT program MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.+)$")
      message(FATAL_ERROR "orvek_add_e2e_test(${arg_NAME}): PROGRAMS entry '${program}' is not VAR=target")
    endif()
    list(APPEND env "${CMAKE_MATCH_1}=$<TARGET_FILE:${CMAKE_MATCH_2}>")
  endforeach()
  list(APPEND env ${arg_ENV})

  set(timeout ${ORVEK_E2E_DEFAULT_TIMEOUT})
  if(arg_TIMEOUT)
    set(timeout ${arg_TIMEOUT})
  endif()

  add_test(NAME ${arg_NAME}
           COMMAND "${ORVEK_E2E_HARNESS_DIR}/run-e2e" ${host_args} -- /usr/bin/python3 "${script}"
           WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  set_tests_properties(${arg_NAME} PROPERTIES
                       LABELS e2e
                       TIMEOUT ${timeout}
                       ENVIRONMENT "${env}")
endfunction()
