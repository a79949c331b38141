/*
 * Builds the instrument's window from layout tables and keeps its controls in step with the
 * parameters. open loads the pictures, makes the panels, fills them in a fixed order and shows the
 * frame; close takes it all down again. Grouped sliders and bound buttons use a parameter index as
 * their tag and read their first value through it. Later changes arrive in setParameter, which
 * posts them to the mailbox, and idle takes them out and passes them to reflect. Messages are
 * handed over in a similar way, through an atomic state that guards the text buffer.
 */
#include "editor/InstrumentEditor.h"

#include <cstring>

#include "editor/BitmapButton.h"
#include "editor/ButtonGroup.h"
#include "editor/EditorFrame.h"
#include "editor/EditorPictures.h"
#include "editor/PanelLayouts.h"
#include "editor/RangeSlider.h"
#include "editor/TitledPanel.h"
#include "editor/ValueLabel.h"
#include "platform/gui/CControl.h"
#include "resources/EditorBitmaps.h"

namespace {

// Shown where the background picture is missing.
constexpr gui::CColor kPlainBackground{28, 30, 36};

// Every picture the window uses, loaded when it opens and released when it closes.
constexpr int kBitmapIds[] = {108, 156, 132, 139, 142, 133, 134, 140, 131, 136, 154, 110, 111, 115, 116,
                              113, 114, 120, 150, 117, 119, 124, 125, 159, 147, 148, 146, 149, 153};

using namespace pictures;
constexpr int kSingleSliderWidth = 90;
// Also serves as the handle's width in the travel limits, as the handle is 12 x 12: a slider at x
// = 100 lets its handle run from 100 to 100 + 90 - 12 = 178.
constexpr int kSingleSliderHeight = 12;
constexpr int kDisplayFontSize = 10;
constexpr int kTitleSize = 12;
constexpr int kNameFontSize = 11;
constexpr int kCaptionFontSize = 12;
// A pair's name reaches this far below its low member.
constexpr int kPairNameDrop = 12;

struct PanelPlace {
    InstrumentEditor::Panel panel;
    const char* title;
    int x;
    int y;
    int bitmap;
};

// In the order of creation, which is also the drawing order.
constexpr PanelPlace kPanelPlaces[InstrumentEditor::kPanelCount] = {
    {InstrumentEditor::rhythm, "Rhythm", 30, 270, 139},
    {InstrumentEditor::loop, "Loop", 30, 354, 142},
    {InstrumentEditor::synthesizer, "Synthesizer", 274, 46, 133},
    {InstrumentEditor::sampler, "Sampler", 274, 225, 134},
    {InstrumentEditor::filter, "Filter", 531, 46, 131},
    {InstrumentEditor::panorama, "Panorama", 274, 452, 140},
    {InstrumentEditor::chorus, "Chorus", 531, 225, 136},
    {InstrumentEditor::scale, "Scale", 30, 46, 132},
    {InstrumentEditor::titleStrip, nullptr, 0, 0, 156},
    {InstrumentEditor::reverb, "Reverb", 531, 385, 154},
};

constexpr int kReflectRounds = 3;

// The order in which open fills the panels.
constexpr InstrumentEditor::Panel kFillOrder[] = {
    InstrumentEditor::synthesizer, InstrumentEditor::sampler, InstrumentEditor::filter,
    InstrumentEditor::panorama,    InstrumentEditor::chorus,  InstrumentEditor::reverb,
    InstrumentEditor::scale,       InstrumentEditor::rhythm,  InstrumentEditor::titleStrip,
    InstrumentEditor::loop,
};

// The message box.
constexpr gui::CRect kMessageRect{100, 100, 500, 150};
constexpr int kMessageFontSize = 22;

int pictureWidth(const gui::CBitmap* b) { return b ? b->getWidth() : 0; }
int pictureHeight(const gui::CBitmap* b) { return b ? b->getHeight() : 0; }

ParameterLayout layoutOf(const EditorInstrument* instrument) {
    ParameterLayout layout{};
    if (instrument) instrument->getParameterLayout(layout);
    return layout;
}

}  // namespace

