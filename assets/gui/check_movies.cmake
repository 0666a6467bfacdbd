# velmora-check on the built GUI movies: each summarised, and a copy of the loading
# screen with a misspelt keyword refused with the file and the line.
foreach(row "preintro:1800 ms, 4 actors \\(polygons 3, texts 1"
            "loading:500 ms, 2 actors \\(polygons 2"
            "loading_message:1200 ms, 6 actors \\(polygons 4, texts 2, sounds 0, movies 0\\), 2 application IDs"
            "hud-menu:400 ms, 7 actors \\(polygons 5, texts 2, sounds 0, movies 0\\), 5 application IDs"
            "player_status:300 ms, 8 actors \\(polygons 4, texts 4, sounds 0, movies 0\\), 5 application IDs")
  string(REPLACE ":" ";" entry "${row}")
  list(GET entry 0 name)
  list(GET entry 1 expected)
  execute_process(COMMAND "${CHECK}" "${GUI}/${name}.ggm" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT out MATCHES "ZodoDIV movie, ${expected}")
    message(FATAL_ERROR "${name}.ggm: status ${result}: ${out}${err}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${GUI}/menus.ggf" "${GUI}/menus.psd" "${GUI}/loading_ids.h" DESTINATION "${WORK}")
file(READ "${GUI}/loading_message.ggm" text)
string(REPLACE "  ALIGN CENTER\n  TEXT" "  ALIGN CENTER\n  TEKST" text "${text}")
file(WRITE "${WORK}/loading_message.ggm" "${text}")
string(FIND "${text}" "TEKST" offset)
string(SUBSTRING "${text}" 0 ${offset} before)
string(REGEX MATCHALL "\n" newlines "${before}")
list(LENGTH newlines line)
math(EXPR line "${line} + 1")
execute_process(COMMAND "${CHECK}" "${WORK}/loading_message.ggm" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 1 OR NOT err MATCHES "error -7: ERROR type -7 encountered reading movie file: loading_message.ggm in line: ${line}: error: unknown keyword encountered in line: TEKST")
  message(FATAL_ERROR "damaged movie (line ${line}): status ${result}: ${out}${err}")
endif()
