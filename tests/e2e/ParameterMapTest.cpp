// The 563 parameters as a host sees them: texts, constraints and the automation
// messages every change produces.
#include <string>
#include <vector>

#include "PluginFixture.h"

using ParameterMap = PluginTest;

namespace {

// An index and value pair, used for expected messages and also for parameters to set or read back,
// so the tables can be written as plain brace lists.
struct Message {
    int index;
    float value;
};

// Copies the recorded messages in the order they arrived; that order is part of what the tests
// check.
std::vector<Message> received(const host::PluginInstance& plugin) {
    std::vector<Message> out;
    for (const auto& m : plugin.automation()) out.push_back({m.index, m.value});
    return out;
}

// The size assertion guards the indexing below. Being inside a helper, it leaves only this
// function when it fails, and the calling test goes on to its next check.
void expectMessages(const host::PluginInstance& plugin, const std::vector<Message>& expected,
                    const std::string& what) {
    const auto got = received(plugin);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].index, expected[k].index) << what << " message " << k;
        EXPECT_FLOAT_EQ(got[k].value, expected[k].value) << what << " message " << k;
    }
}

}  // namespace

// The indices show the layout: 3 global parameters, then for each of four instruments 76 sound, 20
// composer, 12 scale and 32 rhythm parameters, with each block holding all four instruments in
// turn. The blocks therefore start at 3, 3 + 4 * 76 = 307, 307 + 80 = 387 and 387 + 48 = 435, and
// end at 435 + 128 = 563.
TEST_F(ParameterMap, NamesAcrossEveryBlock) {
    const struct {
        int index;
        const char* name;
    } cases[] = {
        {0, "Create/Replay"}, {1, "MIDI"},           {2, "not used"},
        {3, "0) sin"},        {4, "0) sin"},         {5, "0) saw"}, {10, "0) sqr"},
        {25, "0) trigger"},   {26, "0) trigger"},    {29, "0) Q        "},
        {35, "0) not used"},  {49, "0) ChorVol"},    {65, "0) ---"},
        {67, "0) Feedback"},  {73, "0) Early Reflections"}, {78, "0) Mix level"},
        {79, "1) sin"},       {155, "2) sin"},       {306, "3) Mix level"},
        {307, "0)rangeLo"},   {308, "0)rangeHi"},    {309, "0)repeatProb"},
        {313, "0)rewriteSound"}, {315, "0)barMask2"}, {316, "0)not used"},
        {321, "0)inst.On"},   {326, "0)not used"},   {327, "1)rangeLo"},
        {386, "3)not used"},  {387, "0)scale0"},     {399, "1)scale0"},
        {434, "3)scale11"},   {435, "0)rthm0"},      {450, "0)rthm15"},
        {451, "0)bar0"},      {466, "0)bar15"},      {467, "1)rthm0"},
        {562, "3)bar15"},
    };
    for (const auto& c : cases) EXPECT_EQ(plugin->parameterName(c.index), c.name) << c.index;
}