// The mailbox is made from layout.parameterCount(), so layout has to be declared before it in the
// class: members are initialised in declaration order, whatever the order written here.
InstrumentEditor::InstrumentEditor(AudioEffect* effect, EditorInstrument* instrument,
                                   gui::BitmapResourceTable pictures)
    : AEffGUIEditor(effect, kWidth, kHeight, pictures),
      instrument(instrument),
      layout(layoutOf(instrument)),
      samplerPanel(this, instrument, this),
      mailbox(layout.parameterCount()) {
    groupIndex.fill(-1);
    computeTagBases();
}

InstrumentEditor::InstrumentEditor(AudioEffect* effect, EditorInstrument* instrument)
    : InstrumentEditor(effect, instrument, editorBitmaps()) {}

// Closes here because the base destructor can no longer reach this class's close. The qualified
// call names exactly the version that runs.
InstrumentEditor::~InstrumentEditor() { InstrumentEditor::close(); }

void InstrumentEditor::loadBitmaps() {
    bitmaps.clear();
    for (int id : kBitmapIds) bitmaps.push_back(std::make_unique<gui::CBitmap>(bitmapTable(), id));
}

// Returns null for a number that is not in kBitmapIds. open uses the background's entry directly,
// so that number has to stay in the list; a listed picture that failed to load is still found.
gui::CBitmap* InstrumentEditor::bitmap(int id) const {
    for (const auto& b : bitmaps) {
        if (b->getResourceId() == id) return b.get();
    }
    return nullptr;
}

float InstrumentEditor::parameter(int32_t index) const { return instrument ? instrument->getParameter(index) : 0.0f; }

void InstrumentEditor::automate(int32_t index, float value) {
    if (instrument) instrument->setParameterAutomated(index, value);
}

// The tag bases are recomputed after currentInstrument goes back to 0, because the panels take
// their tags from them. When showFrame fails, close undoes the work before false is returned.
bool InstrumentEditor::open(void* parentWindow) {
    if (!AEffGUIEditor::open(parentWindow)) return false;
    loadBitmaps();
    currentInstrument = 0;
    barInstrument.store(0, std::memory_order_relaxed);
    computeTagBases();
    // Changes from here on reach the window; the controls read every value after this.
    mailbox.open();

    // The window keeps its size when the background picture is missing, so hosts
    // that asked for the rectangle before opening get what they were told.
    auto* frame = new EditorFrame({0, 0, kWidth, kHeight}, this);
    frame->setBackgroundColor(kPlainBackground);
    if (gui::CBitmap* background = bitmap(kBackgroundBitmap); background->isLoaded())
        frame->setBackground(background);

    // Group slots are used again from 0 at each open; a count left from an earlier window would
    // run into kMaxGroups, and old role entries would point at the wrong group.
    groupCount = 0;
    groupIndex.fill(-1);
    lastDisplayMade = nullptr;
    for (const PanelPlace& place : kPanelPlaces) {
        gui::CBitmap* picture = bitmap(place.bitmap);
        const gui::CRect rect{place.x, place.y, place.x + pictureWidth(picture), place.y + pictureHeight(picture)};
        auto* panel = new TitledPanel(rect, picture, place.title, kTitleColor, kTitleSize);
        frame->addView(panel);
        panels[place.panel] = panel;
    }
    // The strip is drawn straight into the window: it holds only a few small switches.
    panels[titleStrip]->useOffscreen(false);

    for (Panel which : kFillOrder) fillPanel(which);
    setBarMask(parameter(bases.composer + kBarMaskOffset));
    buildNames();
    if (showFrame(frame)) return true;
    close();
    return false;
}

