/*
 * Turns --set requests, by name or by index, into pairs of parameter index and value, checked
 * against a small name list with a duplicate and a blank-padded entry.
 */
#include "tools/brunavel-render/ParameterSettings.h"

#include <gtest/gtest.h>

namespace {

ParameterSetting byName(const char* name, float value) { return {name, false, -1, value}; }

const std::vector<std::string> kNames = {"Create/Replay", "MIDI", "0) sin", "0) sin", "0) Q        ", "0)inst.On"};

}  // namespace

TEST(ParameterSettings, NamesSetEveryParameterOfThatNameAndIndicesOne) {
    std::vector<std::pair<int, float>> changes;
    std::string error;
    ASSERT_TRUE(resolveSettings({byName("0) sin", 0.5f), {"5", true, 5, 1.0f}, byName("0) Q", 0.25f),
                                 byName("0) Q        ", 0.75f)},
                                kNames, changes, error))
        << error;
    // Requests keep their order. "0) sin" stands at 2 and 3, so it gives two pairs; "0) Q" finds
    // the padded name at 4 with or without its blanks.
    const std::vector<std::pair<int, float>> expected = {{2, 0.5f}, {3, 0.5f}, {5, 1.0f}, {4, 0.25f}, {4, 0.75f}};
    EXPECT_EQ(changes, expected);
}

TEST(ParameterSettings, UnknownNamesAndIndicesAreNamed) {
    // Starts with one entry so that the size check below catches pairs added before a failure.
    std::vector<std::pair<int, float>> changes = {{9, 9.0f}};
    std::string error;
    EXPECT_FALSE(resolveSettings({byName("0) sin", 0.5f), byName("0)sine", 0.5f)}, kNames, changes, error));
    EXPECT_EQ(error, "--set 0)sine: the plug-in has no parameter of that name");
    EXPECT_FALSE(resolveSettings({{"6", true, 6, 0.5f}}, kNames, changes, error));
    EXPECT_EQ(error, "--set 6: no such parameter (indices 0 to 5)");
    EXPECT_EQ(changes.size(), 1u) << "nothing is changed on failure";
}
