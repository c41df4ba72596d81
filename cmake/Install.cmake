# Installed like a desktop game: the executable and its data folder together
# under lib/morvask (the game finds "Morvask" beside its real path), a link to
# it in bin, a desktop entry and the hero as icons under share. What each
# path installed holds is recorded in the build folder for the uninstaller.
set(MORVASK_INSTALLED)
set(game_dir lib/morvask)

# Before anything is written.
install(CODE "
  set(MORVASK_GAME_DIR ${game_dir})
  set(MORVASK_RECORDS \"${PROJECT_BINARY_DIR}/installed\")
  set(MORVASK_ICONS \"${PROJECT_BINARY_DIR}/icons\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallGuard.cmake\")")

install(TARGETS morvask RUNTIME DESTINATION ${game_dir})
list(APPEND MORVASK_INSTALLED ${game_dir}/morvask)

install(FILES ${ADVENTURE_FILES} DESTINATION ${game_dir}/Morvask)
foreach(file ${ADVENTURE_FILES})
  get_filename_component(name ${file} NAME)
  list(APPEND MORVASK_INSTALLED ${game_dir}/Morvask/${name})
endforeach()

# The hero chip at whole multiples of its size, for the desktop's menus.
set(icons)
foreach(size 32 64 128)
  set(icon ${PROJECT_BINARY_DIR}/icons/${size}x${size}/morvask.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
    COMMAND morvask-icon ${size} ${icon}
    DEPENDS morvask-icon
    COMMENT "Icon ${size}x${size}")
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  list(APPEND MORVASK_INSTALLED share/icons/hicolor/${size}x${size}/apps/morvask.png)
endforeach()
add_custom_target(icons ALL DEPENDS ${icons})

# The link and the desktop entry name the prefix, known only when installing.
install(CODE "
  set(MORVASK_GAME_DIR ${game_dir})
  set(MORVASK_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/morvask.desktop.in\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDesktop.cmake\")")
list(APPEND MORVASK_INSTALLED bin/morvask share/applications/morvask.desktop)

# Last, once everything is in place.
install(CODE "
  set(MORVASK_INSTALLED \"${MORVASK_INSTALLED}\")
  set(MORVASK_RECORDS \"${PROJECT_BINARY_DIR}/installed\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallRecord.cmake\")")
