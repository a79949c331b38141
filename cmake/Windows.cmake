# The Windows plug-in, cross-built with mingw-w64 (see cmake/toolchains/). The editor's
# pictures, the demo samples and the factory presets are made by programs that run on
# the build machine, so they come from a Linux build folder of the same checkout.
set(BRUNAVEL_NATIVE_BUILD "" CACHE PATH "A Linux build folder of this checkout, built first")
if(NOT EXISTS ${BRUNAVEL_NATIVE_BUILD}/generated/EditorBitmapData.cpp)
  message(FATAL_ERROR "BRUNAVEL_NATIVE_BUILD must name a built Linux build folder (./run.sh windows does it)")
endif()
set(EDITOR_BITMAPS_SOURCE ${BRUNAVEL_NATIVE_BUILD}/generated/EditorBitmapData.cpp)

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 _FILE_OFFSET_BITS=64)
# GCC for Windows cannot align the stack beyond 16 bytes, yet spills 32- and 64-byte
# vectors to it with aligned moves (a fault on the AVX2 and AVX-512 paths). The
# assembler writes every aligned vector move as an unaligned one, which costs nothing
# on aligned data.
add_compile_options(-Wa,-muse-unaligned-vector-move)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  # Float maths in SSE registers, as on x86-64, so that both builds round alike; and
  # no trust in the stack alignment a 32-bit host calls us with (4 bytes by its ABI).
  add_compile_options(-msse2 -mfpmath=sse -mincoming-stack-boundary=2)
endif()
# The runtime inside each file: the DLL and the renderer are the only files a user copies.
add_link_options(-static -static-libgcc -static-libstdc++)

# Media Foundation itself is looked up at run time (platform/audio/windows/MediaFoundation.h);
# mfuuid holds only the GUIDs of its interfaces and attributes.
set(BRUNAVEL_CORE_LIBS gdiplus comdlg32 shell32 ole32 uuid mfuuid gdi32 user32)
set(BRUNAVEL_HOST_LIBS shell32)
