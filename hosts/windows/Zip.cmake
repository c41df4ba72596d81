# Lays out the package in OUT/NAME and zips it into OUT/NAME.zip.
# Usage: cmake -DOUT=dir -DNAME=name -DDATA=dir -DHERE=hosts/windows -DDEPS=dir
#              -DPREP=morvask-web-prep -DPROGRAMS=a.exe,b.exe -P Zip.cmake
set(stage ${OUT}/${NAME})
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/fonts ${stage}/licences)
file(COPY ${PROGRAMS} DESTINATION ${stage})
if(NOT EXISTS ${DATA}/Morvask.dat)
  message(WARNING "${DATA} holds no Morvask.dat: the game will say so")
endif()
# Hidden files (lla build's note of what each song was made from) stay home.
file(COPY ${DATA}/ DESTINATION ${stage}/Morvask PATTERN ".*" EXCLUDE)

# Windows has no synthesizer for the game: each MIDI file is rendered here,
# by the desktop's, with the same soundfont, and kept under its own name as
# 16-bit FLAC, which the game plays by its content. 16-bit WAV files go
# into FLAC too, sample for sample: half the size.
file(GLOB_RECURSE data_files LIST_DIRECTORIES false ${stage}/Morvask/*)
foreach(path ${data_files})
  file(READ ${path} magic LIMIT 4 HEX)
  if(magic STREQUAL "4d546864")  # "MThd"
    execute_process(COMMAND ${PREP} sound ${path} ${path}.flac RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${path}: the song could not be rendered")
    endif()
    file(RENAME ${path}.flac ${path})
  elseif(magic STREQUAL "52494646")  # "RIFF"
    execute_process(COMMAND ${PREP} lossless ${path} ${path}.flac RESULT_VARIABLE rc)
    if(rc EQUAL 0)
      file(RENAME ${path}.flac ${path})
    elseif(NOT rc EQUAL 3)  # 3: not 16-bit PCM, kept as it is
      message(FATAL_ERROR "${path}: the sound could not be compressed")
    endif()
  endif()
endforeach()

# The faces the Linux game draws with, from their Debian packages, cut to the
# characters this adventure can show, as for the page (hosts/web/Faces.py).
execute_process(COMMAND /usr/bin/python3 ${HERE}/../web/Faces.py ${stage}/Morvask/Morvask.dat
                        ${HERE}/../.. ${stage}/fonts ${stage}/licences RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the faces could not be made (scripts/setup-deps installs what they need)")
endif()

# The licences: the faces (the originals'; Faces.py adds what was cut), the
# soundfont the songs were rendered with, the libraries built into the
# programs (from their Debian sources) and the compiler's run-time libraries.
foreach(package fonts-ipafont-gothic fonts-dejavu-core timgm6mb-soundfont gcc-mingw-w64-base
                mingw-w64-common libz-mingw-w64)
  configure_file(/usr/share/doc/${package}/copyright ${stage}/licences/${package}.txt COPYONLY)
endforeach()
file(GLOB library_licences ${DEPS}/licences/*.txt)
file(COPY ${library_licences} DESTINATION ${stage}/licences)

# How to play, with Windows line ends for Notepad.
file(READ ${HERE}/HowToPlay.txt text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${stage}/How\ to\ play.txt "${text}")

file(REMOVE ${OUT}/${NAME}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/${NAME}.zip --format=zip ${NAME}
                WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME}.zip could not be written")
endif()
