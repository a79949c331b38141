// The parameter map of InstrumentEffect: names, displays and labels of the 563
// parameters, and what a change does (constraints between related parameters,
// which engine object hears of it, the program record and the host).
#include <cstdio>

#include "composer/Composer.h"
#include "editor/InstrumentEditor.h"
#include "platform/UnitValue.h"
#include "platform/vst/HostText.h"
#include "plugin/InstrumentEffect.h"
#include "sound/Player.h"
#include "sound/SoundParameter.h"

namespace {

// Answers the host's parameter calls and spreads each change through the engine. A changed value
// goes to the editor, then into params, then by index range to the composer or the rack, then into
// the program record, and last into the engine lock's queue. The two apply helpers call
// setParameter again for a related parameter, so one change can run the whole path several times.
// That nesting needs a lock the holding thread can take again, and tests that stop the calls once
// the values agree.
constexpr int kModeIndex = 0;
constexpr int kMidiIndex = 1;
constexpr int kSpareIndex = 2;

// Channel parameters whose low and high values always span exactly 0.5.
constexpr int kSweepTrigger = soundParameter::kSweepTrigger;
constexpr int kFirstReserved = soundParameter::kFirstReserved;

// Composer block slots with a meaning of their own in the map.
constexpr int kRangeLo = 0;
constexpr int kRangeHi = 1;
constexpr int kInstrumentOn = 14;
// Slots 2 to 13 are passed to the composer; those after kInstrumentOn are stored and have no
// further effect here.
constexpr int kLastComposerSetting = 13;

// Indexed by composer slot, so the order must follow the slot constants. Each entry is used as a
// printf format with the instrument number as its one argument: slot 3 of instrument 2 reads
// "2)newPitch".
const char* const kComposerSettingNames[ParameterLayout::kComposerBlockSize] = {
    "%d)rangeLo",   "%d)rangeHi",  "%d)repeatProb", "%d)newPitch", "%d)rewritePitch",
    "%d)newSound",  "%d)rewriteSound", "%d)barMask1", "%d)barMask2", "%d)not used",
    "%d)not used",  "%d)not used", "%d)not used",   "%d)not used", "%d)inst.On",
    "%d)not used",  "%d)not used", "%d)not used",   "%d)not used", "%d)not used"};

float switchValue(float value) { return value >= 0.5f ? 1.0f : 0.0f; }

}  // namespace

float InstrumentEffect::getParameter(int32_t index) {
    const auto held = engineLock.hold();
    return index >= 0 && index < numParams ? params[index] : 0.0f;
}

void InstrumentEffect::setParameter(int32_t index, float value) {
    if (index < 0 || index >= numParams) return;
    value = unitValue(value);
    const auto held = engineLock.hold();
    if (instrumentEditor) instrumentEditor->setParameter(index, value);

    float reported = value;
    if (index == kModeIndex) {
        // Replay needs a recording: while there is none, 0 is stored whatever was asked for.
        params[index] = composer->isRecordingEmpty() ? 0.0f : switchValue(value);
        if (instrumentEditor) instrumentEditor->setParameter(index, value);
    } else if (index == kMidiIndex) {
        if (value > 0.0f) composer->setTranspose(0);
        params[index] = switchValue(value);
    } else if (index == kSpareIndex) {
        params[index] = value;
    } else {
        // Stored before the helpers run, because they compare and pass on params[index], and a
        // nested call for the partner looks back at it.
        params[index] = value;
        if (index < layout.composerBase) {
            reported = applySoundRange(index, value);
        } else if (index < layout.scaleBase) {
            applyComposerSetting(index);
        } else if (index < layout.rhythmBase) {
            // Scale and rhythm changes pass on just the number of the block, not the value.
            composer->scaleChanged((index - layout.scaleBase) / layout.scaleSize);
        } else {
            composer->rhythmBlockChanged((index - layout.rhythmBase) / layout.rhythmBlockSize());
        }
    }

    // loadProgram turns writeThrough off while it replays the record; otherwise a partner pushed
    // by one value would overwrite a record entry the loop has yet to read.
    if (writeThrough) programs->values[index] = params[index];
    engineLock.queue(index, reported);
}

// Returns the value to report, which differs from the one passed in when a fixed-span pair had to
// limit it. Ranges lie as low, high pairs, so an even r is a low end and its partner is the next
// index.
float InstrumentEffect::applySoundRange(int32_t index, float value) {
    const int r = (index - layout.globalCount) % layout.rangesPerInstrument;
    const bool low = r % 2 == 0;
    const int partner = low ? index + 1 : index - 1;

    // A low end above 0.5 would push its high end past 1. Asked for 0.8, the nested call stores
    // 0.5 and moves the partner to 1.0; value then becomes 0.5 too, so the rack and the report get
    // the limited number.
    if (r == 2 * kSweepTrigger || r == 2 * kFirstReserved) {
        if (value > 0.5f) {
            setParameter(index, 0.5f);
            value = 0.5f;
        }
        if (params[partner] != value + 0.5f) setParameter(partner, value + 0.5f);
    } else if (r == 2 * kSweepTrigger + 1 || r == 2 * kFirstReserved + 1) {
        if (value < 0.5f) {
            setParameter(index, 0.5f);
            value = 0.5f;
        }
        // The comparison ends the mutual calls: a high end of 0.75 sets the low to 0.25, whose own
        // call finds 0.75 in place.
        if (params[partner] != value - 0.5f) setParameter(partner, value - 0.5f);
    }

    // Keeps low <= high by moving the other end: a low of 0.6 over a high of 0.4 lifts the high to
    // 0.6. Equal ends pass, so the nested call stops there.
    if (low ? params[index] > params[partner] : params[index] < params[partner])
        setParameter(partner, params[index]);

    // A channel-wide setting has one value, so its range collapses onto it.
    if (rack->setParameter(index, value) && params[partner] != params[index])
        setParameter(partner, params[index]);
    return value;
}

