# The game for Windows, cross-compiled with MinGW-w64 (cmake/MinGW.cmake): the
# same floors as the desktop, over the libraries scripts/windows-deps built
# from Debian's sources into WINDOWS_DEPS, the POSIX calls of hosts/windows/shim,
# and the SDL host with the Windows pieces of hosts/windows in place of its
# X11, inotify, udev and ALSA ones. Included by the top list file in place of
# the desktop build.
enable_language(C)
set(WINDOWS_DEPS ${MORVASK_WINDOWS_DEPS} CACHE PATH "where scripts/windows-deps installed the libraries")
set(NATIVE_BUILD "" CACHE PATH "the desktop build folder (its tools, tables and data)")
if(NOT EXISTS "${NATIVE_BUILD}/generated/web/Cp932Table.cpp")
  message(FATAL_ERROR "NATIVE_BUILD must name a built desktop build folder (make windows does)")
endif()
if(NOT EXISTS ${WINDOWS_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "run scripts/windows-deps first: no libraries in ${WINDOWS_DEPS}")
endif()

set(WIN_SHIM ${PROJECT_SOURCE_DIR}/hosts/windows/shim)
# Every file sees the POSIX calls (Posix.h) and the shim's headers before
# MinGW's. 64-bit offsets, M_PI as glibc has it, and no min/max macros from
# windows.h.
add_compile_options("SHELL:-include ${WIN_SHIM}/Posix.h")
add_compile_definitions(_FILE_OFFSET_BITS=64 NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE
                        _USE_MATH_DEFINES)
include_directories(BEFORE SYSTEM ${WIN_SHIM} ${PROJECT_SOURCE_DIR}/hosts/web/shim)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
# One file each, with no MinGW DLLs beside it; files opened in binary mode
# unless they ask otherwise, as on Linux.
# What nothing calls is left out.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-static -static-libgcc -static-libstdc++ -s -Wl,--gc-sections
                 /usr/${MINGW_TRIPLE}/lib/binmode.o)

function(windows_library name file)
  add_library(${name} STATIC IMPORTED)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${WINDOWS_DEPS}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES "${WINDOWS_DEPS}/include;${ARGN}")
endfunction()
windows_library(win::freetype libfreetype.a ${WINDOWS_DEPS}/include/freetype2)
windows_library(win::sndfile libsndfile.a)
windows_library(win::flac libFLAC.a)
windows_library(win::vorbisenc libvorbisenc.a)
windows_library(win::vorbis libvorbis.a)
windows_library(win::opus libopus.a)
windows_library(win::ogg libogg.a)
windows_library(win::samplerate libsamplerate.a)
windows_library(win::png libpng16.a)
windows_library(win::sdl2 libSDL2.a ${WINDOWS_DEPS}/include/SDL2)
windows_library(win::sdl2main libSDL2main.a ${WINDOWS_DEPS}/include/SDL2)
set_target_properties(win::sndfile PROPERTIES INTERFACE_LINK_LIBRARIES
  "win::flac;win::vorbisenc;win::vorbis;win::opus;win::ogg")
set_target_properties(win::flac PROPERTIES INTERFACE_COMPILE_DEFINITIONS FLAC__NO_DLL)
set_target_properties(win::png win::freetype PROPERTIES INTERFACE_LINK_LIBRARIES z)
set_target_properties(win::sdl2 PROPERTIES INTERFACE_LINK_LIBRARIES
  "setupapi;imm32;version;winmm;ole32;oleaut32;uuid;gdi32;cfgmgr32;shell32;user32;advapi32")

# Headers of the build machine the game names but never links here: the
# synthesizer's (songs come rendered, see Package.cmake) and the JSON library
# (header-only).
set(WIN_HEADERS ${PROJECT_BINARY_DIR}/host-headers)
file(COPY /usr/include/fluidsynth.h /usr/include/fluidsynth /usr/include/nlohmann
     DESTINATION ${WIN_HEADERS})

include(cmake/Morvask.cmake)
morvask_all_sjis_texts()
morvask_embed_chips(CHIP_SOURCES)

# POSIX, iconv, fontconfig and dlopen for Windows; CP932 from tables made by
# the desktop build.
set(CP932_ENCODE ${PROJECT_BINARY_DIR}/generated/windows/Cp932Encode.cpp)
add_custom_command(OUTPUT ${CP932_ENCODE}
  COMMAND ${NATIVE_BUILD}/morvask-web-prep cp932-encode ${CP932_ENCODE}
  DEPENDS ${NATIVE_BUILD}/morvask-web-prep COMMENT "CP932 encoding table for Windows")
file(GLOB WIN_SHIM_SOURCES CONFIGURE_DEPENDS ${WIN_SHIM}/*.cpp)
add_library(windows_shims STATIC ${WIN_SHIM_SOURCES} ${PROJECT_SOURCE_DIR}/hosts/web/shim/Cp932.cpp
            ${PROJECT_SOURCE_DIR}/hosts/web/shim/Fontconfig.cpp
            ${NATIVE_BUILD}/generated/web/Cp932Table.cpp ${CP932_ENCODE})
target_include_directories(windows_shims PRIVATE ${PROJECT_SOURCE_DIR} ${WIN_SHIM})
morvask_warnings(windows_shims)

morvask_floor(morvask_text text)
target_link_libraries(morvask_text PUBLIC windows_shims)
morvask_floor(morvask_platform platform BELOW morvask_text)
target_link_libraries(morvask_platform PUBLIC win::freetype win::sndfile win::samplerate win::png)
target_include_directories(morvask_platform SYSTEM PUBLIC ${WIN_HEADERS})
target_compile_definitions(morvask_platform PRIVATE MORVASK_SOUNDFONT="soundfont-not-on-windows"
                           MORVASK_FLUIDSYNTH_LIBRARY="libfluidsynth-3.dll")
morvask_floor(morvask_store archive assets BELOW morvask_platform EXTRA ${CHIP_SOURCES})
morvask_floor(morvask_core app world events battle sound ending BELOW morvask_store)

# UTF-8 arguments and binary standard output for the console programs.
add_library(windows_console STATIC ${PROJECT_SOURCE_DIR}/hosts/windows/WideMain.c)
target_link_options(windows_console INTERFACE -municode)

include(hosts/windows/Programs.cmake)
