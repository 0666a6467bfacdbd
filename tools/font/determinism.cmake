# Runs velmora-font twice into two directories and fails unless the outputs are equal.
file(REMOVE_RECURSE "${WORK}")
foreach(run a b)
  execute_process(COMMAND "${TOOL}" "${FONT}" 24 "${WORK}/${run}/test.ggf" "${WORK}/${run}/test.psd"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "velmora-font failed (${result})")
  endif()
endforeach()
foreach(file test.ggf test.psd)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/a/${file}" "${WORK}/b/${file}"
    RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${file} differs between two runs")
  endif()
endforeach()
