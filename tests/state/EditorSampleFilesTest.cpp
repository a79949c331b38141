// Sample files dropped on the editor's Sampler panel, on the real instrument: what
// cannot be played is refused with its name in the row, the slot stays off, and
// the audio goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "StateRig.h"
#include "editor/BitmapButton.h"
#include "editor/InstrumentEditor.h"
#include "editor/SamplerPanel.h"
#include "editor/ValueLabel.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/MouseButtons.h"

using namespace stateRig;
namespace fs = std::filesystem;

namespace {

// Drops five unplayable paths, one after another, on the same sampler row of an off-screen editor.
// After each drop it compares the instrument's sample status with the row's text, clicks the row's
// switch, runs an idle and renders audio. Window, instrument and slot are shared by all cases, so
// a refusal must also leave them fit for the next drop.
constexpr int32_t kBlock = 512;

TEST(EditorSampleFiles, FilesThatCannotPlayAreRefusedInTheRow) {
    Instrument instrument;
    InstrumentEffect& effect = *instrument.effect;
    InstrumentEditor& editor = *effect.getInstrumentEditor();
    ASSERT_TRUE(editor.openOffscreen());
    gui::CFrame& frame = *editor.getFrame();
    // The process id keeps test runs going on at the same time out of each other's files.
    const fs::path folder = fs::path(BRUNAVEL_BINARY_DIR) / "test-tmp" / ("editor-files-" + std::to_string(getpid()));
    // A directory whose name ends like a sound file; the call also creates the parent folders.
    fs::create_directories(folder / "folder.wav");
    std::ofstream(folder / "notes.txt") << "not a sound at all";
    std::ofstream(folder / "short.wav") << "RIFF\x24\0\0\0WAVEfmt ";
    // This file is never created, and a 4000-character name is longer than common file systems
    // allow.
    const std::string longPath = (folder / std::string(4000, 'x')).string() + ".wav";

    struct Case {
        std::string path;
        std::string shown;
    };
    const Case cases[] = {
        {(folder / "folder.wav").string(), "error: folder.wav"},
        {(folder / "notes.txt").string(), "error: notes.txt"},
        {(folder / "short.wav").string(), "error: short.wav"},
        {(folder / "missing.wav").string(), "error: missing.wav"},
        {longPath, "error: " + std::string(4000, 'x') + ".wav"},
    };
    // The Sampler panel spans (274, 225) to (492, 436); its second row is slot 1.
    const gui::CPoint band{300, 225 + 70};
    // Works out to (428, 297), in the same row as the drop point at (300, 295).
    const gui::CPoint onButton{274 + 154, 225 + 19 + 48 + 5};
    std::vector<float> buffers(8 * kBlock);
    float* outputs[8];
    for (int i = 0; i < 8; ++i) outputs[i] = buffers.data() + i * kBlock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.substr(0, 40));
        gui::DropItems items;
        items.items = {c.path};
        // True means that the panel took the drop, not that the file was loaded; the refusal shows
        // in the status below.
        EXPECT_TRUE(frame.drop(items, band));
        EXPECT_NE(effect.getSampleStatus(1, 0), 0);
        EXPECT_EQ(effect.getSampleEnabled(1, 0), 0);
        const SamplerPanel::Row& row = editor.samplerRows().row(1);
        EXPECT_EQ(row.name->getText().value_or(""), c.shown);
        // A full click on the switch of a slot without a playable sample must leave both the
        // button and the instrument off.
        frame.mouseDown(onButton, gui::kLButton);
        frame.mouseUp(onButton, 0);
        EXPECT_FALSE(row.on->getState());
        EXPECT_EQ(effect.getSampleEnabled(1, 0), 0);
        effect.dispatcher(vst::effEditIdle, 0, 0, nullptr, 0.0f);
        for (int b = 0; b < 4; ++b) {
            advanceTransport(kBlock);
            effect.processReplacing(nullptr, outputs, kBlock);
        }
        // Each block overwrites the buffers, so this looks at the last of the four, across all
        // eight outputs.
        for (float v : buffers) ASSERT_TRUE(std::isfinite(v));
    }
    editor.close();
    fs::remove_all(folder);
}

}  // namespace
