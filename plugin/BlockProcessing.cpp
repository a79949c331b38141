// Block processing: the host's transport decides whether the composition runs;
// with the MIDI trigger on it runs only while a key is held, and the block is cut
// at every note event that falls due inside it.
#include <cstring>

#include "composer/Composer.h"
#include "editor/InstrumentEditor.h"
#include "plugin/InstrumentEffect.h"
#include "sound/Player.h"

namespace {

constexpr int32_t kTransportFields = 3;

}  // namespace

void InstrumentEffect::process(float** inputs, float** outputs, int32_t frames) {
    processReplacing(inputs, outputs, frames);
}

int32_t InstrumentEffect::processEvents(vst::VstEvents* events) {
    const auto held = lockEngine();
    for (int32_t e = 0; e < events->numEvents; ++e) {
        const vst::VstEvent* event = events->events[e];
        if (event && event->type == vst::kVstMidiType)
            noteQueue.insert(*reinterpret_cast<const vst::VstMidiEvent*>(event));
    }
    return 1;
}

void InstrumentEffect::processReplacing(float** inputs, float** outputs, int32_t frames) {
    sendMidi(renderBlock(inputs, outputs, frames));
}

void InstrumentEffect::sendMidi(const vst::VstEvents* events) {
    // What the host answers changes nothing: a host that takes no MIDI just drops it.
    if (events) callHost(vst::audioMasterProcessEvents, 0, 0, const_cast<vst::VstEvents*>(events));
}

const vst::VstEvents* InstrumentEffect::renderBlock(float** inputs, float** outputs, int32_t frames) {
    const auto held = lockEngine();
    if (!outputs || frames <= 0) return nullptr;
    const int64_t blockStart = player->samplesRendered();
    renderPlayer(inputs, outputs, frames);
    // A block the player did not render (no time information) starts no note; the
    // note-offs already due still go out.
    if (player->samplesRendered() == blockStart) return midiOut.takeEvents(blockStart, frames);
    return midiOut.finishBlock(blockStart, frames);
}

void InstrumentEffect::renderPlayer(float** inputs, float** outputs, int32_t frames) {
    bool allOutputs = true;
    for (int j = 0; j < outputCount; ++j) {
        if (outputs[j])
            std::memset(outputs[j], 0, sizeof(float) * static_cast<size_t>(frames));
        else
            allOutputs = false;
    }
    const vst::VstTimeInfo* info = getTimeInfo(kTransportFields);
    if (!info) {
        if (instrumentEditor) instrumentEditor->showMessage("VST Host not compatible");
        return;
    }
    if (!allOutputs) return;
    const int32_t flags = info->flags;
    const bool playing = (flags & vst::kVstTransportPlaying) != 0;
    const bool midiTrigger = params[1] == 0.0f;

    if ((flags & vst::kVstTransportChanged) && !playing) {
        if (midiTrigger) noteQueue.clear();
        player->onTransportChange();
    }
    if (playing) {
        if (midiTrigger)
            renderTriggered(inputs, outputs, frames);
        else
            player->render(inputs, outputs, frames, true);
        return;
    }
    if (!playerStopped) {
        player->reset(true);
        playerStopped = true;
    }
    player->render(inputs, outputs, frames, false);
}

void InstrumentEffect::renderTriggered(float** inputs, float** outputs, int32_t frames) {
    for (int j = 0; j < outputCount; ++j) outputCursor[j] = outputs[j];
    for (int32_t remaining = frames; remaining > 0;) {
        const int32_t d = noteQueue.next(remaining);
        remaining -= d;
        const bool held = noteQueue.held();
        if (held) {
            composer->setTranspose(noteQueue.lastKey());
            playerStopped = false;
        } else if (!playerStopped) {
            // Forget what was scheduled, but let sounding notes ring out.
            player->reset(false);
            playerStopped = true;
        }
        if (d > 0) {
            player->render(inputs, outputCursor.data(), d, held);
            if (remaining > 0)
                for (int j = 0; j < outputCount; ++j) outputCursor[j] += d;
        }
    }
}
