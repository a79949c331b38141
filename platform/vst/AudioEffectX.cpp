/*
 * Answers the extended opcodes and hands the rest to the base dispatcher, so a derived effect gets
 * both sets through one virtual call. Requests to the host go the other way, through callHost,
 * whose integer answer is cast back to a pointer where one is expected.
 */
#include "platform/vst/AudioEffectX.h"

#include "platform/vst/HostText.h"

AudioEffectX::AudioEffectX(vst::HostCallback host, int32_t numPrograms, int32_t numParams)
    : AudioEffect(host, numPrograms, numParams) {}

int32_t AudioEffectX::getPlugCategory() {
    // Follows the flag set by isSynth, so call that before the host asks for the category.
    return (cEffect.flags & vst::effFlagsIsSynth) ? vst::kPlugCategSynth : vst::kPlugCategUnknown;
}

vst::VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) {
    // An answer of 0, which a missing callback gives too, becomes null, so test the result before
    // each use.
    return reinterpret_cast<vst::VstTimeInfo*>(callHost(vst::audioMasterGetTime, 0, filter));
}

void AudioEffectX::wantEvents(int32_t filter) { callHost(vst::audioMasterWantMidi, 0, filter); }

const char* AudioEffectX::getDirectory() {
    return reinterpret_cast<const char*>(callHost(vst::audioMasterGetDirectory));
}

vst::VstIntPtr AudioEffectX::dispatcher(int32_t opcode, int32_t index, vst::VstIntPtr value, void* ptr,
                                        float opt) {
    switch (opcode) {
    case vst::effProcessEvents:
        return ptr ? processEvents(static_cast<vst::VstEvents*>(ptr)) : 0;
    case vst::effCanBeAutomated:
        // The range test comes first, so the override is not asked about a parameter that does not
        // exist.
        return index >= 0 && index < numParams && canParameterBeAutomated(index) ? 1 : 0;
    case vst::effGetInputProperties:
        // The pin index arrives as the host sent it; an override must return false for pins it
        // does not have.
        return ptr && getInputProperties(index, static_cast<vst::VstPinProperties*>(ptr)) ? 1 : 0;
    case vst::effGetOutputProperties:
        return ptr && getOutputProperties(index, static_cast<vst::VstPinProperties*>(ptr)) ? 1 : 0;
    case vst::effGetPlugCategory:
        return getPlugCategory();
    case vst::effGetEffectName:
        // The writer's bool becomes the answer, but the text is copied either way: the default
        // returns false and leaves the host an empty string.
        return hostText::fill(ptr, kEffectNameSize, [this](char* t) { return getEffectName(t); });
    case vst::effGetVendorString:
        return hostText::fill(ptr, kVendorTextSize, [this](char* t) { return getVendorString(t); });
    case vst::effGetProductString:
        return hostText::fill(ptr, kVendorTextSize, [this](char* t) { return getProductString(t); });
    case vst::effGetVendorVersion:
        return getVendorVersion();
    case vst::effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case vst::effCanDo:
        return ptr ? canDo(static_cast<const char*>(ptr)) : 0;
    case vst::effGetVstVersion:
        return getVstVersion();
    default:
        // effClose deletes this object inside the call, so nothing after it may use a member.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
