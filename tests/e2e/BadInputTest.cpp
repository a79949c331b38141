// Requests no well-behaved host makes: they are ignored, answer 0 or an empty text,
// and never write outside the buffer bounds the plug-in promises.
#include <cmath>
#include <cstring>
#include <limits>

#include "PluginFixture.h"

using BadInput = PluginTest;

namespace {

// A filler that does not occur in the expected texts, so that any byte differing from it was
// written by the plug-in.
constexpr unsigned char kUntouched = 0x7F;

// Larger than the longest bound tested, so that a text running over its bound lands in the filler
// and is measured instead of damaging other memory.
struct Buffer {
    unsigned char bytes[512];
    Buffer() { std::memset(bytes, kUntouched, sizeof bytes); }
    // Searches backwards for the last changed byte, which makes a stray write far behind the text
    // count too. The terminating zero is included: a text of 23 characters gives 24.
    size_t written() const {
        size_t n = sizeof bytes;
        while (n > 0 && bytes[n - 1] == kUntouched) --n;
        return n;
    }
};

}  // namespace

TEST_F(BadInput, TextsStayWithinTheirBounds) {
    const struct {
        int32_t opcode;
        int32_t firstIndex, lastIndex;
        size_t bound;
    } cases[] = {
        {vst::effGetParamName, 0, kNumParams - 1, 24},
        {vst::effGetParamDisplay, 0, kNumParams - 1, 24},
        {vst::effGetParamLabel, 0, kNumParams - 1, 24},
        {vst::effGetProgramName, 0, 0, 24},
        {vst::effGetEffectName, 0, 0, 32},
        {vst::effGetVendorString, 0, 0, 64},
        {vst::effGetProductString, 0, 0, 64},
    };
    for (const auto& c : cases) {
        for (int index = c.firstIndex; index <= c.lastIndex; ++index) {
            Buffer buffer;
            plugin->dispatch(c.opcode, index, 0, buffer.bytes);
            // Two separate demands: nothing is changed beyond the bound, and a terminator stands
            // within it. A text cut to exactly the bound would meet the first and fail the second.
            ASSERT_LE(buffer.written(), c.bound) << c.opcode << " @" << index;
            ASSERT_NE(std::memchr(buffer.bytes, '\0', c.bound), nullptr) << c.opcode << " @" << index;
        }
    }
}

TEST_F(BadInput, LongProgramNameFromTheHostIsReadOnlyAsFarAsKept) {
    std::string huge(100000, 'x');
    plugin->setProgramName(huge);
    Buffer buffer;
    plugin->dispatch(vst::effGetProgramName, 0, 0, buffer.bytes);
    // Of the 100000 characters 23 are kept, and the terminator makes 24 bytes.
    EXPECT_EQ(buffer.written(), 24u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.bytes)), std::string(23, 'x'));
}

TEST_F(BadInput, ParameterIndexOutsideTheMap) {
    // Covers both edges, -1 and kNumParams as the first index past the end, and the extremes of
    // the type, where an offset added before the range check could overflow.
    for (int index : {-1, kNumParams, kNumParams + 1, 15000, std::numeric_limits<int32_t>::max(),
                      std::numeric_limits<int32_t>::min()}) {
        plugin->setParameter(index, 0.5f);
        EXPECT_EQ(plugin->getParameter(index), 0.0f) << index;
        for (int32_t opcode : {vst::effGetParamName, vst::effGetParamDisplay, vst::effGetParamLabel}) {
            Buffer buffer;
            EXPECT_EQ(plugin->dispatch(opcode, index, 0, buffer.bytes), 0) << index;
            EXPECT_EQ(buffer.bytes[0], '\0') << index;
        }
        EXPECT_FALSE(plugin->canBeAutomated(index));
    }
    // A refused parameter must not be reported to the host as a change either.
    EXPECT_TRUE(plugin->automation().empty());
}

TEST_F(BadInput, ValuesOutsideZeroToOneArePulledIn) {
    // NaN compares false with every number, so it slips through a plain pair of range comparisons
    // and needs a decision of its own: it becomes 0. Infinity is simply too large and becomes 1.
    const struct {
        float value, stored;
    } cases[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases) {
        plugin->setParameter(400, c.value);
        EXPECT_EQ(plugin->getParameter(400), c.stored) << c.value;
        // The host must be told the value that was stored, not the one it sent, or its automation
        // would drift from the plug-in's state.
        EXPECT_EQ(plugin->automation().back().value, c.stored) << c.value;
    }
}

TEST_F(BadInput, NullPointersWhereBuffersOrRecordsBelong) {
    const int32_t opcodes[] = {
        vst::effGetParamName,    vst::effGetParamDisplay, vst::effGetParamLabel,   vst::effGetProgramName,
        vst::effSetProgramName,  vst::effGetEffectName,   vst::effGetVendorString, vst::effGetProductString,
        vst::effCanDo,           vst::effEditGetRect,     vst::effGetChunk,        vst::effSetChunk,
        vst::effProcessEvents,   vst::effGetOutputProperties, vst::effGetInputProperties,
    };
    // The value 16 goes along as a length, so a chunk call claims 16 bytes at a null pointer. The
    // pointer has to be checked itself, not just the size.
    for (int32_t opcode : opcodes) EXPECT_EQ(plugin->dispatch(opcode, 0, 16, nullptr), 0) << opcode;
    EXPECT_EQ(plugin->programName(), "Init");
}

TEST_F(BadInput, ProgramsOtherThanZeroAreIgnored) {
    for (int program : {1, -1, 1000}) {
        plugin->setProgram(program);
        EXPECT_EQ(plugin->program(), 0);
    }
    EXPECT_TRUE(plugin->automation().empty());
}

TEST_F(BadInput, ProcessWithoutUsableOutputs) {
    float channel[16];
    float* partial[8] = {channel, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    plugin->processReplacing(nullptr, nullptr, 16);
    plugin->processReplacing(nullptr, partial, 0);
    plugin->processReplacing(nullptr, partial, -5);
    // Ones are put in first so that the zeros afterwards prove a write: with seven channels
    // missing, the one that exists is still filled with silence. The calls with zero and negative
    // counts come before, as they need only return.
    for (float& s : channel) s = 1.0f;
    plugin->processReplacing(nullptr, partial, 16);
    for (float s : channel) EXPECT_EQ(s, 0.0f);
}

TEST_F(BadInput, CallsWithANullEffectAreAnswered0) {
    // The function pointers are called directly so that null can take the place of the effect. The
    // last call returns nothing; getting past it is the test.
    auto dispatcher = plugin->effect()->dispatcher;
    EXPECT_EQ(dispatcher(nullptr, vst::effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
    plugin->effect()->setParameter(nullptr, 3, 0.5f);
    EXPECT_EQ(plugin->effect()->getParameter(nullptr, 3), 0.0f);
    plugin->effect()->processReplacing(nullptr, nullptr, nullptr, 16);
}

TEST_F(BadInput, UnknownOpcodesAnswer0) {
    // Includes a negative number and the largest positive one, so looking an opcode up by its
    // number must allow for both ends.
    for (int32_t opcode : {-1, 20, 57, 200, 0x7FFFFFFF}) EXPECT_EQ(plugin->dispatch(opcode, 1, 1, nullptr), 0);
}
