# The game for browsers, with emscripten: the same floors as the desktop,
# over the libraries scripts/web-deps built from Debian's sources into
# WEB_DEPS, and the page's host in hosts/web. Included by the top list file
# in place of the desktop build.
set(WEB_DEPS ${PROJECT_BINARY_DIR}/deps CACHE PATH "where scripts/web-deps installed the libraries")
if(NOT EXISTS "${NATIVE_BUILD}/generated/web/Cp932Table.cpp")
  message(FATAL_ERROR "NATIVE_BUILD must name a built desktop build folder (make web does)")
endif()
if(NOT EXISTS ${WEB_DEPS}/lib/libfreetype.a)
  message(FATAL_ERROR "run scripts/web-deps first: no libraries in ${WEB_DEPS}")
endif()

# The game's errors are exceptions (the error box): compiled in, as
# JavaScript-based exceptions, which every browser runs.
add_compile_options(-fexceptions
                    "SHELL:-include ${PROJECT_SOURCE_DIR}/hosts/web/shim/Compat.h")
add_link_options(-fexceptions)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

function(web_library name file)
  add_library(${name} STATIC IMPORTED)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${WEB_DEPS}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
web_library(web::freetype libfreetype.a ${WEB_DEPS}/include/freetype2)
web_library(web::ogg libogg.a ${WEB_DEPS}/include)
web_library(web::vorbis libvorbis.a ${WEB_DEPS}/include)
web_library(web::vorbisenc libvorbisenc.a ${WEB_DEPS}/include)
web_library(web::flac libFLAC.a ${WEB_DEPS}/include)
web_library(web::opus libopus.a ${WEB_DEPS}/include)
web_library(web::sndfile libsndfile.a ${WEB_DEPS}/include)
set_target_properties(web::vorbis PROPERTIES INTERFACE_LINK_LIBRARIES web::ogg)
set_target_properties(web::sndfile PROPERTIES
  INTERFACE_LINK_LIBRARIES "web::flac;web::opus;web::vorbisenc;web::vorbis;web::ogg")
web_library(web::samplerate libsamplerate.a ${WEB_DEPS}/include)

# The synthesizer's header, for the declarations the platform floor names; the
# library itself is never loaded in a browser (songs come pre-rendered).
set(WEB_HEADERS ${PROJECT_BINARY_DIR}/host-headers)
file(COPY /usr/include/fluidsynth.h /usr/include/fluidsynth DESTINATION ${WEB_HEADERS})

include(cmake/Morvask.cmake)
morvask_all_sjis_texts()
morvask_embed_chips(CHIP_SOURCES)

# Fonts come from a table of the faces the page bundles, in place of
# fontconfig (hosts/web/shim); CP932 from a table made by the desktop build.
add_library(web_shims STATIC hosts/web/shim/Fontconfig.cpp hosts/web/shim/FontFolder.cpp
            hosts/web/shim/Cp932.cpp
            hosts/web/shim/Cp932Iconv.cpp
            ${NATIVE_BUILD}/generated/web/Cp932Table.cpp)
target_include_directories(web_shims PUBLIC ${PROJECT_SOURCE_DIR}/hosts/web/shim
                           PRIVATE ${PROJECT_SOURCE_DIR})
morvask_warnings(web_shims)

morvask_floor(morvask_text text)
target_link_libraries(morvask_text PUBLIC web_shims)
morvask_floor(morvask_platform platform BELOW morvask_text)
# Pictures are written by the authors' tools only.
get_target_property(platform_sources morvask_platform SOURCES)
list(FILTER platform_sources EXCLUDE REGEX "/Png\\.cpp$")
set_property(TARGET morvask_platform PROPERTY SOURCES ${platform_sources})
target_link_libraries(morvask_platform PUBLIC web::freetype web::sndfile web::samplerate)
target_include_directories(morvask_platform SYSTEM PUBLIC ${WEB_HEADERS})
target_compile_definitions(morvask_platform PRIVATE MORVASK_SOUNDFONT="/soundfont-not-in-browser"
                           MORVASK_FLUIDSYNTH_LIBRARY="libfluidsynth.so.3")
morvask_floor(morvask_store archive assets BELOW morvask_platform EXTRA ${CHIP_SOURCES})
morvask_floor(morvask_core app world events battle sound ending BELOW morvask_store)

add_subdirectory(hosts/web)