// Also runs after a failed showFrame and from the destructor, so its steps have to cope with a
// window that never opened. The mailbox closes first, before the controls go. The pointers to
// controls are cleared after the base close, and the pictures are released last because the
// controls hold plain pointers to them.
void InstrumentEditor::close() {
    mailbox.close();
    samplerPanel.forget();
    if (gui::CFrame* frame = getFrame()) frame->setModalView(nullptr);
    messageState.store(kNoMessage, std::memory_order_release);
    AEffGUIEditor::close();
    panels.fill(nullptr);
    for (SliderGroup& g : groups) g.controls.clear();
    singles.fill(nullptr);
    midiSwitch = replaySwitch = instrumentOnSwitch = nullptr;
    bars.fill(nullptr);
    selector.reset();
    lastDisplayMade = nullptr;
    bitmaps.clear();
}

void InstrumentEditor::idle() {
    if (getFrame()) {
        // What the window itself sends (Replay off, a partner pushed) comes back here
        // too: a few rounds show it in this idle; anything beyond waits for the next.
        for (int round = 0; round < kReflectRounds; ++round) {
            if (!mailbox.take([this](int index, float value) { reflect(index, value); })) break;
        }
        if (const int bar = mailbox.takeBar(); bar != ParameterMailbox::kNoBar) highlightBar(bar);
        showPendingMessage();
    }
    AEffGUIEditor::idle();
}

void InstrumentEditor::setParameter(int index, float value) {
    if (index == kPhraseBarIndex) {
        // The instrument plus a hundredth per bar; the composer's factor keeps the bar exact.
        const int shown = static_cast<int>(value);
        // Both conversions cut off the fraction. 2.035 gives instrument 2, then 0.035 * 100 = 3.5
        // and so bar 3; a fraction just under the bar's hundredth would land one bar too low. Bars
        // of an instrument that is not shown are dropped.
        if (shown == barInstrument.load(std::memory_order_relaxed))
            mailbox.postBar(static_cast<int>((value - static_cast<float>(shown)) * 100.0f));
        return;
    }
    mailbox.post(index, value);
}

// Only stored here; buildGroups hands both to the note displays when the panels are filled, so
// they have to be set before open to count from the start.
void InstrumentEditor::setNoteRange(int offset, int count) {
    noteOffset_ = offset;
    noteCount_ = count;
}

// Works as a one-slot hand-over. The exchange from kNoMessage to kWritingMessage lets one caller
// in, and a message that comes while another is being written, waiting or shown is dropped. The
// release store publishes the finished text to readers that load the state with acquire.
void InstrumentEditor::showMessage(const char* text) {
    if (!text) return;
    int expected = kNoMessage;
    if (!messageState.compare_exchange_strong(expected, kWritingMessage, std::memory_order_acquire)) return;
    // strncpy adds no terminator when the text fills the buffer, hence the explicit one in the
    // last byte; longer text is cut to kMessageSize - 1 bytes.
    std::strncpy(messageText, text, kMessageSize - 1);
    messageText[kMessageSize - 1] = '\0';
    messageState.store(kMessageReady, std::memory_order_release);
}

void InstrumentEditor::showPendingMessage() {
    gui::CFrame* frame = getFrame();
    if (!frame || messageState.load(std::memory_order_acquire) != kMessageReady) return;
    messageState.store(kMessageShown, std::memory_order_relaxed);
    frame->setModalView(new ValueLabel(kMessageRect, gui::kBlackCColor, gui::kWhiteCColor, kMessageFontSize, 0, 0,
                                       messageText));
}

// While a message is being written the buffer may hold half of it, so that state gives an empty
// string too.
std::string InstrumentEditor::message() const {
    const int state = messageState.load(std::memory_order_acquire);
    return state == kMessageReady || state == kMessageShown ? std::string(messageText) : std::string();
}

gui::CViewContainer* InstrumentEditor::holder(gui::CViewContainer* container) {
    return container ? container : getFrame();
}

