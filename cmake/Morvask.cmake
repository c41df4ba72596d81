function(morvask_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Generates OUT (relative to the generated include dir) from a UTF-8 text table.
function(morvask_sjis_texts outvar table out namespace)
  set(output ${PROJECT_BINARY_DIR}/generated/${out})
  string(MAKE_C_IDENTIFIER ${out} work)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${table} -DOUT=${output}
            -DNAMESPACE=${namespace} -DWORK=${PROJECT_BINARY_DIR}/sjis-work/${work}
            -P ${PROJECT_SOURCE_DIR}/cmake/SjisTexts.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${table} ${PROJECT_SOURCE_DIR}/cmake/SjisTexts.cmake
    COMMENT "Shift-JIS texts from ${table}")
  set(${outvar} ${output} PARENT_SCOPE)
endfunction()

function(morvask_embed_chips outvar)
  file(GLOB chip_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/chips/*.txt)
  set(output ${PROJECT_BINARY_DIR}/generated/assets/ChipData.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DDIR=${PROJECT_SOURCE_DIR}/assets/chips -DOUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedChips.cmake
    DEPENDS ${chip_files} ${PROJECT_SOURCE_DIR}/cmake/EmbedChips.cmake
    COMMENT "Embedding chip pictures")
  set(${outvar} ${output} PARENT_SCOPE)
endfunction()
