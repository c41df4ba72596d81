# Run while installing: the link in bin and the desktop entry, both of which
# name the prefix. Expects MORVASK_GAME_DIR and MORVASK_DESKTOP_TEMPLATE.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# Relative, so a staged (DESTDIR) tree keeps working once moved into place.
set(link "${root}/bin/morvask")
message(STATUS "Installing: ${link}")
file(MAKE_DIRECTORY "${root}/bin")
file(REMOVE "${link}")
file(CREATE_LINK "../${MORVASK_GAME_DIR}/morvask" "${link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")

# A desktop entry value: backslashes doubled, a line break as \n.
function(desktop_string text outvar)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${outvar} "${text}" PARENT_SCOPE)
endfunction()

# An Exec argument: one holding a reserved character goes in double quotes,
# inside which " ` $ and \ take a backslash; % is written %%.
function(desktop_exec_argument text outvar)
  string(REPLACE "%" "%%" text "${text}")
  set(reserved FALSE)
  foreach(c " " "\t" "\n" "\"" "'" "\\" ">" "<" "~" "|" "&" "$" "*" "?" "#" "(" ")" "`")
    string(FIND "${text}" "${c}" at)
    if(at GREATER -1)
      set(reserved TRUE)
    endif()
  endforeach()
  string(FIND "${text}" ";" at)
  if(reserved OR at GREATER -1)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "`" "\\`" text "${text}")
    string(REPLACE "$" "\\$" text "${text}")
    set(text "\"${text}\"")
  endif()
  desktop_string("${text}" text)
  set(${outvar} "${text}" PARENT_SCOPE)
endfunction()

set(program "${CMAKE_INSTALL_PREFIX}/bin/morvask")
desktop_string("${program}" TRY_EXEC)
desktop_exec_argument("${program}" EXEC)
set(entry "${root}/share/applications/morvask.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${MORVASK_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