// Does no bounds check: callers compare groupCount with kMaxGroups first. The number of controls
// is read before the move empties the vector.
int InstrumentEditor::appendGroup(int32_t firstTag, int32_t step, std::vector<gui::CControl*> controls) {
    SliderGroup& g = groups[groupCount];
    g.firstTag = firstTag;
    g.count = static_cast<int32_t>(controls.size());
    g.step = step;
    g.controls = std::move(controls);
    return groupCount++;
}

// Even positions are lows, odd ones highs, stacked one track height apart. With count 4, firstTag
// 50 and tracks 12 high at y = 20, the rows start at 20, 32, 44 and 56 and the pairs are 50/51 and
// 52/53. An odd count leaves the last low without a partner. Returns the group's index, or -1
// before anything is created.
int InstrumentEditor::addRangePairs(int count, gui::CViewContainer* container, int32_t firstTag, int x, int y) {
    gui::CViewContainer* parent = holder(container);
    if (groupCount >= kMaxGroups || !parent || count < 0) return -1;
    std::vector<gui::CControl*> controls;
    RangeSlider* low = nullptr;
    for (int i = 0; i < count; ++i) {
        const bool isLow = i % 2 == 0;
        gui::CBitmap* track = bitmap(isLow ? kLowTrack : kHighTrack);
        gui::CBitmap* handle = bitmap(isLow ? kLowHandle : kHighHandle);
        const int w = pictureWidth(track);
        const int h = pictureHeight(track);
        auto* slider = new RangeSlider({x, y + i * h, x + w, y + (i + 1) * h}, this, firstTag + i, x,
                                       x + w - pictureWidth(handle), handle, track);
        if (isLow) {
            low = slider;
        } else {
            slider->setLowPartner(low);
            low->setHighPartner(slider);
        }
        parent->addView(slider);
        slider->setValue(instrument ? instrument->getParameter(firstTag + i) : 0.0f);
        controls.push_back(slider);
    }
    return appendGroup(firstTag, 1, std::move(controls));
}

// reversed turns only the rows, not the tags or the order in the group. With count 3, firstTag 40
// and step 2, the tags are 40, 42, 44 either way; reversed puts 40 on the lowest row, at y + 24,
// and 44 at y.
int InstrumentEditor::addSliders(int count, gui::CViewContainer* container, int32_t firstTag, int x, int y,
                                 int32_t step, bool reversed) {
    gui::CViewContainer* parent = holder(container);
    if (groupCount >= kMaxGroups || !parent || count < 0) return -1;
    std::vector<gui::CControl*> controls;
    for (int i = 0; i < count; ++i) {
        const int row = reversed ? count - 1 - i : i;
        const int top = y + row * kSingleSliderHeight;
        const int32_t tag = firstTag + i * step;
        auto* slider = new RangeSlider({x, top, x + kSingleSliderWidth, top + kSingleSliderHeight}, this, tag, x,
                                       x + kSingleSliderWidth - kSingleSliderHeight, bitmap(kSingleHandle),
                                       bitmap(kSingleTrack));
        parent->addView(slider);
        slider->setValue(instrument ? instrument->getParameter(tag) : 0.0f);
        controls.push_back(slider);
    }
    return appendGroup(firstTag, step, std::move(controls));
}

// which is an index into the group's controls, negative for all. In a paired group k visits 0, 2,
// 4, so which has to name a low member: 2 picks the second pair and an odd number makes no
// display. A group of -1, from a failed add, is ignored.
void InstrumentEditor::addDisplays(gui::CViewContainer* container, int group, bool paired, int width,
                                   float maximum, const char* unit, bool integer, int which) {
    gui::CViewContainer* parent = holder(container);
    if (group < 0 || group >= groupCount || !parent) return;
    const std::vector<gui::CControl*>& controls = groups[group].controls;
    const int count = static_cast<int>(controls.size());
    const int stride = paired ? 2 : 1;
    for (int k = 0; k < count; k += stride) {
        if (which >= 0 && k != which) continue;
        auto* slider = static_cast<RangeSlider*>(controls[k]);
        RangeSlider* partner = paired && k + 1 < count ? static_cast<RangeSlider*>(controls[k + 1]) : nullptr;
        makeDisplay(parent, slider, partner, width, maximum, unit, integer);
    }
}

