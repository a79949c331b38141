/*
 * Drives a plug-in's AEffect from the host side and answers the calls it makes back. Outgoing
 * calls pass through dispatch or the effect's own function pointers, and all of them become no-ops
 * or return zero while aeffect is null. Incoming calls reach the static callback, which finds the
 * instance through the effect's reservedForHost1 field, or through a thread-local while the entry
 * call runs, and hands over to answer. That method counts or stores requests for the caller to
 * read and replies from hostSettings and time, so a change to either shows in the next reply.
 */
#include "host/PluginInstance.h"

#include <cstring>

namespace host {

namespace {

// The instance whose entry call is running: the plug-in may call back before the
// host has its AEffect (with effect null, or one the host has not seen yet).
thread_local PluginInstance* creating = nullptr;

// Larger than any text the interface names; plug-ins write past nominal sizes.
constexpr size_t kTextBufferSize = 256;

// Everything not set here stays zero, so the position and bar start are 0 and are flagged as
// valid, while the playing flag stays clear.
vst::VstTimeInfo stoppedTransport(double sampleRate) {
    vst::VstTimeInfo t{};
    t.sampleRate = sampleRate;
    t.tempo = 120.0;
    t.timeSigNumerator = 4;
    t.timeSigDenominator = 4;
    t.flags = vst::kVstPpqPosValid | vst::kVstTempoValid | vst::kVstBarsValid | vst::kVstTimeSigValid;
    return t;
}

}  // namespace

// hostSettings must stay declared before time in the class: members initialize in declaration
// order, and time reads the sample rate from hostSettings because the parameter has already been
// moved from.
PluginInstance::PluginInstance(HostSettings settings)
    : hostSettings(std::move(settings)), time(stoppedTransport(hostSettings.sampleRate)), timeAvailable(true) {
    // A host that empties this every block never grows it: more than a block's events.
    midiSent.reserve(kMidiRoom);
}

std::unique_ptr<PluginInstance> PluginInstance::create(const PluginLibrary& library, HostSettings settings) {
    std::unique_ptr<PluginInstance> instance(new PluginInstance(std::move(settings)));
    // The previous value is put back after the entry call, so if one instance is created inside
    // another's entry call on the same thread, later early callbacks reach the outer one again.
    PluginInstance* outer = creating;
    creating = instance.get();
    vst::AEffect* effect = library.entry()(&PluginInstance::callback);
    creating = outer;
    // On refusal the new instance is destroyed with aeffect still null, so its destructor sends no
    // effClose to an effect that was never accepted.
    if (!effect || effect->magic != vst::kEffectMagic) return nullptr;
    instance->aeffect = effect;
    // The raw pointer stays good when the unique_ptr is moved, because the instance itself never
    // changes address. From here on, callbacks that pass this effect no longer depend on the
    // thread they come from.
    effect->reservedForHost1 = reinterpret_cast<vst::VstIntPtr>(instance.get());
    return instance;
}

PluginInstance::~PluginInstance() { close(); }

vst::VstIntPtr VST_CALL PluginInstance::callback(vst::AEffect* effect, int32_t opcode, int32_t index, vst::VstIntPtr value,
                                        void* ptr, float opt) {
    // With no stored pointer the thread-local decides. Outside an entry call, or on another thread
    // during one, it is null and the plug-in gets 0 for every opcode.
    PluginInstance* self = effect && effect->reservedForHost1
                               ? reinterpret_cast<PluginInstance*>(effect->reservedForHost1)
                               : creating;
    return self ? self->answer(opcode, index, value, ptr, opt) : 0;
}

vst::VstIntPtr PluginInstance::answer(int32_t opcode, int32_t index, vst::VstIntPtr value, void* ptr, float opt) {
    switch (opcode) {
    case vst::audioMasterVersion:
        return hostSettings.version;
    case vst::audioMasterAutomate:
        automated.push_back({index, opt});
        return 1;
    case vst::audioMasterWantMidi:
        ++wantMidi;
        return 1;
    case vst::audioMasterGetTime:
        // Counted even when the answer is that no time is available.
        ++timeAsks;
        lastTimeMask = value;
        // The plug-in receives the address of the member, not a copy, so a later setTimeInfo or an
        // edit through timeInfo() changes what it sees through a pointer it kept.
        return timeAvailable ? reinterpret_cast<vst::VstIntPtr>(&time) : 0;
    case vst::audioMasterProcessEvents:
        // Events are recorded whatever midiAnswer says, so a host that answers 0 can still be
        // checked for what was sent to it.
        receiveMidi(static_cast<const vst::VstEvents*>(ptr));
        return hostSettings.midiAnswer;
    case vst::audioMasterGetDirectory:
        ++directoryAsks;
        // The pointer refers to the string's own storage: assigning a new directory through
        // settings() can invalidate one the plug-in kept.
        return hostSettings.directory.empty() ? 0
                                              : reinterpret_cast<vst::VstIntPtr>(hostSettings.directory.c_str());
    case vst::audioMasterGetSampleRate:
        // The fraction is dropped, so 44100.5 is answered as 44100.
        return static_cast<vst::VstIntPtr>(hostSettings.sampleRate);
    case vst::audioMasterGetBlockSize:
        return hostSettings.blockSize;
    default:
        return 0;
    }
}

// Only MIDI events are kept; the type decides, never the size the sender claims.
void PluginInstance::receiveMidi(const vst::VstEvents* events) {
    // Stored before the checks, so a null or empty record also replaces the previous one.
    lastMidiRecord = events;
    if (!events || events->numEvents <= 0) return;
    for (int32_t e = 0; e < events->numEvents; ++e) {
        const vst::VstEvent* event = events->events[e];
        if (event && event->type == vst::kVstMidiType)
            midiSent.push_back(*reinterpret_cast<const vst::VstMidiEvent*>(event));
    }
}

// The record is copied, so the caller's may go away. Null only switches the answer off and leaves
// the old contents in time.
void PluginInstance::setTimeInfo(const vst::VstTimeInfo* info) {
    timeAvailable = info != nullptr;
    if (info) time = *info;
}

vst::VstIntPtr PluginInstance::dispatch(int32_t opcode, int32_t index, vst::VstIntPtr value, void* ptr,
                                        float opt) {
    return aeffect ? aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt) : 0;
}

