# Lays out the page around morvask.js: index.html, the data folder DATA
# (sounds as OGG/Vorbis, made by PREP as the game's mixer hears them), the
# faces and the licences, and files.json, which tells the page what to fetch;
# then the icons, the manifest and the service worker that keeps the page
# for offline play, page-files.txt (every file of the page, which make
# web-serve serves and nothing else) and the .br and .gz of each file that
# compresses.
# Usage: cmake -DPAGE=dir -DOUT=dir -DDATA=dir -DSOURCE=dir -DPREP=morvask-web-prep
#              -DICON=morvask-icon -P Page.cmake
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
  if(name MATCHES "^\\.")
    continue()  # hidden: lla build's note of what each song was made from
  endif()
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
    # Its length: the game plays a sound still on its way as silence that long.
    execute_process(COMMAND ${PREP} frames ${ogg} OUTPUT_VARIABLE frames
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT frames MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${name}: the length of its OGG could not be read")
    endif()
    string(APPEND entries "{\"name\":\"${name}\",\"sound\":true,\"frames\":${frames}},")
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
                libsndfile1 libogg0 libvorbis0a libflac12 libopus0 libsamplerate0 emscripten)
  if(EXISTS /usr/share/doc/${package}/copyright)
    configure_file(/usr/share/doc/${package}/copyright ${OUT}/licences/${package}.txt COPYONLY)
    string(APPEND list "<li><a href=\"${package}.txt\">${package}</a></li>\n")
  endif()
endforeach()
string(APPEND list "<li><a href=\"faces.txt\">The faces as cut for this page</a>"
  " (<a href=\"chars.txt\">their characters</a>)</li>\n")
file(WRITE ${OUT}/licences/index.html "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<title>Licences</title>\n<ul>\n${list}</ul>\n")

# The hero as the tab's icon and the installed page's.
foreach(size 32 192)
  execute_process(COMMAND ${ICON} ${size} ${OUT}/icon-${size}.png RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the page's icons could not be made")
  endif()
endforeach()
configure_file(${PAGE}/manifest.webmanifest ${OUT}/manifest.webmanifest COPYONLY)

# Every file the page may fetch; the service worker's cache is named after
# their contents, so a new build replaces the old files.
set(page_files index.html morvask.js morvask.wasm files.json manifest.webmanifest icon-32.png
               icon-192.png)
foreach(dir fonts Morvask sounds licences)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${OUT} ${OUT}/${dir}/*)
  list(FILTER found EXCLUDE REGEX "\\.(br|gz)$")
  list(APPEND page_files ${found})
endforeach()
list(SORT page_files)
set(sums "")
set(cached "")
foreach(f ${page_files})
  file(MD5 ${OUT}/${f} sum)
  string(APPEND sums "${sum} ${f}\n")
  if(NOT f MATCHES "^licences/")
    string(APPEND cached "'${f}',")
  endif()
endforeach()
string(MD5 MORVASK_VERSION "${sums}")
string(SUBSTRING ${MORVASK_VERSION} 0 12 MORVASK_VERSION)
string(REGEX REPLACE ",$" "" MORVASK_FILES "${cached}")
configure_file(${PAGE}/sw.js ${OUT}/sw.js @ONLY)
list(APPEND page_files sw.js)
list(JOIN page_files "\n" listing)
file(WRITE ${OUT}/page-files.txt "${listing}\n")

# Compressed beside each file that shrinks by a tenth or more; sounds and
# pictures are compressed already.
foreach(f ${page_files})
  if(f MATCHES "\\.(ogg|png)$")
    continue()
  endif()
  set(path ${OUT}/${f})
  file(SIZE ${path} size)
  foreach(kind br gz)
    if(EXISTS ${path}.${kind} AND NOT ${path} IS_NEWER_THAN ${path}.${kind})
      continue()
    endif()
    if(kind STREQUAL br)
      execute_process(COMMAND brotli -f -q 11 -o ${path}.br ${path} RESULT_VARIABLE rc)
    else()
      execute_process(COMMAND gzip -9 -n -k -f ${path} RESULT_VARIABLE rc)
    endif()
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${f}: could not be compressed (scripts/setup-deps installs brotli)")
    endif()
    file(SIZE ${path}.${kind} packed)
    math(EXPR most "${size} * 9 / 10")
    if(packed GREATER most)
      file(REMOVE ${path}.${kind})
    endif()
  endforeach()
endforeach()