ValueLabel* InstrumentEditor::makeDisplay(gui::CViewContainer* parent, RangeSlider* slider, RangeSlider* partner,
                                          int width, float maximum, const char* unit, bool integer) {
    ValueLabel* display = slider->createDisplay(partner, width, maximum, integer, unit, bitmap(kLabelPatch),
                                                kValueTextColor, kDisplayFontSize);
    display->updateText();
    parent->addView(display);
    lastDisplayMade = display;
    return display;
}

int32_t InstrumentEditor::tagBase(panel_layouts::Base base) const {
    using panel_layouts::Base;
    switch (base) {
    case Base::sound: return bases.sound;
    case Base::composer: return bases.composer;
    case Base::scale: return bases.scale;
    case Base::rhythm: return bases.rhythm;
    case Base::none: break;
    }
    return 0;
}

// Depends on currentInstrument, so it has to run again after a change of it; stale bases would tie
// new controls to another instrument's parameters.
void InstrumentEditor::computeTagBases() {
    bases = {layout.rangeBlock(currentInstrument), layout.composerBlock(currentInstrument),
             layout.scaleBlock(currentInstrument), layout.rhythmBlock(currentInstrument)};
}

// The sampler comes from samplerPanel, which gets the picture lookup as a callback and shows its
// instrument after its controls are built. The other panels come from the layout tables.
void InstrumentEditor::fillPanel(Panel which) {
    if (which == sampler) {
        samplerPanel.build(panels[sampler], [this](int id) { return bitmap(id); });
        panels[sampler]->setDropTarget(&samplerPanel);
        samplerPanel.showInstrument(currentInstrument);
        return;
    }
    buildSingleSliders(which);
    buildGroups(which);
    buildButtonRows(which);
    buildLabels(which);
}

void InstrumentEditor::buildGroups(Panel which) {
    TitledPanel* panel = panels[which];
    for (const panel_layouts::GroupLayout& g : panel_layouts::groups()) {
        if (g.panel != which) continue;
        const int32_t first = tagBase(g.base) + g.offset;
        const int index = g.pairs ? addRangePairs(g.count, panel, first, g.x, g.y)
                                  : addSliders(g.count, panel, first, g.x, g.y, g.step, g.reversed);
        groupIndex[g.role] = index;
        for (const panel_layouts::DisplayLayout& d : panel_layouts::displays()) {
            if (d.role != g.role) continue;
            addDisplays(panel, index, g.pairs, d.width, d.maximum, d.unit, d.integer, d.which);
            // A scaled entry changes one display, the last one made. makeDisplay has already
            // written its text with plain scaling, so the text is written again afterwards.
            if (d.scaling == panel_layouts::Scaling::plain || !lastDisplayMade) continue;
            if (d.scaling == panel_layouts::Scaling::range)
                lastDisplayMade->setRange(d.low, d.high, d.squared);
            else
                lastDisplayMade->setNoteMode(noteOffset_, noteCount_);
            lastDisplayMade->updateText();
        }
    }
}

