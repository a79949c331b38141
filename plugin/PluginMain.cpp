// The plug-in's exported entry points.
#include "platform/vst/VstAbi.h"

extern "C" __attribute__((visibility("default"))) vst::AEffect* VSTPluginMain(vst::HostCallback host);
extern "C" __attribute__((visibility("default"))) vst::AEffect* brunavelLegacyMain(vst::HostCallback host) __asm__("main");

extern "C" vst::AEffect* VSTPluginMain(vst::HostCallback) { return nullptr; }
extern "C" vst::AEffect* brunavelLegacyMain(vst::HostCallback host) { return VSTPluginMain(host); }
