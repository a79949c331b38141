// How the plug-in's entry points leave the library: on Linux as the only visible
// symbols (the linker adds main as a second name of the legacy entry, since a C++
// function cannot be called main); on Windows the module-definition file exports
// both under their plain names, undecorated on 32-bit too.
#pragma once

#if defined(_WIN32)
#define VST_EXPORT
#else
#define VST_EXPORT __attribute__((visibility("default")))
#endif
