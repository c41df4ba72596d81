# The package, build-windows/Morvask-VERSION-win64.zip: the game and the
# authors' tools, the data folder WINDOWS_DATA (the desktop build's, or the
# one make windows DATA=... names), the faces, the licences and how to play.
set(WINDOWS_DATA "${NATIVE_BUILD}/Morvask" CACHE PATH "the data folder the package plays")
set(PACKAGE_NAME Morvask-${PROJECT_VERSION}-win64)
set(PACKAGE_ZIP ${PROJECT_BINARY_DIR}/${PACKAGE_NAME}.zip)
file(GLOB_RECURSE package_data CONFIGURE_DEPENDS ${WINDOWS_DATA}/*)
add_custom_command(OUTPUT ${PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -DOUT=${PROJECT_BINARY_DIR} -DNAME=${PACKAGE_NAME}
          -DDATA=${WINDOWS_DATA} -DHERE=${CMAKE_CURRENT_LIST_DIR} -DDEPS=${WINDOWS_DEPS}
          -DPREP=${NATIVE_BUILD}/morvask-web-prep
          "-DPROGRAMS=$<TARGET_FILE:morvask>,$<TARGET_FILE:lla>,$<TARGET_FILE:morvask-script>,$<TARGET_FILE:morvask-atlas>"
          -P ${CMAKE_CURRENT_LIST_DIR}/Zip.cmake
  DEPENDS morvask lla morvask-script morvask-atlas ${package_data}
          ${CMAKE_CURRENT_LIST_DIR}/Zip.cmake ${CMAKE_CURRENT_LIST_DIR}/HowToPlay.txt
          ${PROJECT_SOURCE_DIR}/hosts/web/Faces.py ${NATIVE_BUILD}/morvask-web-prep
  COMMENT "The package ${PACKAGE_NAME}.zip" VERBATIM)
add_custom_target(package ALL DEPENDS ${PACKAGE_ZIP})
