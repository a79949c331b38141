// The editor's window opens, idles and closes on the user-interface thread while
// the audio thread renders (and reports the phrase bars it plays) and two host
// threads automate every parameter as fast as they can. Run under ThreadSanitizer it
// must report no race; afterwards the window shows exactly the instrument's values.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "StateRig.h"
#include "editor/InstrumentEditor.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/MouseButtons.h"

using namespace stateRig;

namespace {

constexpr int32_t kBlock = 256;
constexpr int kRounds = 40;
// Sanitizer builds are slow: the rounds stop early once this much time has passed.
constexpr auto kLongest = std::chrono::seconds(4);

TEST(Stress, EditorOpensIdlesAndClosesWhileAudioAndAutomationRun) {
    host().onAutomate = nullptr;
    host().takeAutomated();
    Instrument instrument;
    InstrumentEffect& effect = *instrument.effect;
    InstrumentEditor& editor = *effect.getInstrumentEditor();
    ParameterLayout layout{};
    effect.getParameterLayout(layout);
    effect.setParameter(1, 1.0f);  // MIDI trigger off: the transport drives the composer
    for (int i = 0; i < layout.instrumentCount; ++i) {
        effect.setParameter(layout.composerBlock(i) + 7, 0.984375f);  // loop all bars: bar reports
        effect.setParameter(layout.composerBlock(i) + 2, 1.0f);
    }

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> buffers(8 * kBlock);
        float* outputs[8];
        for (int i = 0; i < 8; ++i) outputs[i] = buffers.data() + i * kBlock;
        while (!stop.load()) {
            advanceTransport(kBlock);
            effect.processReplacing(nullptr, outputs, kBlock);
            ++blocks;
        }
    });
    // Two host threads sweep every parameter, one upwards and one downwards.
    const auto automate = [&](bool upwards) {
        const int count = layout.parameterCount();
        for (int round = 0; !stop.load(); ++round) {
            for (int k = 0; k < count && !stop.load(); ++k) {
                const int index = upwards ? k : count - 1 - k;
                effect.setParameter(index, static_cast<float>((index + round) % 11) / 10.0f);
            }
        }
    };
    std::thread up(automate, true);
    std::thread down(automate, false);

    const auto deadline = std::chrono::steady_clock::now() + kLongest;
    for (int round = 0; round < kRounds && (round < 4 || std::chrono::steady_clock::now() < deadline); ++round) {
        ASSERT_TRUE(editor.openOffscreen());
        for (int i = 0; i < 10; ++i) {
            effect.dispatcher(vst::effEditIdle, 0, 0, nullptr, 0.0f);
            // The user picks instruments and drags the first oscillator's low member.
            editor.selectInstrument((round + i) % 4);
            gui::CFrame* frame = editor.getFrame();
            frame->mouseDown({274 + 46 + 20 + i, 46 + 17 + 4}, gui::kLButton);
            frame->mouseUp({274 + 46 + 20 + i, 46 + 17 + 4}, 0);
        }
        if (round % 2) effect.dispatcher(vst::effEditClose, 0, 0, nullptr, 0.0f);
    }
    stop = true;
    audio.join();
    up.join();
    down.join();
    EXPECT_GT(blocks.load(), 0);

    // Nothing was lost on the way: one idle later every control shows its parameter.
    ASSERT_TRUE(editor.openOffscreen());
    for (int n = 0; n < layout.instrumentCount; ++n) {
        editor.selectInstrument(n);
        for (int p = 0; p < layout.parameterCount(); ++p) effect.setParameter(p, static_cast<float>(p % 7) / 6.0f);
        effect.dispatcher(vst::effEditIdle, 0, 0, nullptr, 0.0f);
        for (int g = 0; g < editor.getGroupCount(); ++g)
            for (gui::CControl* control : editor.group(g).controls)
                EXPECT_EQ(control->getValue(), effect.getParameter(control->getTag())) << n << ' ' << control->getTag();
    }
    editor.close();
}

}  // namespace
