// What a host sees of the instrument before it plays a note.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "PluginFixture.h"

using Descriptor = PluginTest;

// The fixture has already built one instance with default settings, so the library itself works;
// only the zero version answer makes create return null here.
TEST_F(Descriptor, HostAnsweringZeroToVersionGetsNoInstrument) {
    host::HostSettings settings;
    settings.version = 0;
    EXPECT_EQ(host::PluginInstance::create(*library, settings), nullptr);
}

// This reads the raw record rather than the host wrapper, since a real host sees these fields
// directly after the entry call.
TEST_F(Descriptor, RecordAsTheHostReadsIt) {
    const vst::AEffect& e = *plugin->effect();
    EXPECT_EQ(e.magic, vst::kEffectMagic);
    EXPECT_EQ(e.numInputs, 0);
    EXPECT_EQ(e.numOutputs, 8);
    EXPECT_EQ(e.numPrograms, 1);
    EXPECT_EQ(e.numParams, kNumParams);
    // The flag word is compared whole, so an extra capability bit fails the test just as a missing
    // one does. No double-precision flag is set, which agrees with the null processDoubleReplacing
    // below.
    EXPECT_EQ(e.flags, vst::effFlagsHasEditor | vst::effFlagsCanReplacing | vst::effFlagsProgramChunks | vst::effFlagsIsSynth);
    EXPECT_EQ(e.uniqueID, vst::fourCC('K', 'T', 'Z', '1'));
    EXPECT_EQ(e.version, 1);
    EXPECT_EQ(e.ioRatio, 1.0f);
    EXPECT_NE(e.process, nullptr);
    EXPECT_NE(e.processReplacing, nullptr);
    EXPECT_EQ(e.processDoubleReplacing, nullptr);
}

TEST_F(Descriptor, NamesVersionsAndCategory) {
    EXPECT_EQ(plugin->effectName(), "Brunavel");
    EXPECT_EQ(plugin->vendorString(), "Pellucorde");
    EXPECT_EQ(plugin->productString(), "Corvandel");
    EXPECT_EQ(plugin->vendorVersion(), 0);
    EXPECT_EQ(plugin->vstVersion(), 2300);
    EXPECT_EQ(plugin->category(), vst::kPlugCategSynth);
    EXPECT_EQ(plugin->programName(), "Init");
    EXPECT_EQ(plugin->program(), 0);
}

