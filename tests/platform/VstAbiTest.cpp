/*
 * Checks that four-character codes put their first character in the highest byte.
 */
#include "platform/vst/VstAbi.h"

#include <gtest/gtest.h>

TEST(VstAbi, FourCharacterCodesPackBigEndian) {
    EXPECT_EQ(vst::kEffectMagic, 0x56737450);
    EXPECT_EQ(vst::fourCC('K', 'T', 'Z', '1'), 0x4B545A31);
}
