// The instrument object driven directly, where a host cannot look: the composer,
// the editor and the channels behind the parameter map.
#include "plugin/InstrumentEffect.h"

#include <gtest/gtest.h>

#include "WatchedChannel.h"
#include "composer/Composer.h"
#include "editor/InstrumentEditor.h"

namespace {

// Shared by the tests through the global below, because the callback is a plain function and has
// no object of its own to record into.
struct HostRecord {
    std::vector<std::pair<int, float>> automated;
    const char* directory = nullptr;
} host;

// Stands in for the host. Automation reports are recorded in the order they arrive, and the
// directory query answers null until a test sets one.
vst::VstIntPtr hostCallback(vst::AEffect*, int32_t opcode, int32_t index, vst::VstIntPtr, void*, float opt) {
    switch (opcode) {
    case vst::audioMasterVersion:
        return 2400;
    case vst::audioMasterAutomate:
        host.automated.emplace_back(index, opt);
        return 1;
    case vst::audioMasterGetDirectory:
        return reinterpret_cast<vst::VstIntPtr>(host.directory);
    default:
        return 0;
    }
}

class Instrument : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes before construction because the effect may already call the host from its
        // constructor.
        host = HostRecord{};
        effect = std::make_unique<InstrumentEffect>(hostCallback, std::make_unique<ChannelRack>(4, 3, 2));
        // Drops whatever was reported during construction, so a test sees only the reports it
        // caused itself.
        host.automated.clear();
    }
    std::unique_ptr<InstrumentEffect> effect;
};

}  // namespace

TEST_F(Instrument, MidiSwitchResetsTheTranspositionForAnyValueAboveZero) {
    // A transposition set as 67 reads back as -5, which the 0.0 row expects to survive. The 0.3
    // row shows that reset and stored state are separate decisions: the transposition goes to 0
    // although the switch is stored as off.
    const struct {
        float value;
        int transpose;
        float stored;
    } cases[] = {{0.0f, -5, 0.0f}, {0.3f, 0, 0.0f}, {0.6f, 0, 1.0f}, {1e-6f, 0, 0.0f}};
    for (const auto& c : cases) {
        // Set again for each row, since an earlier row may have left 0 and the next reset would
        // then prove nothing.
        effect->getComposer()->setTranspose(67);
        effect->setParameter(1, c.value);
        EXPECT_EQ(effect->getComposer()->transpose(), c.transpose) << c.value;
        EXPECT_EQ(effect->getParameter(1), c.stored) << c.value;
    }
}

TEST_F(Instrument, InstrumentSwitchIsOnStrictlyAboveHalf) {
    // The switch of instrument i sits at 321 + 20 * i, so instrument 3 is at 381.
    const struct {
        int index, instrument;
        float value;
        bool on;
    } cases[] = {{321, 0, 0.5f, false}, {321, 0, 0.500001f, true}, {321, 0, 0.0f, false},
                 {341, 1, 1.0f, true},  {381, 3, 0.51f, true},     {381, 3, 0.49f, false}};
    EXPECT_TRUE(effect->instrumentIsOn(0));
    EXPECT_FALSE(effect->instrumentIsOn(1));
    for (const auto& c : cases) {
        effect->setParameter(c.index, c.value);
        EXPECT_EQ(effect->instrumentIsOn(c.instrument), c.on) << c.index << ' ' << c.value;
    }
}

TEST_F(Instrument, EditorIsToldTheNoteRange) {
    InstrumentEditor* editor = effect->getInstrumentEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->noteOffset(), -48);
    EXPECT_EQ(editor->noteCount(), 96);
}

TEST_F(Instrument, EditorShowsOnlyTheFirstMessage) {
    InstrumentEditor* editor = effect->getInstrumentEditor();
    editor->showMessage("VST Host not compatible");
    editor->showMessage("something else");
    EXPECT_EQ(editor->message(), "VST Host not compatible");
}

// The exact vector comparison fixes the count as well as the content: one edit yields two
// identical reports.
TEST_F(Instrument, ChangeFromTheEditorIsReportedTwice) {
    effect->setParameterAutomated(400, 0.3f);
    EXPECT_EQ(host.automated, (std::vector<std::pair<int, float>>{{400, 0.3f}, {400, 0.3f}}));
}

TEST_F(Instrument, WriteThroughKeepsTheProgramRecordCurrent) {
    // Raising index 3 pulls its partner, index 4, up to the same 0.7.
    effect->setParameter(3, 0.7f);
    EXPECT_EQ(effect->currentProgram().values[3], 0.7f);
    EXPECT_EQ(effect->currentProgram().values[4], 0.7f);
    // The sample-choice pair is forced after a load without touching the record.
    EXPECT_EQ(effect->getParameter(66), 1.0f);
    EXPECT_EQ(effect->currentProgram().values[66], 0.0f);
}

TEST(InstrumentConstruction, HostDirectoryReachesEveryChannel) {
    host = HostRecord{};
    host.directory = "/opt/vst/brunavel";
    WatchedRack w;
    // The pointers stay usable after the rack is moved, because the channels themselves do not
    // move and the effect keeps them alive.
    auto channels = w.channels;
    InstrumentEffect effect(hostCallback, std::move(w.rack));
    for (auto* c : channels) EXPECT_EQ(c->directory, "/opt/vst/brunavel");
    // No rack section in the program: every channel starts from an empty setup.
    for (auto* c : channels) EXPECT_EQ(c->received, (std::vector<std::vector<uint8_t>>{{0xEE}}));
}

TEST(InstrumentConstruction, WithoutHostTheDescriptorIsLeftBare) {
    InstrumentEffect effect(nullptr, std::make_unique<ChannelRack>(4, 3, 2));
    EXPECT_EQ(effect.getAeffect()->numParams, 563);
    EXPECT_EQ(effect.getAeffect()->uniqueID, 0);
    EXPECT_EQ(effect.getParameter(1), 1.0f);
}

namespace {

// Null while the effect is being constructed, so reports made then are counted but not echoed.
InstrumentEffect* echoTarget = nullptr;
int echoReports = 0;

// A host that hands every reported change straight back to setParameter.
vst::VstIntPtr echoingHost(vst::AEffect*, int32_t opcode, int32_t index, vst::VstIntPtr, void*, float opt) {
    if (opcode == vst::audioMasterVersion) return 2400;
    if (opcode == vst::audioMasterAutomate) {
        ++echoReports;
        if (echoTarget) echoTarget->setParameter(index, opt);
    }
    return 0;
}

}  // namespace

TEST(InstrumentConstruction, HostEchoingReportsIntoSetParameterStillReturns) {
    InstrumentEffect effect(echoingHost, std::make_unique<ChannelRack>(4, 3, 2));
    echoTarget = &effect;
    echoReports = 0;
    // The pair 25 and 26 ends up one half apart: 0.8 + 0.5 would pass 1.0, so the values settle at
    // 0.5 and 1.0. Exactly three reports show that the echo dies out instead of recursing.
    effect.setParameter(25, 0.8f);
    echoTarget = nullptr;
    EXPECT_EQ(echoReports, 3);
    EXPECT_EQ(effect.getParameter(25), 0.5f);
    EXPECT_EQ(effect.getParameter(26), 1.0f);
}
