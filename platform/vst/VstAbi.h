// The VST 2.x binary interface as plain records and constants: what crosses
// between a host and a plug-in. Written from the published layout facts; the
// static_asserts pin every offset the 64-bit ABIs (Linux and Windows alike) and
// 32-bit Windows give.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vst {

using VstIntPtr = std::intptr_t;

// 32-bit Windows hosts call every function of the interface, and are called back,
// with the C convention whatever their compiler's default; the 64-bit ABIs have one
// convention only.
#if defined(_WIN32) && defined(__i386__)
#define VST_CALL __cdecl
#else
#define VST_CALL
#endif

// Declared ahead because the function types below take an AEffect pointer, while AEffect itself
// has members of those types.
struct AEffect;

using HostCallback = VstIntPtr(VST_CALL*)(AEffect* effect, int32_t opcode, int32_t index,
                                   VstIntPtr value, void* ptr, float opt);
using DispatcherProc = VstIntPtr(VST_CALL*)(AEffect* effect, int32_t opcode, int32_t index,
                                     VstIntPtr value, void* ptr, float opt);
using ProcessProc = void(VST_CALL*)(AEffect* effect, float** inputs, float** outputs,
                             int32_t sampleFrames);
using ProcessDoubleProc = void(VST_CALL*)(AEffect* effect, double** inputs, double** outputs,
                                   int32_t sampleFrames);
using SetParameterProc = void(VST_CALL*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float(VST_CALL*)(AEffect* effect, int32_t index);
using EntryProc = AEffect*(VST_CALL*)(HostCallback host);

// Puts a in the highest byte and d in the lowest. The casts to uint8_t come first because a signed
// char of 0x80 or above would otherwise be sign-extended and overwrite the bytes above its own.
// The shifts are done unsigned so that a large first character may reach the top bit.
constexpr int32_t fourCC(char a, char b, char c, char d) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

// The characters are 0x56, 0x73, 0x74 and 0x50, so the value is 0x56737450.
constexpr int32_t kEffectMagic = fourCC('V', 's', 't', 'P');

// Host and plug-in are built separately and find each field by its offset alone, so inserting,
// reordering or resizing a field breaks the interface. On the 64-bit ABIs four bytes of padding
// follow magic and another four follow flags, because the member after each needs 8-byte
// alignment; 32-bit builds have neither gap.
struct AEffect {
    int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process;
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    // Pointer-sized on purpose. With int32_t here, initialDelay would land at 68 instead of 80 in
    // a 64-bit build.
    VstIntPtr reservedForHost1;
    VstIntPtr reservedForHost2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    // Fills the record up to its fixed size: 136 + 56 = 192 bytes on 64-bit, 88 + 56 = 144 on
    // 32-bit. Space for a new field has to be taken out of this array.
    char future[56];
};

// Bits to be combined in AEffect::flags and tested with a mask. For example, effFlagsCanReplacing
// with effFlagsIsSynth is 16 + 256 = 272.
enum EffectFlags : int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Plug-in opcodes (host -> plug-in dispatcher).
enum EffectOpcode : int32_t {
    // The numbers themselves cross the interface as the opcode argument, so every entry has an
    // explicit value and the gaps must stay; closing one would make the other side run a different
    // operation.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effConnectInput = 31,
    effConnectOutput = 32,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,
};

// Host opcodes (plug-in -> host callback).
enum HostOpcode : int32_t {
    // A number space of its own: 0 means audioMasterAutomate here but effOpen in the other
    // direction. Only the function being called tells the two apart.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// Nominal string buffer sizes, terminating NUL included.
constexpr int kMaxParamStrLen = 8;
constexpr int kMaxProgNameLen = 24;
constexpr int kMaxEffectNameLen = 32;
constexpr int kMaxVendorStrLen = 64;
constexpr int kMaxProductStrLen = 64;
// This and kMaxShortLabelLen are also array sizes in VstPinProperties, so changing either alters a
// binary layout.
constexpr int kMaxLabelLen = 64;
constexpr int kMaxShortLabelLen = 8;

// With the eight doubles first, the layout is the same whether the ABI aligns double to 4 or to 8
// bytes: 64 + 6 * 4 = 88, a multiple of 8, so no padding is added at the end.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

// The low four bits describe the transport; bits 8 to 15 say which fields of VstTimeInfo hold
// usable values, so test the bit before reading the field. A value of 1, changed but not playing,
// is what makes renderPlayer call onTransportChange.
enum TimeInfoFlags : int32_t {
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

enum EventType : int32_t {
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// The common head of the event records. VstMidiEvent and VstMidiSysexEvent repeat these four
// fields in the same order, so type can be read before the pointer is cast to the full record, as
// processEvents does.
struct VstEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
};

struct VstMidiEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    int8_t detune;
    int8_t noteOffVelocity;
    int8_t reserved1;
    int8_t reserved2;
};

// The dump is held by pointer, so copying this record does not copy its bytes. On 64-bit the five
// integers end at 20 and resvd1 starts at 24.
struct VstMidiSysexEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

// The events array really holds numEvents entries; senders allocate as many as they need.
struct VstEvents {
    int32_t numEvents;
    VstIntPtr reserved;
    // The 2 is only the declared length. Compute an allocation from the offset of events, not from
    // sizeof: five events on 64-bit need 16 + 5 * 8 = 56 bytes, while sizeof gives 32.
    VstEvent* events[2];
};

enum PinFlags : int32_t {
    kVstPinIsActive = 1,
    kVstPinIsStereo = 2,
    kVstPinUseSpeaker = 4,
};

struct VstPinProperties {
    char label[kMaxLabelLen];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[kMaxShortLabelLen];
    char future[48];
};

// Top comes before left, unlike the Windows RECT, and the fields are 16 bits wide, so the two
// cannot be cast to each other.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

enum PlugCategory : int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategGenerator = 11,
};

#if defined(__x86_64__)
// With 8-byte pointers, magic and its padding take 8 bytes and four function pointers bring
// numPrograms to 8 + 32 = 40.
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, future) == 136);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstMidiSysexEvent) == 48);
#elif defined(__i386__)
// With 4-byte pointers nothing needs padding: numPrograms is at 4 + 4 * 4 = 20.
static_assert(sizeof(AEffect) == 144);
static_assert(offsetof(AEffect, dispatcher) == 4);
static_assert(offsetof(AEffect, numPrograms) == 20);
static_assert(offsetof(AEffect, flags) == 36);
static_assert(offsetof(AEffect, initialDelay) == 48);
static_assert(offsetof(AEffect, ioRatio) == 60);
static_assert(offsetof(AEffect, object) == 64);
static_assert(offsetof(AEffect, uniqueID) == 72);
static_assert(offsetof(AEffect, processReplacing) == 80);
static_assert(offsetof(AEffect, future) == 88);
static_assert(offsetof(VstEvents, events) == 8);
#endif
// These stand outside the conditional because the records hold no pointers or pointer-sized
// integers, so one set of numbers fits every target.
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(sizeof(ERect) == 8);

}  // namespace vst
