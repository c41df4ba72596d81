# Packs the adventure: each UTF-8 source in SRC becomes Shift-JIS in WORK,
# then `lla pack` writes the archive OUT from WORK.
# Usage: cmake -DSRC=dir -DWORK=dir -DLLA=path -DOUT=file -P PackData.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(GLOB sources "${SRC}/*")
foreach(source ${sources})
  get_filename_component(name "${source}" NAME)
  execute_process(COMMAND iconv -f UTF-8 -t CP932 INPUT_FILE "${source}"
                  OUTPUT_FILE "${WORK}/${name}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${source}: not convertible to Shift-JIS: ${err}")
  endif()
endforeach()
get_filename_component(outdir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${outdir}")
execute_process(COMMAND "${LLA}" pack "${OUT}" "${WORK}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lla pack failed")
endif()
