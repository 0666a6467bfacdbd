# velmora-check on the built GUI fonts: each summarised, and a copy with a character
# line cut in its vertex list refused with the line number.
foreach(name menus fixedsys score)
  execute_process(COMMAND "${CHECK}" "${GUI}/${name}.ggf" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT out MATCHES "ZodoDIV font, 192 characters.*bitmap .*${name}.psd")
    message(FATAL_ERROR "${name}.ggf: status ${result}: ${out}${err}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${GUI}/menus.psd" DESTINATION "${WORK}")
file(STRINGS "${GUI}/menus.ggf" lines)
list(SUBLIST lines 0 6 kept)
list(GET lines 6 damaged)
string(REGEX REPLACE " [^ ]+$" "" damaged "${damaged}")  # an odd number of vertex numbers
list(APPEND kept "${damaged}")
list(JOIN kept "\n" text)
file(WRITE "${WORK}/menus.ggf" "${text}\n")
execute_process(COMMAND "${CHECK}" "${WORK}/menus.ggf" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 1 OR NOT err MATCHES "error -7 in line 7: .*incomplete vertex pair")
  message(FATAL_ERROR "damaged font: status ${result}: ${out}${err}")
endif()
