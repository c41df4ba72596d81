# Lays out the page around morvask.js: index.html, the data folder DATA
# (sounds as OGG/Vorbis, made by PREP as the game's mixer hears them), the
# faces and the licences, and files.json, which tells the page what to fetch.
# Usage: cmake -DPAGE=dir -DOUT=dir -DDATA=dir -DSOURCE=dir -DPREP=morvask-web-prep -P Page.cmake
file(READ ${PAGE}/morvask.css MORVASK_CSS)
configure_file(${PAGE}/index.html ${OUT}/index.html @ONLY)
file(REMOVE ${OUT}/morvask.css)
if(NOT EXISTS ${DATA}/Morvask.dat)
  message(WARNING "${DATA} holds no Morvask.dat: the page will say so")
endif()

file(REMOVE_RECURSE ${OUT}/Morvask ${OUT}/fonts)
file(MAKE_DIRECTORY ${OUT}/Morvask ${OUT}/sounds ${OUT}/fonts ${OUT}/licences)
file(GLOB data_files LIST_DIRECTORIES false ${DATA}/*)
set(entries "")
foreach(path ${data_files})
  get_filename_component(name ${path} NAME)
  if(name MATCHES "[\"\\\\]")
    message(WARNING "${name}: a name files.json cannot carry; left out of the page")
    continue()
  endif()
  string(TOLOWER ${name} lower)
  if(lower MATCHES "\\.(wav|mid|midi|ogg|flac|mp3)$")
    set(ogg ${OUT}/sounds/${name}.ogg)
    if(NOT EXISTS ${ogg} OR ${path} IS_NEWER_THAN ${ogg})
      execute_process(COMMAND ${PREP} sound ${path} ${ogg} RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        file(REMOVE ${ogg})
        message(WARNING "${name}: not a sound the game plays; left out of the page")
        continue()
      endif()
    endif()
    string(APPEND entries "{\"name\":\"${name}\",\"sound\":true},")
  else()
    configure_file(${path} ${OUT}/Morvask/${name} COPYONLY)
    string(APPEND entries "{\"name\":\"${name}\"},")
  endif()
endforeach()
string(REGEX REPLACE ",$" "" entries "${entries}")
# Sounds made for another data folder earlier stay out of this page.
file(GLOB made_sounds LIST_DIRECTORIES false ${OUT}/sounds/*.ogg)
foreach(ogg ${made_sounds})
  get_filename_component(name ${ogg} NAME)
  string(REGEX REPLACE "\\.ogg$" "" name "${name}")
  if(NOT EXISTS ${DATA}/${name})
    file(REMOVE ${ogg})
  endif()
endforeach()

# The faces the game asks for, from the Debian packages the desktop uses, cut
# to the characters this page can show (Faces.py).
execute_process(COMMAND /usr/bin/python3 ${PAGE}/../Faces.py ${DATA}/Morvask.dat ${SOURCE}
                        ${OUT}/fonts ${OUT}/licences RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the page's faces could not be made (scripts/setup-deps installs what they need)")
endif()
set(face_names "\"morvask-pgothic.ttf\",\"morvask-gothic.ttf\",\"morvask-sans-bold.ttf\"")
file(WRITE ${OUT}/files.json "{\"fonts\":[${face_names}],\"data\":[${entries}]}\n")

# Each package's copyright file: the faces, the soundfont the music was
# rendered with, and the libraries compiled into morvask.wasm.
set(list "")
foreach(package fonts-ipafont-gothic fonts-dejavu-core timgm6mb-soundfont libfreetype6
                libsndfile1 libsamplerate0 emscripten)
  if(EXISTS /usr/share/doc/${package}/copyright)
    configure_file(/usr/share/doc/${package}/copyright ${OUT}/licences/${package}.txt COPYONLY)
    string(APPEND list "<li><a href=\"${package}.txt\">${package}</a></li>\n")
  endif()
endforeach()
string(APPEND list "<li><a href=\"faces.txt\">The faces as cut for this page</a>"
  " (<a href=\"chars.txt\">their characters</a>)</li>\n")
file(WRITE ${OUT}/licences/index.html "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<title>Licences</title>\n<ul>\n${list}</ul>\n")
