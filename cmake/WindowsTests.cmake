# Suites that run against the Windows build itself, under Wine (the 64-bit build only:
# these machines run no 32-bit programs): the hostile host calls and chunks through
# the DLL as a host loads it, and the state chunks on the engine as Windows compiles
# it. GoogleTest is compiled here from Debian's sources of it.
if(NOT BRUNAVEL_TESTS OR NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  return()
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)
enable_testing()
# The tests run through Wine, in a prefix of this build folder's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/wine/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-tmp)

# brunavel_windows_suite(NAME FILES...): test_NAME from these files below tests/.
function(brunavel_windows_suite NAME)
  set(sources ${ARGN})
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/tests/)
  add_executable(test_${NAME} ${sources})
  target_link_libraries(test_${NAME} PRIVATE brunavel_core brunavel_host GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(test_${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(test_${NAME} PRIVATE -O0)
  # Wine finds this machine's files on drive Z:.
  target_compile_definitions(test_${NAME} PRIVATE
    BRUNAVEL_PLUGIN_PATH="Z:${CMAKE_BINARY_DIR}/brunavel.dll"
    BRUNAVEL_SOURCE_DIR="Z:${PROJECT_SOURCE_DIR}"
    BRUNAVEL_BINARY_DIR="Z:${CMAKE_BINARY_DIR}")
  set_target_properties(test_${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(test_${NAME} brunavel windows-assets)
  gtest_discover_tests(test_${NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300 ENVIRONMENT "TEST_TMPDIR=Z:${CMAKE_BINARY_DIR}/test-tmp/")
endfunction()

brunavel_windows_suite(e2e e2e/BadInputTest.cpp e2e/ChunkTest.cpp e2e/ParameterMapTest.cpp e2e/PlaybackTest.cpp)
brunavel_windows_suite(state state/BadChunkTest.cpp state/ChunkTest.cpp state/StateRig.cpp)
# Sample files as Windows reads them: our WAV and AIFF decoder, Media Foundation's FLAC,
# Ogg and MP3, and files found by UTF-8 paths in any script.
brunavel_windows_suite(platform platform/PcmDecoderTest.cpp platform/InputFileTest.cpp platform/WavFile.cpp
  platform/windows/InputFileWindowsTest.cpp platform/windows/SoundFileWindowsTest.cpp)
brunavel_windows_suite(samples samples/SampleProblemTest.cpp samples/SamplePathTest.cpp samples/WaveReaderTest.cpp
  samples/WavFile.cpp)
