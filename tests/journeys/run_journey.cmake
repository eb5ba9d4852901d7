# Plays one journey script and compares its output with the expected one.
# Variables: REPLAY, SCRIPT, EXPECTED_DIR, DATA_DIR, WORK_DIR.
get_filename_component(name ${SCRIPT} NAME_WE)
set(expected ${EXPECTED_DIR}/${name}.out)
set(actual ${WORK_DIR}/actual.out)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${DATA_DIR}/ DESTINATION ${WORK_DIR}/data)

execute_process(
    COMMAND ${REPLAY} ${SCRIPT}
    WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_FILE ${actual}
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)

set(wanted_status 0)
if(EXISTS ${EXPECTED_DIR}/${name}.exit)
    file(STRINGS ${EXPECTED_DIR}/${name}.exit wanted_status LIMIT_COUNT 1)
endif()
if(NOT "${status}" STREQUAL "${wanted_status}")
    message(FATAL_ERROR "${name}: kinovex-replay exited with ${status}, expected ${wanted_status}\n${errors}")
endif()

if(NOT EXISTS ${expected})
    message(FATAL_ERROR "${name}: no expected output ${expected}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${actual}
    RESULT_VARIABLE different)
if(different)
    find_program(DIFF diff)
    if(DIFF)
        execute_process(COMMAND ${DIFF} -u ${expected} ${actual} OUTPUT_VARIABLE shown)
    endif()
    message(FATAL_ERROR "${name}: output differs from ${name}.out (actual in ${actual})\n${shown}")
endif()