// Tags come straight from the table, with no instrument base added. The loop sets no values; the
// show calls for the filter and rhythm panels come after it, when the sliders are in singles.
void InstrumentEditor::buildSingleSliders(Panel which) {
    TitledPanel* panel = panels[which];
    for (const panel_layouts::SingleSliderLayout& s : panel_layouts::singleSliders()) {
        if (s.panel != which) continue;
        const gui::CRect& r = s.rect;
        auto* slider = new RangeSlider(r, this, s.tag, r.left, r.right - kSingleSliderHeight, bitmap(s.handle),
                                       bitmap(kSingleTrack));
        panel->addView(slider);
        singles[s.which] = slider;
        if (s.displayWidth > 0)
            makeDisplay(panel, slider, nullptr, s.displayWidth, s.displayMaximum, s.displayUnit, true);
    }
    if (which == filter) showTrigger();
    if (which == rhythm) {
        showDensity();
        showLength();
    }
}

// A button's tag is base + row.tag + i * tagStep, so a tagStep of 0 gives the row one shared tag.
// With base 200, row.tag 5 and tagStep 3, the buttons get 205, 208 and 211.
void InstrumentEditor::buildButtonRows(Panel which) {
    TitledPanel* panel = panels[which];
    using panel_layouts::ButtonValue;
    for (const panel_layouts::ButtonRowLayout& row : panel_layouts::buttonRows()) {
        if (row.panel != which) continue;
        const bool isSelector = row.role == selectorButtons;
        if (isSelector) selector = std::make_unique<ButtonGroup>(panel, row.count, this, row.tag);
        for (int i = 0; i < row.count; ++i) {
            const int x = row.x + i * row.dx;
            const int32_t tag = tagBase(row.base) + row.tag + i * row.tagStep;
            // A negative value makes a button bound to its parameter.
            const float value = row.value == ButtonValue::bound ? -0.5f
                                : row.value == ButtonValue::index ? static_cast<float>(i)
                                                                  : 0.0f;
            auto* button = new BitmapButton({x, row.y, x + row.width, row.y + row.height}, this, tag,
                                            bitmap(row.off), bitmap(row.on), row.toggle, value);
            if (row.highlightOff) button->setHighlightBitmaps(bitmap(row.highlightOff), bitmap(row.highlightOn));
            if (row.subIndexed) button->setSubIndex(i);
            if (row.value == ButtonValue::bound) button->setValue(parameter(tag));
            // The group was made with room for row.count buttons, so addButton refuses none of
            // this row; a refused button would be destroyed while the lines below still use it.
            if (isSelector)
                selector->addButton(button);
            else
                panel->addView(button);
            if (row.role == midiButton) midiSwitch = button;
            if (row.role == replayButton) replaySwitch = button;
            if (row.role == instrumentOnButton) instrumentOnSwitch = button;
            if (row.role == barButtons && i < kBars) bars[i] = button;
        }
        // Runs once the buttons are in; value 0 matches instrument 0, on which open starts.
        if (isSelector) selector->selectValue(0.0f);
    }
}

void InstrumentEditor::buildLabels(Panel which) {
    TitledPanel* panel = panels[which];
    for (const panel_layouts::LabelLayout& l : panel_layouts::labels()) {
        if (l.panel == which)
            panel->addView(new ValueLabel(l.rect, bitmap(kLabelPatch), kValueTextColor, kNameFontSize, l.text));
    }
    if (which != titleStrip) return;
    for (const panel_layouts::CaptionLayout& c : panel_layouts::captions())
        panel->addTextLabel(c.x, c.y, kValueTextColor, kCaptionFontSize, c.text);
}

// The name fills the space from x = 4 to the slider's left edge. Beside a pair it spans the low
// track's height plus kPairNameDrop: with a track 12 high and top 40 it ends at 64, beside a
// single slider at 52.
void InstrumentEditor::buildNames() {
    for (const panel_layouts::NameLayout& n : panel_layouts::names()) {
        const int bottom = n.top + (n.pair ? pictureHeight(bitmap(kLowTrack)) + kPairNameDrop : kSingleSliderHeight);
        panels[n.panel]->addView(new ValueLabel({4, n.top, n.sliderLeft, bottom}, bitmap(kLabelPatch),
                                                kValueTextColor, kNameFontSize, n.text));
    }
}