// Sound and composer parameters show no text at all; only the scale and rhythm weights are shown
// as percentages.
TEST_F(ParameterMap, DisplaysAndLabelsAcrossEveryBlock) {
    const struct {
        int index;
        const char* display;
        const char* label;
    } cases[] = {
        {0, "Create", ""}, {1, "--OFF--", ""}, {2, "---", ""},   {3, "", ""},
        {306, "", ""},     {307, "", ""},      {386, "", ""},    {387, "99", "%"},
        {388, "0", "%"},   {447, "100", "%"},  {451, "20", "%"}, {562, "20", "%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plugin->parameterDisplay(c.index), c.display) << c.index;
        EXPECT_EQ(plugin->parameterLabel(c.index), c.label) << c.index;
    }
    // 0.256 is 25.6 percent and shows as "25", so the display truncates instead of rounding to 26.
    plugin->setParameter(400, 0.256f);
    EXPECT_EQ(plugin->parameterDisplay(400), "25");
}

// Several values are checked at the same offset in different instruments: 34 and 110 are 76 apart,
// 321 and 341 are 20 apart. The last pair shows that the "inst.On" setting starts at 0.99 for
// instrument 0 and at 0 for instrument 1.
TEST_F(ParameterMap, FactoryProgramAfterConstruction) {
    const struct {
        int index;
        float value;
    } cases[] = {
        {0, 0.0f},     {1, 1.0f},      {321, 0.99f},  {341, 0.0f}, {34, 0.99f},  {110, 0.99f},
        {32, 0.99f},   {387, 0.99f},   {399, 0.99f},  {307, 0.28f}, {308, 0.64f}, {447, 1.0f},
        {451, 0.2f},   {466, 0.2f},    {25, 0.0f},    {26, 0.5f},   {35, 0.0f},   {36, 0.5f},
        // The sample-choice pair of every instrument spans the whole set.
        {65, 0.0f},    {66, 1.0f},     {141, 0.0f},   {142, 1.0f},  {293, 0.0f},  {294, 1.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(plugin->getParameter(c.index), c.value) << c.index;
}

// Each case starts from a fresh instrument; the messages are the host's view of
// every change, nested ones first because they finish first.
TEST_F(ParameterMap, ConstraintsAndTheirAutomationMessages) {
    // A change may move a partner first and then report itself: setting 35 to 0.3 gives 36 at 0.8,
    // then 35 at 0.3. The reported value is not always the stored one. Parameter 0 reports the
    // requested 0.7 but reads back 0, while parameter 25 set to 0.8 reports the corrected 0.5.
    const struct {
        const char* what;
        std::vector<Message> before;  // set first, messages not counted
        // Sums such as 3 + 152 + 33 spell out block start, instrument offset and offset within the
        // instrument: 152 is 2 * 76, so this is instrument 2.
        int index;
        float value;
        // Complete and in order: an additional or missing message fails the case.
        std::vector<Message> messages;
        // These may include parameters that must not move, such as 466 in the bar 0 case:
        // instrument 1 is changed and instrument 0 keeps its 0.2.
        std::vector<Message> after;  // values read back
    } cases[] = {
        {"sweep trigger low above 0.5 is pulled to 0.5", {}, 25, 0.8f,
         {{26, 1.0f}, {25, 0.5f}, {25, 0.5f}}, {{25, 0.5f}, {26, 1.0f}}},
        {"sweep trigger high below 0.5 is pulled to 0.5", {}, 26, 0.2f,
         {{26, 0.5f}, {26, 0.5f}}, {{25, 0.0f}, {26, 0.5f}}},
        {"sweep trigger high after its low moved", {{25, 0.5f}}, 26, 0.2f,
         {{25, 0.0f}, {26, 0.5f}, {26, 0.5f}}, {{25, 0.0f}, {26, 0.5f}}},
        {"first reserved pair keeps its 0.5 span", {}, 35, 0.3f,
         {{36, 0.8f}, {35, 0.3f}}, {{35, 0.3f}, {36, 0.8f}}},
        {"instrument 2's first reserved high", {}, 3 + 152 + 33, 0.9f,
         {{3 + 152 + 32, 0.4f}, {3 + 152 + 33, 0.9f}}, {{3 + 152 + 32, 0.4f}}},
        {"low above its high raises the high", {}, 3, 0.7f,
         {{4, 0.7f}, {3, 0.7f}}, {{3, 0.7f}, {4, 0.7f}}},
        {"high below its low lowers the low", {{3, 0.7f}}, 4, 0.2f,
         {{3, 0.2f}, {4, 0.2f}}, {{3, 0.2f}, {4, 0.2f}}},
        {"per-note range may open", {}, 12, 0.6f,
         {{12, 0.6f}}, {{11, 0.0f}, {12, 0.6f}}},
        {"chorus low drags its high", {}, 49, 0.3f,
         {{50, 0.3f}, {49, 0.3f}}, {{49, 0.3f}, {50, 0.3f}}},
        {"chorus high drags its low up too", {{49, 0.3f}}, 50, 0.9f,
         {{49, 0.9f}, {50, 0.9f}}, {{49, 0.9f}, {50, 0.9f}}},
        {"reverb of instrument 3 is one value", {}, 3 + 228 + 75, 0.4f,
         {{3 + 228 + 74, 0.4f}, {3 + 228 + 75, 0.4f}}, {{3 + 228 + 74, 0.4f}}},
        {"reserved 17 is channel-wide", {}, 38, 0.6f,
         {{37, 0.6f}, {38, 0.6f}}, {{37, 0.6f}}},
        {"sample choice range stays a range", {}, 65, 0.3f,
         {{65, 0.3f}}, {{65, 0.3f}, {66, 1.0f}}},
        {"rangeLo above rangeHi raises it", {}, 307, 0.9f,
         {{308, 0.9f}, {307, 0.9f}}, {{307, 0.9f}, {308, 0.9f}}},
        {"rangeHi below rangeLo lowers it", {}, 328, 0.1f,
         {{327, 0.1f}, {328, 0.1f}}, {{327, 0.1f}, {328, 0.1f}}},
        {"Replay refused while nothing is recorded", {}, 0, 0.7f,
         {{0, 0.7f}}, {{0, 0.0f}}},
        {"MIDI trigger below 0.5 is on", {}, 1, 0.3f, {{1, 0.3f}}, {{1, 0.0f}}},
        {"MIDI trigger from 0.5 up is off", {{1, 0.0f}}, 1, 0.5f, {{1, 0.5f}}, {{1, 1.0f}}},
        {"scale weight", {}, 400, 0.256f, {{400, 0.256f}}, {{400, 0.256f}}},
        {"composer setting", {}, 309, 0.33f, {{309, 0.33f}}, {{309, 0.33f}}},
        {"spare parameter", {}, 2, 0.42f, {{2, 0.42f}}, {{2, 0.42f}}},
        {"a duration weight other than 12 and 13 is rewritten to 0", {}, 438, 0.7f,
         {{438, 0.7f}}, {{438, 0.0f}, {447, 1.0f}}},
        {"duration weight 13 keeps its value", {}, 448, 0.4f, {{448, 0.4f}}, {{448, 0.4f}}},
        {"bar 0 sets every bar of the instrument", {}, 451 + 32, 0.6f,
         {{451 + 32, 0.6f}}, {{451 + 32, 0.6f}, {452 + 32, 0.6f}, {466 + 32, 0.6f}, {466, 0.2f}}},
        {"any other bar is overwritten by bar 0", {}, 460, 0.9f, {{460, 0.9f}}, {{460, 0.2f}}},
    };
    for (const auto& c : cases) {
        auto fresh = host::PluginInstance::create(*library);
        ASSERT_NE(fresh, nullptr);
        // The setup goes through setParameter, so constraints act on it too: setting 49 to 0.3
        // also brings 50 to 0.3 before the measured change starts.
        for (const auto& m : c.before) fresh->setParameter(m.index, m.value);
        // Drops the messages from construction and setup, leaving only those of the change under
        // test.
        fresh->clearAutomation();
        fresh->setParameter(c.index, c.value);
        expectMessages(*fresh, c.messages, c.what);
        for (const auto& m : c.after) EXPECT_FLOAT_EQ(fresh->getParameter(m.index), m.value) << c.what << " @" << m.index;
    }
}

// One instance is used throughout, so each case starts from the previous one. Parameter 0 shows
// "Create" even at 1.0 because nothing has been recorded to replay. Parameter 1 is on below 0.5,
// and exactly 0.5 already counts as off.
TEST_F(ParameterMap, SwitchDisplays) {
    const struct {
        int index;
        float value;
        const char* display;
    } cases[] = {
        {0, 0.7f, "Create"}, {0, 1.0f, "Create"}, {1, 0.0f, "--ON--"}, {1, 0.3f, "--ON--"},
        {1, 0.6f, "--OFF--"}, {1, 0.5f, "--OFF--"},
    };
    for (const auto& c : cases) {
        plugin->setParameter(c.index, c.value);
        EXPECT_EQ(plugin->parameterDisplay(c.index), c.display) << c.index << ' ' << c.value;
    }
}

TEST_F(ParameterMap, ProgramLoadReportsEveryParameter) {
    plugin->setProgram(0);
    const auto& messages = plugin->automation();
    // A lower bound is used because nested changes can report a parameter more than once.
    ASSERT_GE(messages.size(), static_cast<size_t>(kNumParams));
    std::vector<int> seen(kNumParams, 0);
    for (const auto& m : messages) {
        // The range has to be checked before the index is used to address the counters.
        ASSERT_GE(m.index, 0);
        ASSERT_LT(m.index, kNumParams);
        ++seen[m.index];
    }
    for (int index = 0; index < kNumParams; ++index) EXPECT_GE(seen[index], 1) << index;
}

// Checks both ends of the range, 0 and 562, and the first index beyond it, 563.
TEST_F(ParameterMap, EveryParameterCanBeAutomated) {
    EXPECT_TRUE(plugin->canBeAutomated(0));
    EXPECT_TRUE(plugin->canBeAutomated(kNumParams - 1));
    EXPECT_FALSE(plugin->canBeAutomated(kNumParams));
}
