# The core's unit tests built for Windows and run under Wine, and the tests of
# the package's programs there (tests/windows). Built only for make check.
enable_testing()
set(WIN_TESTS ${PROJECT_SOURCE_DIR}/tests/windows)
set(CMAKE_CROSSCOMPILING_EMULATOR bash;${WIN_TESTS}/run.sh)
set(ENV_FOR_TESTS "WIN_BUILD=${PROJECT_BINARY_DIR};NATIVE_BUILD=${NATIVE_BUILD};SOURCE=${PROJECT_SOURCE_DIR}")

# GoogleTest from the sources Debian ships with libgtest-dev.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The floors from text to the game, the window's painting, the archive and
# the Windows pieces (tests/windows); not what tests POSIX itself (links,
# FIFOs, names as bytes), fontconfig, the synthesizer, or what runs the Linux
# tools through a shell.
set(unit_tests TextListTest KeyIndexTest EncodingTest ArchiveTest LlaWalkTest MapTest CommandsTest
  BattleTest WalkingTest MainWindowTest PaintWindowTest BitmapTest ChipsTest MediaPlayerTest
  AudioMixerTest WorkBudgetTest MidiFileTest)
list(TRANSFORM unit_tests PREPEND ${PROJECT_SOURCE_DIR}/tests/)
list(TRANSFORM unit_tests APPEND .cpp)
file(GLOB windows_unit_tests CONFIGURE_DEPENDS ${WIN_TESTS}/*Test.cpp)
add_executable(morvask_windows_tests EXCLUDE_FROM_ALL ${unit_tests} ${windows_unit_tests}
  ${PROJECT_SOURCE_DIR}/tests/TestUtil.cpp ${PROJECT_SOURCE_DIR}/tests/SoundFiles.cpp)
target_link_libraries(morvask_windows_tests PRIVATE morvask_core gtest_main gmock)
# Windows names the build machine's folders from drive Z:.
target_compile_definitions(morvask_windows_tests PRIVATE
  MORVASK_FIXTURES="Z:${PROJECT_SOURCE_DIR}/tests/fixtures" MORVASK_BUILD_DIR="Z:${NATIVE_BUILD}")
morvask_top(morvask_windows_tests)
# The whole faces beside the tests, under the names the package's cut ones
# have: the tests draw what no one adventure holds.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/fonts)
foreach(face "ipagp.ttf morvask-pgothic.ttf" "ipag.ttf morvask-gothic.ttf")
  separate_arguments(face)
  list(GET face 0 from)
  list(GET face 1 to)
  file(COPY_FILE /usr/share/fonts/opentype/ipafont-gothic/${from} ${PROJECT_BINARY_DIR}/fonts/${to}
       ONLY_IF_DIFFERENT)
endforeach()
file(COPY_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
     ${PROJECT_BINARY_DIR}/fonts/morvask-sans-bold.ttf ONLY_IF_DIFFERENT)
# Left out: what Windows has not (FIFOs, names as bytes, a synthesizer) and
# a message whose path is put together with "\\" there.
add_test(NAME windows.unit COMMAND morvask_windows_tests
  "--gtest_filter=-*Midi*:MediaPlayerTest.AnEndThatCameFirstIsReportedBeforeWhatFollows:ArchiveTest.OnlyRegularFilesOpen:GameTest.ABadMagicRunsWithoutTextsAndSaysSoOnce")

add_test(NAME windows.prefix COMMAND bash ${WIN_TESTS}/make-prefix.sh)
set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
file(GLOB WIN_SCRIPT_TESTS CONFIGURE_DEPENDS ${WIN_TESTS}/*_test.sh)
set(script_names "")
foreach(script ${WIN_SCRIPT_TESTS})
  get_filename_component(name ${script} NAME_WE)
  string(REGEX REPLACE "_test$" "" name ${name})
  add_test(NAME windows.${name} COMMAND bash ${script})
  list(APPEND script_names windows.${name})
endforeach()
set_tests_properties(windows.unit ${script_names} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600
  ENVIRONMENT "${ENV_FOR_TESTS}" LABELS windows)
set_tests_properties(windows.prefix PROPERTIES ENVIRONMENT "${ENV_FOR_TESTS}" LABELS windows)

# Everything the tests run, built by one target.
add_custom_target(windows_tests)
add_dependencies(windows_tests morvask_windows_tests morvask lla morvask-script morvask-web-prep
  package)
