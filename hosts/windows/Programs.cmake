# What the Windows build makes: the game (a window program), the authors'
# tools (console programs), the core's unit tests and the package.

# The SDL host, less what is X11's, inotify's, udev's or ALSA's: those pieces
# have Windows ones in hosts/windows.
set(SDL_DIR ${PROJECT_SOURCE_DIR}/hosts/sdl)
file(GLOB SDL_HOST_SOURCES CONFIGURE_DEPENDS ${SDL_DIR}/*.cpp)
list(REMOVE_ITEM SDL_HOST_SOURCES ${SDL_DIR}/Main.cpp ${SDL_DIR}/ArchiveWatch.cpp
     ${SDL_DIR}/DeviceWatch.cpp ${SDL_DIR}/XErrors.cpp ${SDL_DIR}/XScroll.cpp
     ${SDL_DIR}/WindowManager.cpp)
file(GLOB WIN_HOST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/hosts/windows/*.cpp)
add_library(morvask_sdl STATIC ${SDL_HOST_SOURCES} ${WIN_HOST_SOURCES})
target_link_libraries(morvask_sdl PUBLIC morvask_core win::sdl2)
target_compile_definitions(morvask_sdl PRIVATE MORVASK_VERSION="${PROJECT_VERSION}")
morvask_top(morvask_sdl WITH_SDL)

# A window program: no console opens with it. SDL2main gives main its
# arguments as UTF-8.
add_executable(morvask WIN32 ${SDL_DIR}/Main.cpp)
# MinGW's own main calls SDL2main's WinMain: it goes first.
target_link_libraries(morvask PRIVATE mingw32 win::sdl2main morvask_sdl)
morvask_top(morvask WITH_SDL)
set_target_properties(morvask PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The authors' tools. Windows has no synthesizer for the game or lla: songs
# come rendered (Package.cmake), and `lla build` makes MIDI files but says
# that WAV files from note lists need the Linux build.
set(TOOLS ${PROJECT_SOURCE_DIR}/tools)
add_library(morvask_adventure STATIC ${TOOLS}/check/Adventure.cpp ${TOOLS}/check/ContentCheck.cpp
  ${TOOLS}/check/ContentCheckMaps.cpp ${TOOLS}/check/ContentCheckEvents.cpp
  ${TOOLS}/check/ContentCheckSlips.cpp ${TOOLS}/check/Balance.cpp
  ${TOOLS}/check/RouteMap.cpp ${TOOLS}/check/Routes.cpp)
target_link_libraries(morvask_adventure PUBLIC morvask_core)
morvask_top(morvask_adventure)
target_include_directories(morvask_adventure PUBLIC ${PROJECT_SOURCE_DIR})
add_library(morvask_notes STATIC ${TOOLS}/music/NoteList.cpp ${TOOLS}/music/Smf.cpp)
morvask_top(morvask_notes)
target_include_directories(morvask_notes PUBLIC ${PROJECT_SOURCE_DIR})

function(windows_tool name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE windows_console)
  morvask_top(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()
windows_tool(lla ${TOOLS}/lla/lla.cpp ${TOOLS}/lla/LlaTool.cpp ${TOOLS}/lla/LlaPack.cpp
  ${TOOLS}/lla/LlaUnpack.cpp ${TOOLS}/lla/LlaBuild.cpp ${TOOLS}/lla/BuildSource.cpp
  ${PROJECT_SOURCE_DIR}/hosts/windows/tools/BuildFolder.cpp
  ${PROJECT_SOURCE_DIR}/hosts/windows/tools/NoRender.cpp)
target_link_libraries(lla PRIVATE morvask_adventure morvask_notes)
windows_tool(morvask-atlas ${TOOLS}/atlas/morvask-atlas.cpp ${TOOLS}/atlas/AtlasPicture.cpp
  ${TOOLS}/atlas/AtlasPage.cpp)
target_link_libraries(morvask-atlas PRIVATE morvask_adventure)
set(HEADLESS ${PROJECT_SOURCE_DIR}/hosts/headless)
windows_tool(morvask-script ${HEADLESS}/Main.cpp ${HEADLESS}/Options.cpp
  ${HEADLESS}/ScriptRunner.cpp ${HEADLESS}/Route.cpp)
target_link_libraries(morvask-script PRIVATE morvask_core)
# The tests' helper: a sound file as the game's mixer hears it.
windows_tool(morvask-web-prep ${PROJECT_SOURCE_DIR}/hosts/web/native/WebPrep.cpp)
target_link_libraries(morvask-web-prep PRIVATE morvask_core)

# The benchmark's yardstick: a bare SDL window, built as the game is.
add_executable(minimal-sdl WIN32 EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/sdl/MinimalSdl.cpp)
target_link_libraries(minimal-sdl PRIVATE mingw32 win::sdl2main win::sdl2)
morvask_warnings(minimal-sdl)
set_target_properties(minimal-sdl PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

include(hosts/windows/Tests.cmake)
include(hosts/windows/Package.cmake)
