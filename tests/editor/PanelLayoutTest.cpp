// Every control, display, name and caption the window is built with, checked against
// the panel tables: kind, rectangle (in its panel), tag and pictures, for instrument 0.
// The Sampler panel's rows are checked with the Sampler panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "editor/BitmapButton.h"
#include "editor/InstrumentEditor.h"
#include "editor/RangeSlider.h"
#include "editor/TitledPanel.h"
#include "editor/ValueLabel.h"
#include "platform/gui/CBitmap.h"

using editortest::FakeInstrument;
using Panel = InstrumentEditor::Panel;

namespace {

// Builds the whole editor window offscreen and compares the views in its panels with a
// hand-written table. expectedRows() makes the table, describe() puts a live view into the same
// Row form, and same() compares the two field by field. The layout test pairs views and rows off
// one to one, so an extra view and a missing one both fail. A second test walks the frame for the
// sliders and checks their travel and their number.
enum class Kind { lowMember, highMember, slider, button, display, label, caption };

// Fields that do not apply to a kind stay 0 or empty, both in the table and in describe(); the
// comparison is exact, so a value filled in on one side only would break the match.
struct Row {
    Panel panel;
    Kind kind;
    gui::CRect rect;
    int tag;           // controls only
    int pictures[2];   // sliders: track, handle; buttons: off, on; labels: background
    std::string text;  // names, labels and captions
};

// The array is indexed by the enum's value, so it must keep the order of Kind and grow with it.
const char* kindName(Kind k) {
    static const char* names[] = {"low member", "high member", "slider", "button", "display", "label", "caption"};
    return names[static_cast<int>(k)];
}

std::vector<Row> expectedRows() {
    using E = InstrumentEditor;
    std::vector<Row> rows;
    // One range pair: two 8-pixel tracks stacked without a gap, the low member on top with the
    // given tag and the high member below with the next one. At y 17 and tag 3 that gives 17..25
    // with tag 3 and 25..33 with tag 4.
    auto pair = [&](Panel p, int x, int y, int tag, int displayWidth) {
        rows.push_back({p, Kind::lowMember, {x, y, x + 90, y + 8}, tag, {115, 116}, ""});
        rows.push_back({p, Kind::highMember, {x, y + 8, x + 90, y + 16}, tag + 1, {113, 114}, ""});
        // The display starts where the tracks end and spans both members; a width of 0 means the
        // pair has none.
        if (displayWidth) rows.push_back({p, Kind::display, {x + 90, y, x + 90 + displayWidth, y + 16}, 0, {153, 0}, ""});
    };
    // A single slider is 12 pixels high, against 16 for a pair, and its display is as high as the
    // slider. The handle picture is a parameter because the filter's trigger uses 120 where the
    // others use 111.
    auto slider = [&](Panel p, int x, int y, int tag, int handle, int displayWidth) {
        rows.push_back({p, Kind::slider, {x, y, x + 90, y + 12}, tag, {110, handle}, ""});
        if (displayWidth) rows.push_back({p, Kind::display, {x + 90, y, x + 90 + displayWidth, y + 12}, 0, {153, 0}, ""});
    };
    auto label = [&](Panel p, gui::CRect r, const char* text) { rows.push_back({p, Kind::label, r, 0, {153, 0}, text}); };
    auto button = [&](Panel p, gui::CRect r, int tag, int off, int on) {
        rows.push_back({p, Kind::button, r, tag, {off, on}, ""});
    };
    // Captions have no background picture, which is how describe() tells them from labels.
    auto caption = [&](gui::CRect r, const char* text) {
        rows.push_back({E::titleStrip, Kind::caption, r, 0, {0, 0}, text});
    };

    // Synthesizer: oscillator levels (no names: the picture has wave symbols), envelope.
    for (int p = 0; p < 4; ++p) pair(E::synthesizer, 46, 17 + 16 * p, 3 + 2 * p, 73);
    const char* envelope[] = {"attack", "decay", "sustain", "release"};
    for (int q = 0; q < 4; ++q) {
        // Tags go up by two because a pair takes two: the envelope uses 11 to 18, straight after
        // the oscillators' 3 to 10.
        pair(E::synthesizer, 46, 82 + 16 * q, 11 + 2 * q, 77);
        // Labels are 20 pixels high but the rows are 16 apart, so each reaches 4 pixels into the
        // next: 82..102, then 98..118.
        label(E::synthesizer, {4, 82 + 16 * q, 46, 102 + 16 * q}, envelope[q]);
    }
    // Filter: trigger, sweep, filter.
    slider(E::filter, 59, 16, 10006, 120, 80);
    label(E::filter, {4, 16, 59, 28}, "trigger");
    const char* filterNames[] = {"f1", "f2", "tSweep", "resonance", "quality", "mix"};
    // Each pass adds one row to both blocks of the panel. The upper block takes names 0 to 2 and
    // tags 19 to 24, the lower one names 3 to 5 and tags 27 to 32; 25 and 26 are not used here.
    for (int p = 0; p < 3; ++p) {
        pair(E::filter, 59, 28 + 16 * p, 19 + 2 * p, 80);
        label(E::filter, {4, 28 + 16 * p, 59, 48 + 16 * p}, filterNames[p]);
        pair(E::filter, 59, 77 + 16 * p, 27 + 2 * p, 80);
        label(E::filter, {4, 77 + 16 * p, 59, 97 + 16 * p}, filterNames[3 + p]);
    }
    pair(E::panorama, 59, 17, 33, 0);
    const char* chorusNames[] = {"mix", "delay R", "freq   R", "fb      R", "delay L", "freq   L", "fb      L", "cross fb"};
    for (int j = 0; j < 8; ++j) {
        // Single sliders here also step their tags by two, 49, 51 and so on to 63, although each
        // uses only one.
        slider(E::chorus, 59, 18 + 12 * j, 49 + 2 * j, 111, 45);
        label(E::chorus, {4, 18 + 12 * j, 59, 30 + 12 * j}, chorusNames[j]);
    }
    const char* reverbNames[] = {"feedback", "damping", "size", "early ref", "width", "mix"};
    for (int j = 0; j < 6; ++j) {
        // The last slider, "mix", has no display.
        slider(E::reverb, 55, 19 + 12 * j, 67 + 2 * j, 111, j < 5 ? 80 : 0);
        label(E::reverb, {4, 19 + 12 * j, 55, 31 + 12 * j}, reverbNames[j]);
    }
    // Scale: the note range, and the weights with the lowest at the bottom of each column.
    pair(E::scale, 54, 17, 307, 55);
    label(E::scale, {4, 17, 54, 37}, "range");
    // Tags rise while y falls: 392 sits at y 111 and 398 at y 39. The second column does the same
    // from 387 at y 183 to 391 at y 135.
    for (int m = 0; m < 7; ++m) slider(E::scale, 54, 111 - 12 * m, 392 + m, 111, 55);
    for (int m = 0; m < 5; ++m) slider(E::scale, 54, 183 - 12 * m, 387 + m, 111, 55);
    // Rhythm.
    slider(E::rhythm, 49, 22, 10011, 111, 0);
    label(E::rhythm, {4, 22, 49, 34}, "density");
    slider(E::rhythm, 49, 38, 10012, 111, 0);
    label(E::rhythm, {4, 38, 49, 50}, "length");
    // Loop.
    const char* loopNames[] = {"repeat", "new note", "rewrite", "new sound", "rewrite"};
    for (int j = 0; j < 5; ++j) {
        slider(E::loop, 69, 17 + 12 * j, 309 + j, 111, 37);
        label(E::loop, {4, 17 + 12 * j, 69, 29 + 12 * j}, loopNames[j]);
    }
    label(E::loop, {6, 82, 79, 92}, "bar on");
    label(E::loop, {6, 97, 79, 107}, "compose");
    label(E::loop, {6, 112, 79, 122}, "compose all");
    // Two rows of six buttons, 15 pixels apart. The upper ones have tags of their own, 10100 to
    // 10105; the lower ones all share 10010, so only their rectangles tell them apart.
    for (int b = 0; b < 6; ++b) {
        button(E::loop, {79 + 15 * b, 84, 92 + 15 * b, 94}, 10100 + b, 117, 119);
        button(E::loop, {79 + 15 * b, 99, 92 + 15 * b, 109}, 10010, 117, 119);
    }
    button(E::loop, {79, 114, 92, 124}, 10008, 117, 119);
    // Title strip.
    button(E::titleStrip, {298, 3, 311, 12}, 1, 159, 117);
    caption({246, 0, 330, 14}, "Midi On");
    button(E::titleStrip, {298, 16, 311, 25}, 0, 117, 159);
    caption({246, 13, 318, 27}, "Replay");
    button(E::titleStrip, {422, 12, 435, 21}, 321, 117, 159);
    caption({332, 9, 488, 23}, "Instrument On");
    caption({452, 9, 632, 23}, "Show Instrument");
    for (int j = 0; j < 4; ++j) {
        button(E::titleStrip, {565 + 28 * j, 12, 575 + 28 * j, 21}, 10009, 117, 159);
        // The temporary string lives until the call ends, and by then the row holds its own copy
        // of the text.
        caption({553 + 28 * j, 9, 565 + 28 * j, 23}, std::to_string(j + 1).c_str());
    }
    return rows;
}

int pictureId(const gui::CBitmap* bitmap) { return bitmap ? bitmap->getResourceId() : 0; }

// What a view in the window is, described the way the table rows are.
Row describe(Panel panel, gui::CView* view) {
    // Starts as a caption without text. A view of an unknown class keeps that form and matches no
    // row, since every caption in the table has text, so it is reported as unexpected.
    Row row{panel, Kind::caption, view->getViewSize(), 0, {0, 0}, ""};
    if (auto* s = dynamic_cast<RangeSlider*>(view)) {
        // The partner links decide the kind: a high member knows its low partner and a low member
        // its high one, while a single slider has neither.
        row.kind = s->getLowPartner() ? Kind::highMember : s->getHighPartner() ? Kind::lowMember : Kind::slider;
        row.tag = s->getTag();
        row.pictures[0] = pictureId(s->getBackground());
        row.pictures[1] = pictureId(s->getHandle());
    } else if (auto* b = dynamic_cast<BitmapButton*>(view)) {
        row.kind = Kind::button;
        row.tag = b->getTag();
        row.pictures[0] = pictureId(b->getBackground());
        row.pictures[1] = pictureId(b->getOnBitmap());
    } else if (auto* l = dynamic_cast<ValueLabel*>(view)) {
        // A display is a label with a forward listener. This is asked first because displays have
        // a background too and would otherwise count as labels.
        const bool isDisplay = l->getForwardListener() != nullptr;
        row.kind = isDisplay ? Kind::display : l->getBackground() ? Kind::label : Kind::caption;
        row.pictures[0] = pictureId(l->getBackground());
        // A display's text follows the slider values and is not part of the layout, so it stays
        // empty as in the table.
        if (!isDisplay && l->getText()) row.text = *l->getText();
    }
    return row;
}

bool same(const Row& a, const Row& b) {
    return a.panel == b.panel && a.kind == b.kind && a.rect == b.rect && a.tag == b.tag &&
           a.pictures[0] == b.pictures[0] && a.pictures[1] == b.pictures[1] && a.text == b.text;
}

std::string show(const Row& r) {
    return std::to_string(r.panel) + " " + kindName(r.kind) + " (" + std::to_string(r.rect.left) + ", " +
           std::to_string(r.rect.top) + ", " + std::to_string(r.rect.right) + ", " + std::to_string(r.rect.bottom) +
           ") tag " + std::to_string(r.tag) + " pictures " + std::to_string(r.pictures[0]) + "/" +
           std::to_string(r.pictures[1]) + " \"" + r.text + "\"";
}

TEST(PanelLayout, EveryViewOfEveryPanelMatchesItsRow) {
    FakeInstrument instrument;
    InstrumentEditor editor(nullptr, &instrument);
    ASSERT_TRUE(editor.openOffscreen());
    std::vector<Row> expected = expectedRows();
    // Marks the rows already taken, so two identical views need two rows and the order of views
    // within a panel does not matter.
    std::vector<bool> found(expected.size(), false);
    for (int p = 0; p < InstrumentEditor::kPanelCount; ++p) {
        const auto panel = static_cast<Panel>(p);
        if (panel == InstrumentEditor::sampler) continue;
        TitledPanel* container = editor.panel(panel);
        for (int v = 0; v < container->getNbViews(); ++v) {
            const Row actual = describe(panel, container->getView(v));
            size_t match = 0;
            while (match < expected.size() && (found[match] || !same(expected[match], actual))) ++match;
            // Carries on after a stray view, so one run lists all differences, including the
            // missing rows below.
            if (match == expected.size()) {
                ADD_FAILURE() << "unexpected: " << show(actual);
                continue;
            }
            found[match] = true;
        }
    }
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(found[i]) << "missing: " << show(expected[i]);
}

// Single sliders travel 78 pixels, pair members 81: the handle stops at the track's end.
TEST(PanelLayout, HandlesTravelTheTrackLessTheirWidth) {
    FakeInstrument instrument;
    InstrumentEditor editor(nullptr, &instrument);
    ASSERT_TRUE(editor.openOffscreen());
    int sliders = 0;
    editor.getFrame()->forEachView([&](gui::CView* view) {
        auto* s = dynamic_cast<RangeSlider*>(view);
        // Leaves out the Sampler panel's sliders, which are recognized by their parent.
        if (!s || editor.panel(InstrumentEditor::sampler) == s->getParent()) return;
        ++sliders;
        const bool member = s->getLowPartner() || s->getHighPartner();
        EXPECT_EQ(s->getMinPos(), s->getViewSize().left) << s->getTag();
        // The track is 90 pixels wide in both cases; 81 leaves room for a 9-pixel handle and 78
        // for a 12-pixel one.
        EXPECT_EQ(s->getMaxPos() - s->getMinPos(), member ? 81 : 78) << s->getTag();
    });
    // In table order: oscillators, envelope, trigger, both filter blocks, panorama, chorus,
    // reverb, note range, the two weight columns, rhythm and loop, 66 in all. A slider added to or
    // removed from these panels changes this sum.
    EXPECT_EQ(sliders, 8 + 8 + 1 + 6 + 6 + 2 + 8 + 6 + 2 + 7 + 5 + 2 + 5);
}

}  // namespace
