# The Windows programs around the plug-in: the renderer, and the demo samples and
# factory presets copied from the Linux build next to brunavel.dll, where the
# plug-in and the renderer find them.
file(GLOB render_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/brunavel-render/*.cpp)
list(FILTER render_sources EXCLUDE REGEX "/main\\.cpp$")
add_library(brunavel_render STATIC ${render_sources})
target_link_libraries(brunavel_render PUBLIC brunavel_host)
add_executable(brunavel-render ${PROJECT_SOURCE_DIR}/tools/brunavel-render/main.cpp)
target_link_libraries(brunavel-render PRIVATE brunavel_render)
set_target_properties(brunavel-render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(BRUNAVEL_VST_DIR "C:/Program Files/Common Files/VST2/Brunavel" CACHE PATH
  "Folder that brunavel.dll, sound/ and presets/ are installed into")
target_compile_definitions(brunavel-render PRIVATE BRUNAVEL_VST_DIR="${BRUNAVEL_VST_DIR}")

add_custom_target(windows-assets ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${BRUNAVEL_NATIVE_BUILD}/sound ${CMAKE_BINARY_DIR}/sound
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${BRUNAVEL_NATIVE_BUILD}/presets ${CMAKE_BINARY_DIR}/presets
  COMMENT "Copying the demo samples and factory presets from ${BRUNAVEL_NATIVE_BUILD}")
add_dependencies(brunavel-render brunavel windows-assets)

# The test hosts run under Wine, which runs only the 64-bit build here.
if(BRUNAVEL_TESTS AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  add_subdirectory(tests/windows)
endif()
