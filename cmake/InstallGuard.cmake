# Run first while installing, before anything is written: the files the
# install puts into folders shared with other programs (bin, the desktop's
# menus and icons) never replace one it did not put there. Ours are those
# the last install here recorded and that still hold what it put, the bin
# link to our game, a desktop entry starting it, and icons equal to the ones built. Expects
# MORVASK_GAME_DIR, MORVASK_RECORDS and MORVASK_ICONS (the build's icons
# folder).
include("${CMAKE_CURRENT_LIST_DIR}/InstallRoot.cmake")
install_root("$ENV{DESTDIR}" "${CMAKE_INSTALL_PREFIX}" root key)
set(record "${MORVASK_RECORDS}/${key}.txt")

set(theirs)
set(shared bin/morvask share/applications/morvask.desktop)
foreach(size 32 64 128)
  list(APPEND shared share/icons/hicolor/${size}x${size}/apps/morvask.png)
endforeach()
foreach(path ${shared})
  set(file "${root}/${path}")
  if(NOT EXISTS "${file}" AND NOT IS_SYMLINK "${file}")
    continue()
  endif()
  recorded_as_installed("${record}" "${root}" "${path}" ours)
  if(path STREQUAL "bin/morvask" AND IS_SYMLINK "${file}")
    file(READ_SYMLINK "${file}" target)
    if(target STREQUAL "../${MORVASK_GAME_DIR}/morvask")
      set(ours TRUE)
    endif()
  elseif(path MATCHES "[.]desktop$" AND NOT IS_SYMLINK "${file}")
    file(STRINGS "${file}" exec REGEX "^Exec=.*/bin/morvask\"?$")
    if(exec)
      set(ours TRUE)
    endif()
  elseif(path MATCHES "/([0-9]+x[0-9]+)/apps/morvask.png$" AND NOT IS_SYMLINK "${file}")
    file(SHA256 "${file}" sum)
    file(SHA256 "${MORVASK_ICONS}/${CMAKE_MATCH_1}/morvask.png" built)
    if(sum STREQUAL built)
      set(ours TRUE)
    endif()
  endif()
  if(NOT ours)
    list(APPEND theirs "${file}")
  endif()
endforeach()
if(theirs)
  list(JOIN theirs "\n  " named)
  message(FATAL_ERROR "not installing: these files were not put there by an install of the "
                      "game, and it would replace them:\n  ${named}\nMove them away, or install "
                      "into another PREFIX.")
endif()
