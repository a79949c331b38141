/*
 * Bridges the host's table of C functions to a C++ object. The constructor fills the record with
 * trampolines and stores the object's address in it; each trampoline gets the object back from
 * there and calls a virtual method. Opcodes go through dispatcher, which passes the editor's to
 * dispatchEditor. The effect must be created with new, because effClose deletes it.
 */
#include "platform/vst/AudioEffect.h"

#include <cstring>

#include "platform/vst/AEffEditor.h"
#include "platform/vst/HostText.h"

namespace {

// The field holds an AudioEffect pointer even for a derived effect, since the base constructor
// stores it; casting back from void* is valid for exactly that type.
AudioEffect* owner(vst::AEffect* effect) {
    return effect ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

// The trampolines are the only way in from the host: nothing may be thrown past them.
vst::VstIntPtr VST_CALL dispatchEntry(vst::AEffect* effect, int32_t opcode, int32_t index, vst::VstIntPtr value,
                             void* ptr, float opt) {
    try {
        if (AudioEffect* e = owner(effect)) return e->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
    }
    // A caught exception also ends here, so the host gets the same 0 as for an unhandled request.
    return 0;
}

void VST_CALL processEntry(vst::AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    try {
        if (AudioEffect* e = owner(effect)) e->process(inputs, outputs, frames);
    } catch (...) {
    }
}

void VST_CALL processReplacingEntry(vst::AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    try {
        if (AudioEffect* e = owner(effect)) e->processReplacing(inputs, outputs, frames);
    } catch (...) {
    }
}

void VST_CALL setParameterEntry(vst::AEffect* effect, int32_t index, float value) {
    try {
        AudioEffect* e = owner(effect);
        // The host calls this entry directly, bypassing the dispatcher, so the index has to be
        // checked here before an override uses it.
        if (e && index >= 0 && index < effect->numParams) e->setParameter(index, value);
    } catch (...) {
    }
}

float VST_CALL getParameterEntry(vst::AEffect* effect, int32_t index) {
    try {
        AudioEffect* e = owner(effect);
        if (e && index >= 0 && index < effect->numParams) return e->getParameter(index);
    } catch (...) {
    }
    return 0.0f;
}

}  // namespace

AudioEffect::AudioEffect(vst::HostCallback host, int32_t numPrograms, int32_t numParams)
    : audioMaster(host), numPrograms(numPrograms), numParams(numParams) {
    // Must come before the assignments: it gives setFlag a flags field that starts at 0 and clears
    // whatever is not set below.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = vst::kEffectMagic;
    cEffect.dispatcher = dispatchEntry;
    cEffect.process = processEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
}

// Runs after the derived destructors, so an editor's destructor must not use the derived parts of
// its effect.
AudioEffect::~AudioEffect() { delete editor; }

vst::VstIntPtr AudioEffect::callHost(int32_t opcode, int32_t index, vst::VstIntPtr value, void* ptr,
                                     float opt) {
    // Without a callback the answer is 0, so callers can treat a missing host like one that
    // answers nothing.
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setFlag(int32_t flag, bool state) {
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
    // Setting the same editor again must not delete it; the call then just refreshes the flag.
    if (newEditor != editor) delete editor;
    editor = newEditor;
    setFlag(vst::effFlagsHasEditor, editor && editor->hasWindow());
}

void AudioEffect::setParameterAutomated(int32_t index, float value) {
    // Applied first, so a host that reads the parameter back during the callback finds the change
    // already made.
    setParameter(index, value);
    callHost(vst::audioMasterAutomate, index, 0, nullptr, value);
}

// The default offers no data. data must not be null; the dispatcher checks that before calling.
int32_t AudioEffect::getChunk(void** data, bool) {
    *data = nullptr;
    return 0;
}

vst::VstIntPtr AudioEffect::dispatchEditor(int32_t opcode, void* ptr) {
    if (!editor) return 0;
    switch (opcode) {
    case vst::effEditGetRect:
        // For this opcode ptr is the address of the host's rectangle pointer; for effEditOpen it
        // is the parent window itself.
        return ptr && editor->getRect(static_cast<vst::ERect**>(ptr)) ? 1 : 0;
    case vst::effEditOpen:
        return editor->open(ptr) ? 1 : 0;
    case vst::effEditClose:
        editor->close();
        return 0;
    case vst::effEditIdle:
        editor->idle();
        return 0;
    default:
        return 0;
    }
}

vst::VstIntPtr AudioEffect::dispatcher(int32_t opcode, int32_t index, vst::VstIntPtr value, void* ptr,
                                       float opt) {
    // Matters to the parameter text opcodes alone; elsewhere index has other meanings, such as the
    // preset choice in effGetChunk.
    const bool paramIndexValid = index >= 0 && index < numParams;
    switch (opcode) {
    case vst::effOpen:
        open();
        return 0;
    case vst::effClose:
        close();
        // This also destroys the AEffect record inside the object, so no member may be touched
        // afterwards and the host must drop its pointer.
        delete this;
        return 1;
    case vst::effSetProgram:
        // Compared at full width before narrowing, so a large value cannot wrap into a valid
        // program number.
        if (value >= 0 && value < numPrograms) setProgram(static_cast<int32_t>(value));
        return 0;
    case vst::effGetProgram:
        return getProgram();
    case vst::effSetProgramName:
        if (ptr) setProgramName(static_cast<const char*>(ptr));
        return 0;
    case vst::effGetProgramName:
        return hostText::fill(ptr, kProgramNameSize, [this](char* t) { getProgramName(t); });
    case vst::effGetParamLabel:
        // A bad index still empties the host's buffer, so no stale text is left to show.
        if (!paramIndexValid) return hostText::clear(ptr);
        return hostText::fill(ptr, kParamTextSize, [&](char* t) { getParameterLabel(index, t); });
    case vst::effGetParamDisplay:
        if (!paramIndexValid) return hostText::clear(ptr);
        return hostText::fill(ptr, kParamTextSize, [&](char* t) { getParameterDisplay(index, t); });
    case vst::effGetParamName:
        if (!paramIndexValid) return hostText::clear(ptr);
        return hostText::fill(ptr, kParamTextSize, [&](char* t) { getParameterName(index, t); });
    case vst::effGetVu:
        // A level of 1.0 becomes 32767; 0.5 becomes 16383, as the cast drops the fraction.
        return static_cast<vst::VstIntPtr>(getVu() * 32767.0f);
    case vst::effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case vst::effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case vst::effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case vst::effEditGetRect:
    case vst::effEditOpen:
    case vst::effEditClose:
    case vst::effEditIdle:
        return dispatchEditor(opcode, ptr);
    case vst::effGetChunk:
        // The answer is the byte count of the data whose address getChunk stores through ptr.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case vst::effSetChunk:
        // The length arrives in a pointer-sized integer; anything above INT32_MAX is refused
        // before the cast could change it.
        if (!ptr || value <= 0 || value > INT32_MAX) return 0;
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    default:
        return 0;
    }
}
