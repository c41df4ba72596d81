# Turns a UTF-8 table of texts (lines "kName=text", text verbatim to the end
# of the line, "#" lines are comments) into a header of Shift-JIS byte
# literals. The game keeps its texts as Shift-JIS bytes; keeping the table in
# UTF-8 lets us read and edit it.
# Usage: cmake -DIN=table.txt -DOUT=Texts.h -DNAMESPACE=ns -DWORK=dir -P SjisTexts.cmake
file(STRINGS "${IN}" lines ENCODING UTF-8)
set(body "")
file(MAKE_DIRECTORY "${WORK}")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([A-Za-z0-9_]+)=(.*)$")
    message(FATAL_ERROR "${IN}: not a text line: ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(text "${CMAKE_MATCH_2}")
  file(WRITE "${WORK}/utf8.txt" "${text}")
  execute_process(COMMAND iconv -f UTF-8 -t CP932 INPUT_FILE "${WORK}/utf8.txt"
                  OUTPUT_FILE "${WORK}/sjis.bin" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${IN}: ${name} has no Shift-JIS form")
  endif()
  file(READ "${WORK}/sjis.bin" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR len "${hexlen} / 2")
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  string(APPEND body "// ${text}\ninline constexpr std::string_view ${name}{\"${escaped}\", ${len}};\n")
endforeach()
file(WRITE "${OUT}.tmp" "// Generated from ${IN}; edit that file.\n#pragma once\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n${body}}  // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
