# The replay runner refuses values no window delivers: each line below, alone
# in a script, ends the replay with exit status 2 and one line on standard
# error naming line 1 and why. The values at the ends of the range are read.
# Variables: REPLAY, WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(refused
    "click 32768 10|click coordinates must lie within -32768..32767"
    "click 10 -32769|click coordinates must lie within -32768..32767"
    "rclick 2147483647 0|rclick coordinates must lie within -32768..32767"
    "move -2147483648 5|move coordinates must lie within -32768..32767"
    "screen 32768 600|screen sizes must be at most 32767"
    "screen 800 2000000000|screen sizes must be at most 32767"
    "print 10001|print needs a width of 1..10000 millimetres"
    "print 0|print needs a width of 1..10000 millimetres"
    "click 99999999999 1|click needs two integer coordinates")
set(index 0)
foreach(entry ${refused})
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} line)
    math(EXPR start "${bar} + 1")
    string(SUBSTRING "${entry}" ${start} -1 why)
    math(EXPR index "${index} + 1")
    set(script ${WORK_DIR}/refused${index}.kvs)
    file(WRITE ${script} "${line}\n")
    execute_process(COMMAND ${REPLAY} ${script} WORKING_DIRECTORY ${WORK_DIR}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 2 OR NOT err STREQUAL "kinovex-replay: line 1: ${why}\n")
        message(FATAL_ERROR "'${line}': exit ${status}, standard error '${err}', expected 2 and '${why}'")
    endif()
endforeach()

file(WRITE ${WORK_DIR}/accepted.kvs
    "screen 32767 32767\nclick 32767 -32768\nrclick -32768 32767\nmove 0 0\nprint 10000\nprint 1\n")
execute_process(COMMAND ${REPLAY} ${WORK_DIR}/accepted.kvs WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "values at the ends of the range: exit ${status}: ${err}")
endif()