// An answer of 1 means yes and -1 means a definite no. Matching is exact: a capital first letter,
// a trailing space or a missing final "s" turns a yes into -1, and the empty string is refused
// too.
TEST_F(Descriptor, CanDoAnswersOnlyTheFourEventStrings) {
    const struct {
        const char* text;
        int answer;
    } cases[] = {
        {"receiveVstEvents", 1},   {"receiveVstMidiEvent", 1}, {"sendVstMidiEvent", 1}, {"", -1},
        {"sendVstEvents", 1},      {"receiveVstTimeInfo", -1}, {"bypass", -1},          {"ReceiveVstEvents", -1},
        {"receiveVstEvents ", -1}, {"receiveVstEvent", -1},    {"sendVstEvent", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(plugin->canDo(c.text), c.answer) << '"' << c.text << '"';
}

// Pins are counted from 0 but labelled from 1, so pin 0 reads "BR 1" and pin 7 reads "BR 8".
TEST_F(Descriptor, EightStereoOutputPins) {
    for (int pin = 0; pin < 8; ++pin) {
        auto properties = plugin->outputProperties(pin);
        // A missing result must stop the test here, because the next lines dereference it.
        ASSERT_TRUE(properties) << pin;
        EXPECT_STREQ(properties->label, ("BR " + std::to_string(pin + 1)).c_str());
        EXPECT_EQ(properties->flags, vst::kVstPinIsActive | vst::kVstPinIsStereo);
    }
    // One past the last pin and a negative index are both refused, so the range check has to cover
    // both ends.
    EXPECT_FALSE(plugin->outputProperties(8));
    EXPECT_FALSE(plugin->outputProperties(-1));
    // The record declares no inputs, so even input pin 0 has nothing to describe and the answer is
    // 0.
    vst::VstPinProperties input{};
    EXPECT_EQ(plugin->dispatch(vst::effGetInputProperties, 0, 0, &input), 0);
}

TEST_F(Descriptor, EditorIsOfferedWithItsSizeAndRefusesToOpenWithoutAParent) {
    vst::ERect* rect = nullptr;
    // The host passes the address of a pointer, and the plug-in points it at a rectangle. Starting
    // from null shows that the pointer was really filled in.
    ASSERT_EQ(plugin->dispatch(vst::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    // Size is taken as a difference of edges, so the test does not depend on where the rectangle
    // starts.
    EXPECT_EQ(rect->right - rect->left, 790);
    EXPECT_EQ(rect->bottom - rect->top, 501);
    // A null parent makes the open fail with 0, but the editor flag must survive, so that the host
    // can still try again with a real window.
    EXPECT_EQ(plugin->dispatch(vst::effEditOpen, 0, 0, nullptr), 0);
    EXPECT_NE(plugin->effect()->flags & vst::effFlagsHasEditor, 0);
    // Hosts close and idle in any order, with or without a window.
    plugin->dispatch(vst::effEditClose);
    // No open has succeeded at this point, so these calls must cope with an editor that has no
    // window. Nothing is compared; returning normally is the whole check.
    plugin->dispatch(vst::effEditIdle);
    plugin->dispatch(vst::effEditClose);
    plugin->dispatch(vst::effEditIdle);
}

// Opening, setting the rate and setting the block size must not ask for MIDI. Activation asks
// once, and the count still being 1 after deactivation shows that switching off does not ask
// again.
TEST_F(Descriptor, ResumeAsksForMidi) {
    plugin->open();
    plugin->setSampleRate(48000.0f);
    plugin->setBlockSize(1024);
    EXPECT_EQ(plugin->wantMidiRequests(), 0);
    plugin->setActive(true);
    EXPECT_EQ(plugin->wantMidiRequests(), 1);
    plugin->setActive(false);
    EXPECT_EQ(plugin->wantMidiRequests(), 1);
}

// The fixture's host gives no directory, so the request made during construction is repeated on a
// program load, taking the count from 1 to 2. Once a host has answered, the count stays at 1
// through the same load.
TEST_F(Descriptor, DirectoryIsAskedUntilTheHostAnswers) {
    EXPECT_EQ(plugin->directoryRequests(), 1);
    plugin->setProgram(0);
    EXPECT_EQ(plugin->directoryRequests(), 2);

    // The directory has to be in the settings before create, because the first request is made
    // while the instrument is being built.
    host::HostSettings settings;
    settings.directory = "/opt/vst";
    auto answered = host::PluginInstance::create(*library, settings);
    ASSERT_NE(answered, nullptr);
    answered->setProgram(0);
    EXPECT_EQ(answered->directoryRequests(), 1);
}

TEST_F(Descriptor, ConstructionReportsEveryValueItLoads) {
    // The fixture's own instance cannot be used, because SetUp has cleared the messages its
    // construction produced.
    auto fresh = host::PluginInstance::create(*library);
    ASSERT_NE(fresh, nullptr);
    const auto& messages = fresh->automation();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().index, 0);
    EXPECT_EQ(messages.front().value, 1.0f);
    // The mode switch, all 563 values of program 0, and 20 nested changes: per
    // instrument two 0.5-span pairs moved twice each, and rangeHi raised once.
    EXPECT_EQ(messages.size(), 1u + kNumParams + 20u);
}

// The mask is compared whole: the request has its low sixteen bits set.
TEST_F(Descriptor, ProgramLoadAsksForTheTimeToComposeAPhrase) {
    EXPECT_EQ(plugin->timeRequests(), 0u);
    plugin->setProgram(0);
    EXPECT_EQ(plugin->timeRequests(), 1u);
    EXPECT_EQ(plugin->lastTimeRequestMask(), 0xFFFF);
    // The phrase composed then is kept with the program: the next load restores it.
    plugin->setProgram(0);
    EXPECT_EQ(plugin->timeRequests(), 1u);
}

// The input has 30 characters, and the cut falls after "w", the 23rd letter. Setting "Pad"
// afterwards shows that a shorter name leaves no tail of the longer one behind.
TEST_F(Descriptor, ProgramNameIsCutTo23Characters) {
    plugin->setProgramName("abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(plugin->programName(), "abcdefghijklmnopqrstuvw");
    plugin->setProgramName("Pad");
    EXPECT_EQ(plugin->programName(), "Pad");
}

// The second code differs only in its last character and must be refused, so the full
// four-character code is compared. The playback tests rely on this call to get repeatable notes.
TEST_F(Descriptor, SeedCallIsAnsweredOnlyWithItsCode) {
    EXPECT_EQ(plugin->vendorSpecific(vst::fourCC('B', 'r', 'S', 'd'), 12345), 1);
    EXPECT_EQ(plugin->vendorSpecific(vst::fourCC('B', 'r', 'S', 'x'), 12345), 0);
    EXPECT_EQ(plugin->vendorSpecific(0, 0), 0);
}

// Nothing is playing, so correct output is exact silence. Any 0.75 left over would mean that a
// call added to the buffer or skipped part of it.
TEST_F(Descriptor, ProcessAndProcessReplacingOverwriteEveryOutput) {
    constexpr int kFrames = 64;
    float storage[8][kFrames];
    float* outputs[8];
    for (int j = 0; j < 8; ++j) outputs[j] = storage[j];
    // The buffers are refilled for each call; otherwise the zeros left by the first would hide a
    // second call that wrote nothing.
    for (auto call : {&host::PluginInstance::process, &host::PluginInstance::processReplacing}) {
        for (auto& channel : storage)
            for (float& s : channel) s = 0.75f;
        ((*plugin).*call)(nullptr, outputs, kFrames);
        for (auto& channel : storage)
            for (float s : channel) ASSERT_EQ(s, 0.0f);
    }
}

TEST_F(Descriptor, LegacyEntryNameMakesAnInstrumentToo) {
    void* handle = dlopen(BRUNAVEL_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto legacy = reinterpret_cast<vst::EntryProc>(dlsym(handle, "main"));
    ASSERT_NE(legacy, nullptr);
    // This host answers 2400 to the version question and 0 to everything else, so construction has
    // to succeed without directory, time or sample rate. The lambda captures nothing, which lets
    // it convert to the plain function pointer the entry expects.
    auto versionOnly = [](vst::AEffect*, int32_t opcode, int32_t, vst::VstIntPtr, void*,
                          float) -> vst::VstIntPtr { return opcode == vst::audioMasterVersion ? 2400 : 0; };
    vst::AEffect* effect = legacy(versionOnly);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, vst::kEffectMagic);
    EXPECT_EQ(effect->numParams, kNumParams);
    // Closing must come before dlclose, because the dispatcher's code lives in the library. The
    // effect must not be used after this call.
    effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
    dlclose(handle);
}

// The names are compared as a whole set, so any further symbol that becomes visible in the dynamic
// table fails the test, even if nothing calls it.
TEST(Exports, OnlyTheTwoEntryPoints) {
    const std::string command = std::string("nm -D --defined-only ") + BRUNAVEL_PLUGIN_PATH;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], type[8], name[400];
        // Each width is one less than its array, leaving room for the terminating null. Lines
        // without address, type and name are skipped.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3) names.insert(name);
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "main"}));
}

// Two failures are told apart: a file that cannot be opened, and a real shared library that loads
// but has neither entry name. The error text is cleared in between so the second check cannot pass
// on the first message.
TEST(HostLibrary, RefusesFilesWithoutAnEntryPoint) {
    std::string error;
    EXPECT_EQ(host::PluginLibrary::load("/nonexistent/brunavel.so", &error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(host::PluginLibrary::load("libm.so.6", &error), nullptr);
    EXPECT_NE(error.find("no VSTPluginMain or main"), std::string::npos) << error;
}
