// How the plug-in's two entry points leave the library. On Linux they are the only
// visible symbols, and the legacy one gets the name main through an assembler
// label (a C++ function of that name would be the program's). On Windows the
// module-definition file exports both under their plain names, undecorated on
// 32-bit too.
#pragma once

#if defined(_WIN32)
#define VST_EXPORT
#define VST_LEGACY_MAIN_NAME
#else
#define VST_EXPORT __attribute__((visibility("default")))
#define VST_LEGACY_MAIN_NAME __asm__("main")
#endif