std::string PluginInstance::text(int32_t opcode, int32_t index) {
    // Zero-filled so that a plug-in that writes nothing, or a closed instance, yields an empty
    // string.
    char buffer[kTextBufferSize] = {};
    dispatch(opcode, index, 0, buffer);
    // Ends the text at 255 characters if the plug-in filled the buffer without a terminator.
    buffer[kTextBufferSize - 1] = '\0';
    return buffer;
}

void PluginInstance::open() { dispatch(vst::effOpen); }

// A second call returns at once, which lets the destructor follow an explicit close. The pointer
// is cleared only after effClose returns, because dispatch needs it; callbacks made meanwhile
// still find this instance through reservedForHost1.
void PluginInstance::close() {
    if (!aeffect) return;
    dispatch(vst::effClose);
    aeffect = nullptr;
}

void PluginInstance::setSampleRate(float rate) {
    // Stored before the plug-in is told, so that if it asks for the rate while handling the change
    // it gets the new one. setBlockSize keeps the same order.
    hostSettings.sampleRate = rate;
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, rate);
}

void PluginInstance::setBlockSize(int32_t frames) {
    hostSettings.blockSize = frames;
    dispatch(vst::effSetBlockSize, 0, frames);
}

void PluginInstance::setActive(bool on) { dispatch(vst::effMainsChanged, 0, on ? 1 : 0); }
std::string PluginInstance::effectName() { return text(vst::effGetEffectName); }
std::string PluginInstance::vendorString() { return text(vst::effGetVendorString); }
std::string PluginInstance::productString() { return text(vst::effGetProductString); }
int32_t PluginInstance::vendorVersion() { return static_cast<int32_t>(dispatch(vst::effGetVendorVersion)); }
int32_t PluginInstance::vstVersion() { return static_cast<int32_t>(dispatch(vst::effGetVstVersion)); }
int32_t PluginInstance::category() { return static_cast<int32_t>(dispatch(vst::effGetPlugCategory)); }

int32_t PluginInstance::canDo(const std::string& what) {
    // The cast is there because the dispatcher takes a void pointer for input and output alike;
    // the text is an input here.
    return static_cast<int32_t>(dispatch(vst::effCanDo, 0, 0, const_cast<char*>(what.c_str())));
}

std::optional<vst::VstPinProperties> PluginInstance::outputProperties(int32_t pin) {
    vst::VstPinProperties properties{};
    // A zero result discards whatever was written to the record. A closed instance gives the same
    // nullopt.
    if (dispatch(vst::effGetOutputProperties, pin, 0, &properties) == 0) return std::nullopt;
    return properties;
}

std::string PluginInstance::parameterName(int32_t index) { return text(vst::effGetParamName, index); }
std::string PluginInstance::parameterDisplay(int32_t index) { return text(vst::effGetParamDisplay, index); }
std::string PluginInstance::parameterLabel(int32_t index) { return text(vst::effGetParamLabel, index); }
std::string PluginInstance::programName() { return text(vst::effGetProgramName); }

void PluginInstance::setProgramName(const std::string& name) {
    dispatch(vst::effSetProgramName, 0, 0, const_cast<char*>(name.c_str()));
}

int32_t PluginInstance::program() { return static_cast<int32_t>(dispatch(vst::effGetProgram)); }
void PluginInstance::setProgram(int32_t program) { dispatch(vst::effSetProgram, 0, program); }
bool PluginInstance::canBeAutomated(int32_t index) { return dispatch(vst::effCanBeAutomated, index) != 0; }

vst::VstIntPtr PluginInstance::vendorSpecific(int32_t index, vst::VstIntPtr value, void* ptr, float opt) {
    return dispatch(vst::effVendorSpecific, index, value, ptr, opt);
}

int32_t PluginInstance::processEvents(vst::VstEvents* events) {
    return static_cast<int32_t>(dispatch(vst::effProcessEvents, 0, 0, events));
}

void PluginInstance::setParameter(int32_t index, float value) {
    if (aeffect) aeffect->setParameter(aeffect, index, value);
}

// After close the result is 0.0, which can't be told apart from a parameter that really stands at
// zero.
float PluginInstance::getParameter(int32_t index) { return aeffect ? aeffect->getParameter(aeffect, index) : 0.0f; }

// After close the output buffers are left untouched, not silenced. The same holds for process.
void PluginInstance::processReplacing(float** inputs, float** outputs, int32_t frames) {
    if (aeffect) aeffect->processReplacing(aeffect, inputs, outputs, frames);
}

void PluginInstance::process(float** inputs, float** outputs, int32_t frames) {
    if (aeffect) aeffect->process(aeffect, inputs, outputs, frames);
}

}  // namespace host