void InstrumentEffect::applyComposerSetting(int32_t index) {
    const int q = (index - layout.composerBase) / layout.composerBlockSize;
    const int r = (index - layout.composerBase) % layout.composerBlockSize;
    if (r == kInstrumentOn) {
        const bool on = params[index] > 0.5f;
        instrumentOn[q] = on ? 1 : 0;
        rack->setAcceptNotes(q, on);
        // Its notes end on the MIDI output at the start of the next block.
        if (!on) midiOut.stop(player->samplesRendered(), q);
    } else if (r == kRangeLo) {
        if (params[index] > params[index + 1]) setParameter(index + 1, params[index]);
    } else if (r == kRangeHi) {
        // The end just set wins and drags the other along, as with the sound ranges.
        if (params[index] < params[index - 1]) setParameter(index - 1, params[index]);
    } else if (r <= kLastComposerSetting) {
        // The composer counts its settings from slot 2, so slot 2 arrives as 0 and slot 13 as 11.
        composer->setComposerParameter(q, r - 2, params[index]);
    }
}

void InstrumentEffect::getParameterName(int32_t index, char* text) {
    text[0] = '\0';
    if (index < 0 || index >= numParams) return;
    const auto held = engineLock.hold();
    if (index == kModeIndex)
        std::snprintf(text, kParamTextSize, "Create/Replay");
    else if (index == kMidiIndex)
        std::snprintf(text, kParamTextSize, "MIDI");
    else if (index == kSpareIndex)
        std::snprintf(text, kParamTextSize, "not used");
    else if (index < layout.composerBase)
        rack->getParameterName(index, text, params[index]);
    else if (index < layout.scaleBase)
        std::snprintf(text, kParamTextSize,
                      kComposerSettingNames[(index - layout.composerBase) % layout.composerBlockSize],
                      (index - layout.composerBase) / layout.composerBlockSize);
    else
        scaleOrRhythmName(index, text);
}

void InstrumentEffect::scaleOrRhythmName(int32_t index, char* text) const {
    // Formatted whole first: two full-width numbers need more than the host's text size.
    char name[48];
    if (index >= layout.rhythmBase) {
        const int block = layout.rhythmBlockSize();
        const int q = (index - layout.rhythmBase) / block, r = (index - layout.rhythmBase) % block;
        if (r < layout.rhythmSteps)
            std::snprintf(name, sizeof name, "%d)rthm%d", q, r);
        else
            std::snprintf(name, sizeof name, "%d)bar%d", q, r - layout.rhythmSteps);
    } else {
        // Both numbers count from 0, as in "1)scale0".
        const int q = (index - layout.scaleBase) / layout.scaleSize, r = (index - layout.scaleBase) % layout.scaleSize;
        std::snprintf(name, sizeof name, "%d)scale%d", q, r);
    }
    hostText::copy(text, name, kParamTextSize);
}

// Scale and rhythm values show as whole percents, cut rather than rounded: 0.375 gives 37. The
// rack words composer settings as well as sound ranges, though their names come from the table
// above.
void InstrumentEffect::getParameterDisplay(int32_t index, char* text) {
    text[0] = '\0';
    if (index < 0 || index >= numParams) return;
    const auto held = engineLock.hold();
    const float value = params[index];
    if (index == kModeIndex)
        std::snprintf(text, kParamTextSize, "%s", value <= 0.5f ? "Create" : "Replay");
    else if (index == kMidiIndex)
        std::snprintf(text, kParamTextSize, "%s", value <= 0.5f ? "--ON--" : "--OFF--");
    else if (index == kSpareIndex)
        std::snprintf(text, kParamTextSize, "---");
    else if (index < layout.scaleBase)
        rack->getParameterDisplay(index, text, value);
    else
        std::snprintf(text, kParamTextSize, "%d", static_cast<int>(value * 100.0f));
}

void InstrumentEffect::getParameterLabel(int32_t index, char* text) {
    text[0] = '\0';
    // The global switches have no unit, so their label stays empty, as for an index out of range.
    if (index < layout.globalCount || index >= numParams) return;
    const auto held = engineLock.hold();
    if (index < layout.scaleBase)
        rack->getParameterLabel(index, text, params[index]);
    else
        std::snprintf(text, kParamTextSize, "%%");
}
