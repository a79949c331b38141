// The plug-in's exported entry points: VSTPluginMain, and main for hosts that
// still look for the legacy name.
#include <memory>
#include <new>

#include "plugin/ChannelRack.h"
#include "plugin/InstrumentEffect.h"
#include "editor/ParameterLayout.h"
#include "platform/vst/EntryExport.h"

extern "C" VST_EXPORT vst::AEffect* VST_CALL VSTPluginMain(vst::HostCallback host);
extern "C" VST_EXPORT vst::AEffect* VST_CALL brunavelLegacyMain(vst::HostCallback host);

namespace {

constexpr int kChannelCount = ParameterLayout::kInstrumentCount;
constexpr int kFirstRackIndex = ParameterLayout::kGlobalCount;
constexpr int kRackIndexStride = ParameterLayout::kPairSize;

}  // namespace

// Called once per instance. Nothing may be thrown back into the host.
extern "C" vst::AEffect* VST_CALL VSTPluginMain(vst::HostCallback host) {
    if (!host || host(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    try {
        auto rack = std::make_unique<ChannelRack>(kChannelCount, kFirstRackIndex, kRackIndexStride);
        auto* instrument = new InstrumentEffect(host, std::move(rack));
        if (!instrument->editorMade()) {
            delete instrument;
            return nullptr;
        }
        return instrument->getAeffect();
    } catch (...) {
        return nullptr;
    }
}

extern "C" vst::AEffect* VST_CALL brunavelLegacyMain(vst::HostCallback host) { return VSTPluginMain(host); }
