# Removes what an install into PREFIX (under $ENV{DESTDIR}) put there: the
# paths listed by the build in LIST, then the game's own folders once empty.
# Run as: cmake -DPREFIX=... -DLIST=build/installed-files.txt -P Uninstall.cmake
if(NOT EXISTS "${LIST}")
  message(FATAL_ERROR "nothing to uninstall: ${LIST} is missing (build first)")
endif()
set(root "$ENV{DESTDIR}${PREFIX}")
file(STRINGS "${LIST}" paths)
foreach(path ${paths})
  set(file "${root}/${path}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
# The shared folders (bin, share/icons/...) stay; only the game's are its own.
foreach(dir lib/morvask/Morvask lib/morvask)
  file(GLOB left "${root}/${dir}/*" "${root}/${dir}/.*")
  if(IS_DIRECTORY "${root}/${dir}" AND NOT left)
    file(REMOVE_RECURSE "${root}/${dir}")
  endif()
endforeach()
