/*
 * Carries one render from its inputs to its files. prepare reads the inputs, checks the output
 * names, starts the plug-in, gives it the program and opens the writers; run needs it to have
 * succeeded, since it uses plugin_ without a test. In run each block goes from sendMidi through
 * processReplacing to collectNotes and writeBlock, while position, pieceFrames_ and totalFrames_
 * decide where the piece and its tail end. Files are committed only in finishOutputs, after the
 * last block. It sets finished_ once all commits have succeeded, and the destructor tidies up if
 * it did not.
 */
#include "tools/brunavel-render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>

#include "host/Console.h"
#include "host/Utf8Path.h"
#include "host/WavFile.h"
#include "plugin/SampleSlotReport.h"
#include "tools/brunavel-render/ParameterSettings.h"

namespace {

constexpr int32_t kSeedCall = vst::fourCC('B', 'r', 'S', 'd');
constexpr int32_t kLaneWidthCall = vst::fourCC('B', 'r', 'L', 'w');
constexpr const char* kDefaultPreset = "presets/ambient-pads.fxp";

// The parameter of each instrument ("0)inst.On" ... "3)inst.On") that switches it
// on; off, it starts no new note and lets the ones sounding finish.
constexpr const char* kInstrumentSwitch = "inst.On";
// -90 dBFS: below it the end of a render counts as silent, once it stays there this long.
constexpr float kSilence = 3.1622777e-5f;
constexpr double kQuietSeconds = 0.2;
// The last 10 ms of every output fade to silence.
constexpr double kFadeSeconds = 0.01;

// "/a/b.so" gives "/a" and a bare file name gives ".". A file in the root gives "", which becomes
// "/" again when loadPlugin appends its slash.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

Renderer::Renderer(RenderOptions options, std::string pluginFolder)
    : options_(std::move(options)), pluginFolder_(std::move(pluginFolder)) {}

Renderer::~Renderer() {
    if (finished_) return;
    // The fades go before the writers they refer to, and the writers before the folder, because
    // remove takes only an empty one. A folder that still holds something stays, as does one that
    // existed before the render.
    stemFades_.clear();
    stems_.clear();
    if (madeStemsFolder_) {
        std::error_code ignored;
        std::filesystem::remove(options_.stemsFolder, ignored);
    }
}

// 441 frames at 44100 Hz.
size_t Renderer::fadeFrames() const { return size_t(std::llround(kFadeSeconds * options_.sampleRate)); }

// checkOutputs tests for the same "instrument-" prefix, so the two must change together.
std::string Renderer::stemPath(int pair) const {
    const bool flac = audioContainer(options_) == host::AudioContainer::Flac;
    return options_.stemsFolder + "/instrument-" + std::to_string(pair) + (flac ? ".flac" : ".wav");
}

bool Renderer::prepare(std::string& error) {
    // The order matters: loadInputs sets the totalFrames_ that checkOutputs measures and the
    // preset_ that applyProgram sends, and loadPlugin sets the pairs_ that openOutputs counts
    // stems by. Outputs are opened last, so that a refused preset or parameter name leaves no file
    // started.
    return loadInputs(error) && checkOutputs(error) && loadPlugin(error) && applyProgram(error) &&
           openOutputs(error);
}

bool Renderer::loadInputs(std::string& error) {
    presetPath_ = options_.preset.empty() ? pluginFolder_ + "/" + kDefaultPreset : options_.preset;
    const std::string& presetPath = presetPath_;
    std::string why;
    if (!host::PresetFile::load(presetPath, host::kBrunavelId, preset_, why)) {
        error = presetPath + ": " + why + (options_.preset.empty() ? " (the default preset; give --preset FILE)" : "");
        return false;
    }
    if (!options_.midiIn.empty() && !host::MidiFile::load(options_.midiIn, midi_, why)) {
        error = options_.midiIn + ": " + why;
        return false;
    }
    const bool fromMidi = !options_.midiIn.empty();
    if (fromMidi && std::none_of(midi_.events.begin(), midi_.events.end(),
                                 [](const host::MidiEvent& e) { return e.isNoteOn(); }))
        warnings_.push_back(options_.midiIn + ": has no notes; the piece stays silent");
    const double rate = options_.sampleRate;
    // The default 16 bars of 4 beats at 120 BPM make 16 * 4 * 60 / 120 = 32 seconds, or 1411200
    // frames at 44100 Hz.
    double seconds = options_.seconds > 0.0 ? options_.seconds : options_.bars * options_.meter * 60.0 / options_.tempo;
    if (fromMidi && !options_.lengthGiven) seconds = midi_.lengthSeconds;
    // Converted back to bars so that one limit holds for lengths given in seconds or by a MIDI
    // file too: 86400 seconds at 1000 BPM with one beat per bar would be 1440000 bars.
    const double bars = seconds * options_.tempo / 60.0 / options_.meter;
    if (bars > kMaxBars) {
        error = (fromMidi && !options_.lengthGiven ? options_.midiIn : std::string("the piece")) + ": lasts " +
                std::to_string(std::llround(bars)) + " bars; a render has at most " + std::to_string(kMaxBars);
        return false;
    }
    pieceFrames_ = uint64_t(std::llround(seconds * rate));
    // An upper bound: run stops before it once the outputs are silent.
    totalFrames_ = pieceFrames_ + uint64_t(std::llround(options_.tail * rate));
    return true;
}

// Checked before anything is rendered: a clash or a size found only at the end
// would throw the whole render away.
bool Renderer::checkOutputs(std::string& error) const {
    // Measured with the whole tail, since how much of it will be needed is not known yet.
    if (audioContainer(options_) == host::AudioContainer::Wav &&
        !host::WavFile::fits(2, sampleFormat(options_), totalFrames_)) {
        error = (options_.output.empty() ? options_.stemsFolder : options_.output) +
                ": the render would not fit in a WAV file (4 GB); render fewer bars, use 16-bit output or FLAC";
        return false;
    }
    namespace fs = std::filesystem;
    // Compares places, not spellings, so "a/../x.wav" and "x.wav" are the same. weakly_canonical
    // also accepts paths whose last parts do not exist yet, as is usual for outputs.
    const auto same = [](const std::string& a, const std::string& b) {
        std::error_code ignored;
        return fs::weakly_canonical(fs::absolute(host::utf8Path(a), ignored), ignored) ==
               fs::weakly_canonical(fs::absolute(host::utf8Path(b), ignored), ignored);
    };
    const std::pair<const char*, const std::string*> files[] = {
        {"--output", &options_.output}, {"--midi-out", &options_.midiOut}, {"--save-preset", &options_.savePreset}};
    for (size_t a = 0; a < std::size(files); ++a) {
        const std::string& path = *files[a].second;
        if (path.empty()) continue;
        // Starting after `a` compares each pair once.
        for (size_t b = a + 1; b < std::size(files); ++b) {
            if (!files[b].second->empty() && same(path, *files[b].second)) {
                error = path + ": named for both " + files[a].first + " and " + files[b].first;
                return false;
            }
        }
        if (options_.stemsFolder.empty()) continue;
        const fs::path named = host::utf8Path(path);
        const std::u8string folder = named.parent_path().u8string();
        // Other files may share the stems folder: with "--stems out" the mix may be out/mix.wav,
        // but not out/instrument-9.wav. Any name with the prefix is refused, because the number of
        // instruments is known only after the plug-in is loaded. A bare file name has an empty
        // parent, for which "." stands in.
        const bool inStems = same(folder.empty() ? "." : std::string(folder.begin(), folder.end()), options_.stemsFolder) &&
                             named.filename().u8string().starts_with(u8"instrument-");
        if (same(path, options_.stemsFolder) || inStems) {
            error = path + ": named for both " + files[a].first + " and --stems";
            return false;
        }
    }
    return true;
}

bool Renderer::loadPlugin(std::string& error) {
    const std::string path = options_.plugin.empty() ? pluginFolder_ + "/" + host::kPluginFileName : options_.plugin;
    std::string why;
    // Tried before loading, so that an unreadable file is reported with its own reason instead of
    // the loader's.
    if (!host::canRead(path, why)) {
        error = path + ": cannot open: " + why;
        return false;
    }
    // Without a slash dlopen would search the library path instead of this folder.
    library_ = host::PluginLibrary::load(path.find('/') == std::string::npos ? "./" + path : path, &why);
    if (!library_) {
        // The loader's message may start with the path, which the error below gives already. For
        // "x.so", loaded as "./x.so", the message "./x.so: invalid ELF header" is cut to "invalid
        // ELF header".
        const size_t named = why.find(path + ": ");
        if (named != std::string::npos) why.erase(0, named + path.size() + 2);
        error = path + ": not a loadable plug-in (" + why + ")";
        return false;
    }
    host::HostSettings settings;
    settings.sampleRate = options_.sampleRate;
    settings.blockSize = options_.blockSize;
    settings.directory = folderOf(path) + "/";
    plugin_ = host::PluginInstance::create(*library_, settings);
    const vst::AEffect* effect = plugin_ ? plugin_->effect() : nullptr;
    if (!effect || effect->numOutputs < 2) {
        error = path + ": the plug-in gave no instance with audio outputs";
        return false;
    }
    if (!(effect->flags & vst::effFlagsProgramChunks)) {
        error = path + ": the plug-in does not take chunk presets";
        return false;
    }
    // Outputs are taken in stereo pairs, one per instrument: 8 outputs make 4 pairs, and pair p
    // has its left channel in output 2p and its right in 2p + 1. The test above keeps this at 1 or
    // more.
    pairs_ = effect->numOutputs / 2;
    plugin_->open();
    plugin_->setSampleRate(float(options_.sampleRate));
    plugin_->setBlockSize(options_.blockSize);
    // Seeded before anything composes, so that the same seed gives the same piece.
    plugin_->vendorSpecific(kSeedCall, vst::VstIntPtr(options_.seed));
    if (options_.laneWidth > 0) plugin_->vendorSpecific(kLaneWidthCall, options_.laneWidth);
    return true;
}

// Works from the general to the particular: the chunk sets the whole program, the MIDI trigger
// changes one parameter of it, and the --set values come last, so that they win over both.
// Swapping the steps would let the preset overwrite what the user asked for.
bool Renderer::applyProgram(std::string& error) {
    // The kind decides the index sent with effSetChunk: 1 for a single program, 0 for a whole
    // bank.
    const bool program = preset_.kind == host::PresetFile::Kind::Program;
    // The plug-in answers 0 for a chunk it refuses; rendering on would play its
    // defaults, or silence, as if they were the preset.
    if (preset_.chunk.empty() ||
        plugin_->dispatch(vst::effSetChunk, program ? 1 : 0, vst::VstIntPtr(preset_.chunk.size()),
                          preset_.chunk.data()) == 0) {
        error = presetPath_ + ": the plug-in refused the " + (program ? "program" : "bank") + " in it";
        return false;
    }
    if (program && !preset_.name.empty()) plugin_->setProgramName(preset_.name);
    // The trigger parameter stores 0 for "MIDI trigger on".
    if (!options_.midiIn.empty()) plugin_->setParameter(1, 0.0f);

    std::vector<std::string> names;
    for (int32_t i = 0; i < plugin_->effect()->numParams; ++i) {
        names.push_back(plugin_->parameterName(i));
        // What follows the first bracket is compared, so "2)inst.On" matches whatever its number.
        // The indices are kept for run, which switches the instruments off when the piece ends.
        const size_t instrument = names.back().find(')');
        if (instrument != std::string::npos && names.back().substr(instrument + 1) == kInstrumentSwitch)
            instrumentSwitches_.push_back(i);
    }
    std::vector<std::pair<int, float>> changes;
    if (!resolveSettings(options_.settings, names, changes, error)) return false;
    for (const auto& [index, value] : changes) plugin_->setParameter(index, value);
    plugin_->clearAutomation();
    warnAboutSamples();
    return options_.savePreset.empty() || takeProgram(error);
}

// A sample the plug-in could not load leaves its instrument silent without a word.
void Renderer::warnAboutSamples() {
    // Runs until the plug-in answers something other than 1, so the number of slots is not fixed
    // here. Slots are numbered through, four to an instrument: 5 is slot 1 of instrument 1.
    for (int32_t which = 0;; ++which) {
        SampleSlotReport report{};
        if (plugin_->vendorSpecific(SampleSlotReport::kCall, which, &report) != 1) break;
        // A slot without a file name has nothing to load and needs no warning.
        if (report.loaded || report.file[0] == '\0') continue;
        warnings_.push_back("instrument " + std::to_string(which / 4) + ", sample slot " + std::to_string(which % 4) +
                            ": " + report.file + ": " + report.problem);
    }
}

// The program as the render starts it: preset and settings, and no phrase yet, so
// that loading it with the same seed renders the same piece. Taken after the
// render, it would carry the phrase the render composed and rewrote, and the
// random draws that composed it would go to other decisions.
bool Renderer::takeProgram(std::string& error) {
    const bool bank = hasExtension(options_.savePreset, ".fxb");
    void* chunk = nullptr;
    const vst::VstIntPtr size = plugin_->dispatch(vst::effGetChunk, bank ? 0 : 1, 0, &chunk);
    if (!chunk || size <= 0) {
        error = options_.savePreset + ": the plug-in gave no " + (bank ? "bank" : "program") + " chunk";
        return false;
    }
    host::PresetFile program;
    program.kind = bank ? host::PresetFile::Kind::Bank : host::PresetFile::Kind::Program;
    program.pluginId = plugin_->effect()->uniqueID;
    program.pluginVersion = plugin_->effect()->version;
    program.name = plugin_->programName();
    program.parameterCount = plugin_->effect()->numParams;
    // Copied at once, because the memory behind `chunk` belongs to the plug-in.
    program.chunk.assign(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);
    // Kept in memory until finishOutputs, so that the preset file is written only if the render
    // gets that far.
    savedProgram_ = program.serialize();
    return true;
}

// Opens everything before the first block is rendered, so that a path that cannot be written costs
// no rendering time.
bool Renderer::openOutputs(std::string& error) {
    const host::AudioContainer container = audioContainer(options_);
    const host::SampleFormat format = sampleFormat(options_);
    std::string why;
    if (!options_.output.empty()) {
        mix_ = host::AudioWriter::create(options_.output, container, format, 2, options_.sampleRate, why);
        if (!mix_) {
            error = options_.output + ": " + why;
            return false;
        }
        mixFade_ = std::make_unique<FadeOut>(*mix_, fadeFrames());
    }
    if (!options_.stemsFolder.empty()) {
        std::error_code failed;
        // create_directory returns false without an error when the folder exists, so the flag is
        // true only for a folder made here, which the destructor may then remove. It makes one
        // level only: a parent that does not exist is an error.
        madeStemsFolder_ = std::filesystem::create_directory(host::utf8Path(options_.stemsFolder), failed);
        if (failed) {
            error = options_.stemsFolder + ": cannot create the folder: " + failed.message();
            return false;
        }
        for (int pair = 0; pair < pairs_; ++pair) {
            const std::string path = stemPath(pair);
            stems_.push_back(host::AudioWriter::create(path, container, format, 2, options_.sampleRate, why));
            if (!stems_.back()) {
                error = path + ": " + why;
                return false;
            }
            // Pushed in step with stems_, so that one index serves both lists and the pair.
            stemFades_.push_back(std::make_unique<FadeOut>(*stems_.back(), fadeFrames()));
        }
    }
    if (!options_.midiOut.empty() && !midiOut_.open(options_.midiOut, why)) {
        error = options_.midiOut + ": " + why;
        return false;
    }
    if (!options_.savePreset.empty() && !presetOut_.open(options_.savePreset, why)) {
        error = options_.savePreset + ": " + why;
        return false;
    }
    return true;
}

bool Renderer::run(Progress& progress, const volatile std::sig_atomic_t* stop, std::string& error) {
    const vst::AEffect* effect = plugin_->effect();
    const uint32_t block = uint32_t(options_.blockSize);
    outputs_.assign(size_t(effect->numOutputs), std::vector<float>(block));
    std::vector<float*> outputPointers;
    for (auto& o : outputs_) outputPointers.push_back(o.data());
    // Silent input, with at least one buffer even for a plug-in without inputs, so that the
    // pointer list passed on is not empty.
    std::vector<std::vector<float>> inputs(size_t(std::max(effect->numInputs, 1)), std::vector<float>(block));
    std::vector<float*> inputPointers;
    for (auto& i : inputs) inputPointers.push_back(i.data());
    mixLeft_.resize(block);
    mixRight_.resize(block);
    summary_.instruments.assign(size_t(pairs_), {});
    summary_.sampleRate = options_.sampleRate;
    played_.assign(size_t(pairs_), {});

    plugin_->setActive(true);
    plugin_->dispatch(vst::effStartProcess);
    const auto started = std::chrono::steady_clock::now();
    // 8820 frames at 44100 Hz.
    const uint64_t quietNeeded = uint64_t(std::llround(kQuietSeconds * options_.sampleRate));
    uint64_t quietRun = 0;
    // Starts at the upper bound and is lowered once the tail has been quiet long enough, which
    // also ends the loop.
    uint64_t end = totalFrames_;
    for (uint64_t position = 0; position < end;) {
        // Looked at once per block. Returning here skips finishOutputs, so nothing is committed.
        if (stop && *stop) {
            progress.finish();
            error = "interrupted; no output written";
            return false;
        }
        const bool inPiece = position < pieceFrames_;
        // At the end of the piece the instruments are switched off: they start no
        // new note, while the transport keeps running so that the notes sounding
        // release and the effects ring out.
        if (position == pieceFrames_)
            for (int32_t index : instrumentSwitches_) plugin_->setParameter(index, 0.0f);
        // A block is cut short at the end of the piece, so that `position` lands on pieceFrames_
        // exactly; the equality test above depends on it. A piece of 1411200 frames in blocks of
        // 512 ends with a block of 128.
        const uint64_t limit = inPiece ? pieceFrames_ : totalFrames_;
        const uint32_t frames = uint32_t(std::min<uint64_t>(block, limit - position));

        vst::VstTimeInfo& time = plugin_->timeInfo();
        time = {};
        time.samplePos = double(position);
        time.sampleRate = options_.sampleRate;
        time.tempo = options_.tempo;
        // Computed afresh from the frame position, so rounding does not add up over a long render.
        // Frame 44100 at 44100 Hz and 120 BPM is 2 quarter notes in; with 4 beats per bar,
        // position 9.5 has its bar start at 8.
        time.ppqPos = double(position) / options_.sampleRate * options_.tempo / 60.0;
        time.barStartPos = std::floor(time.ppqPos / options_.meter) * options_.meter;
        time.timeSigNumerator = options_.meter;
        time.timeSigDenominator = 4;
        time.flags = vst::kVstPpqPosValid | vst::kVstTempoValid | vst::kVstBarsValid | vst::kVstTimeSigValid |
                     vst::kVstTransportPlaying | (position == 0 ? vst::kVstTransportChanged : 0);

        // Events must arrive before the block they fall in is processed. The notes sent back are
        // collected right after it, while `position` is still the start of the block they belong
        // to.
        sendMidi(position, frames);
        plugin_->processReplacing(inputPointers.data(), outputPointers.data(), int32_t(frames));
        plugin_->clearAutomation();
        collectNotes(position);
        // After the piece the render ends, to the frame, once every output has
        // stayed below the silence level long enough; the tail is the upper bound.
        uint32_t kept = frames;
        // Counts only after the piece, so that a rest within it cannot end the render. One loud
        // sample on any output sets the count back to 0, and the count carries over from block to
        // block.
        for (uint32_t n = 0; !inPiece && n < frames; ++n) {
            bool loud = false;
            for (const auto& output : outputs_) loud = loud || std::fabs(output[n]) >= kSilence;
            quietRun = loud ? 0 : quietRun + 1;
            if (quietRun >= quietNeeded) {
                kept = n + 1;
                end = position + kept;
                break;
            }
        }
        // Only the kept frames go out; what the plug-in computed beyond the new end is dropped.
        if (!writeBlock(kept, error)) return false;
        position += kept;
        progress.update(position, totalFrames_);
    }
    summary_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    summary_.frames = end;
    plugin_->dispatch(vst::effStopProcess);
    plugin_->setActive(false);
    // Picks up what the plug-in sends while it is being stopped. It has to come before
    // finishOutputs, which encodes the collected notes.
    collectNotes(end);
    progress.finish();
    return finishOutputs(error);
}

void Renderer::sendMidi(uint64_t start, uint32_t frames) {
    std::vector<vst::VstMidiEvent> due;
    const double rate = options_.sampleRate;
    // The index lives on between calls, so each event is sent once. The events have to be in time
    // order, because the loop stops at the first one that belongs to a later block.
    for (; nextMidiEvent_ < midi_.events.size(); ++nextMidiEvent_) {
        const host::MidiEvent& e = midi_.events[nextMidiEvent_];
        const uint64_t at = uint64_t(std::llround(e.seconds * rate));
        if (at >= start + frames) break;
        vst::VstMidiEvent m{};
        m.type = vst::kVstMidiType;
        m.byteSize = sizeof m;
        // An event at 0.5 seconds is frame 22050 at 44100 Hz; in the block starting at 22016 its
        // offset is 34. An event before the block gets 0, where the unsigned difference would wrap
        // round.
        m.deltaFrames = int32_t(at > start ? at - start : 0);
        m.midiData[0] = char(e.status);
        m.midiData[1] = char(e.key);
        m.midiData[2] = char(e.velocity);
        due.push_back(m);
    }
    if (due.empty()) return;
    // VstEvents ends in a variable-length array of event pointers.
    const size_t bytes = offsetof(vst::VstEvents, events) + due.size() * sizeof(vst::VstEvent*);
    // The extra word makes up for the remainder the division drops. Storage made of pointer-sized
    // integers also has the alignment the pointers in the structure need.
    const size_t words = bytes / sizeof(vst::VstIntPtr) + 1;
    std::vector<vst::VstIntPtr> storage(words);
    auto* events = reinterpret_cast<vst::VstEvents*>(storage.data());
    events->numEvents = int32_t(due.size());
    // Addresses are taken only now that `due` is complete, since push_back may move its elements.
    for (size_t k = 0; k < due.size(); ++k) events->events[k] = reinterpret_cast<vst::VstEvent*>(&due[k]);
    plugin_->processEvents(events);
}

// The file holds what a DAW would record from the plug-in's MIDI output: notes due
// after the transport stopped never start, and a stop ends what sounds.
void Renderer::collectNotes(uint64_t blockStart) {
    sent_.add(int64_t(blockStart), plugin_->sentMidi());
    plugin_->clearSentMidi();
    const double beatsPerFrame = options_.tempo / 60.0 / options_.sampleRate;
    // Notes still sounding stay in sent_ until a later block closes them.
    for (const host::RecordedNote& sent : sent_.takeClosed()) {
        // Channels beyond the instruments have no track, and would index past the end of played_.
        if (sent.channel >= pairs_) continue;
        host::MidiNote note;
        note.startBeats = double(sent.start) * beatsPerFrame;
        // A note that starts and ends on the same frame is given one frame, so that its length is
        // not zero. At 120 BPM and 44100 Hz, 22050 frames are one beat.
        note.lengthBeats = double(std::max<int64_t>(sent.length, 1)) * beatsPerFrame;
        note.key = uint8_t(sent.key);
        note.velocity = uint8_t(sent.velocity);
        played_[size_t(sent.channel)].push_back(note);
        ++summary_.instruments[size_t(sent.channel)].notes;
    }
}

// Adds the pairs up at full level into the mix and measures each on the way. The peaks and sums
// are kept even when no audio file was asked for. `frames` may be less than a block, and only that
// many samples are cleared and read.
bool Renderer::writeBlock(uint32_t frames, std::string& error) {
    std::fill_n(mixLeft_.begin(), frames, 0.0f);
    std::fill_n(mixRight_.begin(), frames, 0.0f);
    std::string why;
    for (int pair = 0; pair < pairs_; ++pair) {
        const float* left = outputs_[size_t(2 * pair)].data();
        const float* right = outputs_[size_t(2 * pair + 1)].data();
        InstrumentSummary& s = summary_.instruments[size_t(pair)];
        for (uint32_t n = 0; n < frames; ++n) {
            mixLeft_[n] += left[n];
            mixRight_[n] += right[n];
            s.peak = std::max({s.peak, std::fabs(left[n]), std::fabs(right[n])});
            // Summed in double, because in a long render small squares would be lost beside a
            // large float total.
            s.sumOfSquares += double(left[n]) * left[n] + double(right[n]) * right[n];
        }
        // The list is empty when no stems were asked for.
        if (!stemFades_.empty() && !stemFades_[size_t(pair)]->write(left, right, frames, why)) {
            error = stemPath(pair) + ": " + why;
            return false;
        }
    }
    if (mixFade_ && !mixFade_->write(mixLeft_.data(), mixRight_.data(), frames, why)) {
        error = options_.output + ": " + why;
        return false;
    }
    return true;
}

bool Renderer::finishOutputs(std::string& error) {
    const std::vector<uint8_t> midiBytes = options_.midiOut.empty()
                                               ? std::vector<uint8_t>()
                                               : host::MidiFile::encode(played_, options_.tempo, options_.meter);

    std::string why;
    // Holds `why` by reference, so it reports the reason that the failed call in the same
    // condition has just set.
    const auto failed = [&](const std::string& path) {
        error = path + ": " + why;
        return false;
    };
    // The files are finished one after another, and the first failure ends the sequence: those
    // committed before it stay, and finished_ remains false.
    if (!options_.savePreset.empty() &&
        (!presetOut_.write(savedProgram_.data(), savedProgram_.size(), why) || !presetOut_.commit(why)))
        return failed(options_.savePreset);
    if (!options_.midiOut.empty() &&
        (!midiOut_.write(midiBytes.data(), midiBytes.size(), why) || !midiOut_.commit(why)))
        return failed(options_.midiOut);
    for (size_t pair = 0; pair < stems_.size(); ++pair) {
        // finish must come before commit: the last 10 ms are still held in the FadeOut and would
        // not be in the file. The mix below follows the same order.
        if (!stemFades_[pair]->finish(why) || !stems_[pair]->commit(why)) return failed(stemPath(int(pair)));
    }
    if (mix_ && (!mixFade_->finish(why) || !mix_->commit(why))) return failed(options_.output);
    finished_ = true;
    return true;
}
