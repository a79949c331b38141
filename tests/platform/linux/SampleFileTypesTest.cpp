// The extensions the editor's dialog offers: every one of them a kind libsndfile
// really reads.
#include "platform/audio/SampleFileTypes.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <set>
#include <string>

TEST(SampleFileTypes, EveryExtensionIsOneLibsndfileKnows) {
    std::set<std::string> known = {"wave", "aif", "aifc", "ogg", "opus", "mp3"};  // other names of listed kinds
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int k = 0; k < count; ++k) {
        SF_FORMAT_INFO info{};
        info.format = k;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 && info.extension)
            known.insert(info.extension);
    }
    for (std::string_view extension : audio::sampleFileExtensions())
        EXPECT_TRUE(known.count(std::string(extension))) << extension;
}
