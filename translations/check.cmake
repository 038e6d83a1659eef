# cmake -P check.cmake: reads the sources into a copy of each .ts file as update_translations does, and fails
# when a text has no translation there (a new text, or one of the committed file's that was never translated).
# LUPDATE, PROJECT (the lupdate project of velmora-alarm_lupdate, as CMake wrote it), GENERATE (Qt's script that
# turns it into lupdate's JSON), OPTIONS, CHECK (carry_over.py), WORK (a scratch folder), TS_FILES.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(copies)
foreach(ts ${TS_FILES})
  get_filename_component(name ${ts} NAME)
  file(COPY_FILE ${ts} ${WORK}/${name})
  list(APPEND copies ${WORK}/${name})
endforeach()
# The same sources and include paths, with the copies for translations.
include(${PROJECT})
file(WRITE ${WORK}/project.cmake
     "set(lupdate_project_file \"${lupdate_project_file}\")\n"
     "set(lupdate_include_paths \"${lupdate_include_paths}\")\n"
     "set(lupdate_sources \"${lupdate_sources}\")\n"
     "set(lupdate_translations \"${copies}\")\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DIN_FILE=${WORK}/project.cmake -DOUT_FILE=${WORK}/project.json
                        -P ${GENERATE} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${LUPDATE} -silent -project ${WORK}/project.json ${OPTIONS} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND /usr/bin/python3 ${CHECK} --check ${copies} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Texts without a translation: add them with cmake --build build --target update_translations "
                      "and translate them in translations/")
endif()
