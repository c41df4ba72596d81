# Run last while installing: what each installed path now holds (a file's
# SHA-256, a link's target), so that uninstalling removes only what is still
# ours. One record per install root, in the build folder. Expects
# MORVASK_INSTALLED (the paths under the prefix) and MORVASK_RECORDS.
include("${CMAKE_CURRENT_LIST_DIR}/InstallRoot.cmake")
install_root("$ENV{DESTDIR}" "${CMAKE_INSTALL_PREFIX}" root key)
set(record "# ${root}\n")
foreach(path ${MORVASK_INSTALLED})
  set(file "${root}/${path}")
  if(IS_SYMLINK "${file}")
    file(READ_SYMLINK "${file}" target)
    string(APPEND record "link\t${target}\t${path}\n")
  elseif(EXISTS "${file}")
    file(SHA256 "${file}" sum)
    string(APPEND record "file\t${sum}\t${path}\n")
  endif()
endforeach()
file(WRITE "${MORVASK_RECORDS}/${key}.txt" "${record}")
