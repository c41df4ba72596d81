function(morvask_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Generates OUT (relative to the generated include dir) from a UTF-8 text table.
function(morvask_sjis_texts outvar table out namespace)
  # Each folder's texts under a root of its own, seen only by its floor.
  string(REGEX REPLACE "/.*" "" folder ${out})
  set(output ${PROJECT_BINARY_DIR}/generated/${folder}/${out})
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

# Every folder's Texts.txt and the error texts, as Shift-JIS headers listed in
# TEXTS_<folder> for that folder's floor.
function(morvask_all_sjis_texts)
  morvask_sjis_texts(errors platform/Errors.txt platform/ErrorTexts.h morvask::texts)
  file(GLOB tables CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/*/Texts.txt)
  foreach(table ${tables})
    get_filename_component(dir ${table} DIRECTORY)
    get_filename_component(sub ${dir} NAME)
    morvask_sjis_texts(generated ${sub}/Texts.txt ${sub}/Texts.h morvask::${sub}_texts)
    list(APPEND TEXTS_${sub} ${generated})
    set(TEXTS_${sub} ${TEXTS_${sub}} PARENT_SCOPE)
  endforeach()
  list(APPEND TEXTS_platform ${errors})
  set(TEXTS_platform ${TEXTS_platform} PARENT_SCOPE)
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

# A floor of the house: a library of FOLDERS' sources that includes them as
# "folder/File.h" and sees nothing but them and the floors BELOW it. Each
# folder is reached through a root of its own holding one link to it.
function(morvask_floor target)
  cmake_parse_arguments(FLOOR "" "" "BELOW;EXTRA" ${ARGN})
  set(sources ${FLOOR_EXTRA})
  foreach(dir ${FLOOR_UNPARSED_ARGUMENTS})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources} ${TEXTS_${dir}})
  endforeach()
  add_library(${target} STATIC ${sources})
  foreach(dir ${FLOOR_UNPARSED_ARGUMENTS})
    set(root ${PROJECT_BINARY_DIR}/floors/${dir})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root} ${PROJECT_BINARY_DIR}/generated/${dir})
  endforeach()
  target_include_directories(${target} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/no-sdl)
  target_link_libraries(${target} PUBLIC ${FLOOR_BELOW})
  morvask_warnings(${target})
endfunction()

# The top of the house (hosts, tools, tests, benchmarks): sees every folder.
# Only the SDL host may also see SDL.
function(morvask_top target)
  cmake_parse_arguments(TOP "WITH_SDL" "" "" ${ARGN})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT TOP_WITH_SDL)
    target_include_directories(${target} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/no-sdl)
  endif()
  morvask_warnings(${target})
endfunction()

# The General MIDI soundfont of the timgm6mb-soundfont package, wherever the
# package put it.
function(morvask_soundfont outvar)
  execute_process(COMMAND dpkg -L timgm6mb-soundfont OUTPUT_VARIABLE listing ERROR_QUIET)
  string(REGEX MATCH "[^\n]*\\.sf2" found "${listing}")
  if(NOT found)
    message(WARNING "timgm6mb-soundfont is not installed: MIDI files will not open")
    set(found /usr/share/sounds/sf2/TimGM6mb.sf2)
  endif()
  set(${outvar} ${found} PARENT_SCOPE)
endfunction()

# The name a shared library is loaded by at run time (its SONAME), read from
# the file the linker would use, for a library opened with dlopen.
function(morvask_shared_library_name outvar name files)
  set(soname "")
  foreach(file ${files})
    if(file MATCHES "\\.so")
      execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump ERROR_QUIET)
      string(REGEX MATCH "SONAME +([^\n]+)" found "${dump}")
      if(found)
        set(soname ${CMAKE_MATCH_1})
        break()
      endif()
    endif()
  endforeach()
  if(NOT soname)
    message(FATAL_ERROR "cannot tell the run-time name of lib${name} from: ${files}")
  endif()
  set(${outvar} ${soname} PARENT_SCOPE)
endfunction()
