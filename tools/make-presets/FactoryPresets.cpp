// Tempo and meter are not part of a program; the README gives each preset the
// command that renders it at the tempo it was made for.
#include "tools/make-presets/FactoryPresets.h"

namespace presets {

namespace {

//                                C     C#    D     D#    E     F     F#    G     G#    A     A#    B
constexpr Scale kPentatonic   = {0.6f, 0.0f, 0.8f, 0.0f, 0.7f, 0.0f, 0.0f, 0.6f, 0.0f, 1.0f, 0.0f, 0.0f};
// A minor with a weaker G as its seventh. A zero leaves a note out, and A, the root, weighs most.
constexpr Scale kMinorChord   = {0.8f, 0.0f, 0.0f, 0.0f, 0.9f, 0.0f, 0.0f, 0.4f, 0.0f, 1.0f, 0.0f, 0.0f};
// The A natural minor notes except B. All four notes of kMinorChord are among them, so a bass on
// this scale fits parts that use the chord.
constexpr Scale kAeolianBass  = {0.3f, 0.0f, 0.3f, 0.0f, 0.6f, 0.2f, 0.0f, 0.3f, 0.0f, 1.0f, 0.0f, 0.0f};
// All seven notes of C major, with the chord notes C, G and E weighted above the rest.
constexpr Scale kMajor        = {1.0f, 0.0f, 0.4f, 0.0f, 0.8f, 0.3f, 0.0f, 0.9f, 0.0f, 0.5f, 0.0f, 0.3f};
constexpr Scale kMajorTriad   = {1.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f};
// Only the note A: with a pitch band inside 0.5..0.625 every note is A 441 Hz,
// the pitch at which a sample plays unchanged.
constexpr Scale kSampleRoot   = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
// Use it together with kSampleRoot: the scale fixes the note name and the band fixes the octave.
// Either one alone would let samples be transposed. The ends stay a little inside the limits given
// above.
constexpr Range kRootBand = {0.52f, 0.6f};

// The arguments come as gain, then pitch, but SampleSlot takes pitch first: slot("hat.wav", 0.3f,
// 1.5f) means gain 0.3 and pitch 1.5.
SampleSlot slot(const char* file, float gain, float pitch = 1.0f) { return {file, true, pitch, gain}; }

// Samples only: the oscillators are silent and the filter lets everything through.
Voice sampler(Range pan) {
    // The silent oscillators and the open filter rest partly on Voice's defaults, since only the
    // fields below are set. A changed default would reach every sampled instrument.
    Voice v;
    v.attack = fixed(0.001f);
    v.decay = fixed(0.05f);
    v.sustain = fixed(0.5f);
    v.release = fixed(0.05f);
    v.dry = fixed(1.0f);
    v.pan = pan;
    return v;
}

// Three sparse layers in separate pitch bands: drone up to 0.3, pad from 0.36 to 0.58, glass from
// 0.6. They can sound together without crowding one register.
FactoryPreset ambientPads() {
    // The empty braces leave every instrument at its defaults, so the function sets only what
    // differs, and instruments it does not mention stay as they are.
    FactoryPreset p{"ambient-pads", "Ambient Pads", {}};
    Instrument& pad = p.instruments[0];
    pad.on = true;
    pad.pitch = {0.36f, 0.58f};
    // Shared with the glass layer. C, D, E, G and A contain no semitone step, so long overlapping
    // notes do not grate.
    pad.scale = kPentatonic;
    pad.density = 0.06f;
    pad.voice.saw = {0.10f, 0.18f};
    pad.voice.triangle = {0.15f, 0.25f};
    pad.voice.sine = {0.05f, 0.10f};
    pad.voice.attack = {0.5f, 0.9f};
    pad.voice.decay = {0.3f, 0.6f};
    pad.voice.sustain = {0.5f, 0.7f};
    pad.voice.release = {0.8f, 1.0f};
    pad.voice.sweep = true;
    // The two sweep ranges do not overlap, so whatever values are picked the sweep rises, from at
    // most 0.35 to at least 0.55.
    pad.voice.sweepFrom = {0.25f, 0.35f};
    pad.voice.sweepTo = {0.55f, 0.7f};
    pad.voice.sweepTime = {0.6f, 1.0f};
    pad.voice.resonance = {0.1f, 0.2f};
    pad.voice.q = {0.2f, 0.4f};
    pad.voice.dry = {0.1f, 0.25f};
    pad.voice.pan = {0.2f, 0.8f};
    // Chorus and reverb values are given by position, here and in the other presets. Reordering
    // the members of those types would change the sound without a compile error.
    pad.chorus = {0.5f, 0.3f, 0.15f, 0.2f, 0.35f, 0.2f, 0.2f, 0.6f};
    pad.reverb = {0.8f, 0.4f, 0.8f, 0.3f, 1.0f, 0.45f};

    Instrument& glass = p.instruments[1];
    glass.on = true;
    glass.pitch = {0.6f, 0.82f};
    glass.scale = kPentatonic;
    glass.density = 0.03f;
    glass.echo = 0.3f;
    glass.echoLag = 0.5f;
    glass.voice.sine = {0.25f, 0.35f};
    glass.voice.triangle = {0.0f, 0.08f};
    glass.voice.attack = {0.005f, 0.03f};
    glass.voice.decay = {0.4f, 0.8f};
    glass.voice.sustain = {0.2f, 0.3f};
    glass.voice.release = {0.9f, 1.0f};
    glass.voice.dry = {0.7f, 1.0f};
    glass.voice.pan = {0.1f, 0.9f};
    glass.chorus = {0.3f, 0.2f, 0.1f, 0.1f, 0.25f, 0.12f, 0.1f, 0.4f};
    glass.reverb = {0.85f, 0.3f, 0.9f, 0.4f, 1.0f, 0.55f};

    Instrument& drone = p.instruments[2];
    drone.on = true;
    drone.pitch = {0.12f, 0.3f};
    // C, E, G and A only, a subset of kPentatonic, so the held low notes agree with both layers
    // above.
    drone.scale = {1.0f, 0, 0, 0, 0.4f, 0, 0, 0.6f, 0, 0.8f, 0, 0};
    drone.density = 0.03f;
    drone.voice.sine = {0.25f, 0.3f};
    drone.voice.triangle = {0.1f, 0.15f};
    drone.voice.attack = {0.8f, 1.0f};
    drone.voice.decay = {0.5f, 0.8f};
    drone.voice.sustain = {0.6f, 0.7f};
    // Equal ends leave no spread: every drone note gets the same release.
    drone.voice.release = {1.0f, 1.0f};
    drone.voice.dry = {0.4f, 0.6f};
    drone.voice.sweepFrom = {0.4f, 0.5f};
    drone.voice.pan = {0.45f, 0.55f};
    drone.reverb = {0.7f, 0.6f, 0.7f, 0.2f, 0.8f, 0.3f};
    return p;
}

// The arpeggio and the strings overlap between 0.5 and 0.72, but they share kMinorChord, so their
// notes stay within one chord. The bass keeps below both.
FactoryPreset pluckArpeggio() {
    FactoryPreset p{"pluck-arpeggio", "Pluck Arpeggio", {}};
    Instrument& arp = p.instruments[0];
    arp.on = true;
    arp.pitch = {0.42f, 0.72f};
    arp.scale = kMinorChord;
    arp.density = 0.45f;
    // A high repeat beside low new and rewrite values is meant to keep the figure recognisable
    // while it changes slowly. Raise those values with care if the pattern should hold.
    arp.repeat = 0.85f;
    arp.newPitch = 0.1f;
    arp.rewritePitch = 0.05f;
    arp.newSound = 0.1f;
    arp.rewriteSound = 0.05f;
    arp.echo = 0.1f;
    arp.echoLag = 0.4f;
    arp.voice.saw = {0.18f, 0.25f};
    arp.voice.square = {0.04f, 0.08f};
    // Very short attack, short decay and low sustain make the pluck; the ranges are narrow so that
    // notes differ only slightly.
    arp.voice.attack = {0.001f, 0.003f};
    arp.voice.decay = {0.08f, 0.2f};
    arp.voice.sustain = {0.05f, 0.15f};
    arp.voice.release = {0.1f, 0.25f};
    arp.voice.sweep = true;
    // Falls, unlike the pad's sweep in ambientPads: from at least 0.7 to at most 0.3.
    arp.voice.sweepFrom = {0.7f, 0.8f};
    arp.voice.sweepTo = {0.2f, 0.3f};
    arp.voice.sweepTime = {0.08f, 0.15f};
    arp.voice.resonance = {0.2f, 0.35f};
    arp.voice.q = fixed(0.3f);
    arp.voice.dry = {0.0f, 0.1f};
    arp.voice.pan = {0.25f, 0.75f};
    arp.chorus = {0.25f, 0.2f, 0.3f, 0.1f, 0.22f, 0.35f, 0.1f, 0.5f};
    arp.reverb = {0.6f, 0.5f, 0.5f, 0.3f, 1.0f, 0.25f};

    Instrument& bass = p.instruments[1];
    bass.on = true;
    bass.pitch = {0.12f, 0.25f};
    bass.scale = kAeolianBass;
    bass.density = 0.15f;
    bass.repeat = 0.9f;
    bass.newPitch = 0.05f;
    bass.voice.sine = {0.3f, 0.35f};
    bass.voice.square = {0.1f, 0.15f};
    bass.voice.attack = {0.003f, 0.006f};
    bass.voice.decay = {0.15f, 0.25f};
    bass.voice.sustain = {0.35f, 0.45f};
    bass.voice.release = {0.1f, 0.2f};
    bass.voice.sweepFrom = {0.35f, 0.45f};
    bass.voice.resonance = {0.1f, 0.2f};
    bass.voice.dry = {0.15f, 0.25f};
    bass.voice.pan = {0.45f, 0.55f};
    bass.reverb = {0.5f, 0.6f, 0.3f, 0.2f, 0.5f, 0.1f};

    Instrument& strings = p.instruments[2];
    strings.on = true;
    strings.pitch = {0.5f, 0.72f};
    strings.scale = kMinorChord;
    strings.density = 0.12f;
    strings.repeat = 0.7f;
    strings.newPitch = 0.2f;
    // Replaces the whole Voice, so any change to a single voice field has to come after this line.
    strings.voice = sampler({0.1f, 0.9f});
    // The band is wider than kRootBand and the scale has four notes, so this sample is transposed
    // to follow the chord.
    strings.samples[0] = slot("pluck.wav", 0.6f);
    strings.reverb = {0.7f, 0.4f, 0.6f, 0.3f, 1.0f, 0.3f};
    return p;
}

// Drums, hats and claps stay on the sample's own pitch; only the bells play a melody.
FactoryPreset percussion() {
    FactoryPreset p{"percussion", "Percussion", {}};
    Instrument& drums = p.instruments[0];
    drums.on = true;
    drums.pitch = kRootBand;
    drums.scale = kSampleRoot;
    drums.density = 0.18f;
    drums.repeat = 0.9f;
    drums.newSound = 0.05f;
    drums.voice = sampler({0.45f, 0.55f});
    drums.samples[0] = slot("kick.wav", 0.75f);
    drums.samples[1] = slot("snare.wav", 0.5f);
    drums.reverb = {0.5f, 0.6f, 0.3f, 0.4f, 0.6f, 0.12f};

    Instrument& hats = p.instruments[1];
    hats.on = true;
    hats.pitch = kRootBand;
    hats.scale = kSampleRoot;
    hats.density = 0.4f;
    // Set for no other instrument in these presets.
    hats.thirtySeconds = 0.15f;
    hats.repeat = 0.8f;
    hats.newSound = 0.1f;
    hats.voice = sampler({0.3f, 0.7f});
    hats.samples[0] = slot("hat.wav", 0.45f);
    // The same recording again, quieter and at pitch 1.5, gives a second hat without another file.
    // The claps do this with pitch 0.8.
    hats.samples[1] = slot("hat.wav", 0.3f, 1.5f);
    hats.reverb = {0.5f, 0.5f, 0.3f, 0.3f, 1.0f, 0.1f};

    Instrument& claps = p.instruments[2];
    claps.on = true;
    claps.pitch = kRootBand;
    claps.scale = kSampleRoot;
    // Low density and the lowest repeat set in this preset keep the claps an occasional accent.
    claps.density = 0.05f;
    claps.repeat = 0.6f;
    claps.voice = sampler({0.2f, 0.8f});
    claps.samples[0] = slot("clap.wav", 0.5f);
    claps.samples[1] = slot("clap.wav", 0.4f, 0.8f);
    claps.samples[2] = slot("sweep.wav", 0.25f);
    claps.reverb = {0.7f, 0.4f, 0.6f, 0.4f, 1.0f, 0.3f};

    Instrument& bells = p.instruments[3];
    bells.on = true;
    // Not kRootBand, because the bells are meant to be transposed over the pentatonic notes.
    bells.pitch = {0.4f, 0.62f};
    bells.scale = kPentatonic;
    bells.density = 0.06f;
    bells.repeat = 0.7f;
    bells.newPitch = 0.15f;
    bells.voice = sampler({0.15f, 0.85f});
    bells.samples[0] = slot("bell.wav", 0.35f);
    bells.chorus = {0.3f, 0.2f, 0.1f, 0.1f, 0.25f, 0.12f, 0.1f, 0.5f};
    bells.reverb = {0.8f, 0.3f, 0.8f, 0.3f, 1.0f, 0.4f};
    return p;
}

// Built around C, where pluckArpeggio is built around A. Bass, pad and lead climb in pitch, and
// the pad and lead bands share only 0.52 to 0.55.
FactoryPreset ensemble() {
    FactoryPreset p{"ensemble", "Ensemble", {}};
    Instrument& bass = p.instruments[0];
    bass.on = true;
    bass.pitch = {0.1f, 0.24f};
    // Just the triad, so each bass note is also a strong note of the kMajor scale that pad and
    // lead use.
    bass.scale = kMajorTriad;
    bass.density = 0.12f;
    bass.repeat = 0.8f;
    bass.newPitch = 0.05f;
    bass.voice.sine = {0.3f, 0.35f};
    bass.voice.saw = {0.05f, 0.1f};
    bass.voice.attack = {0.004f, 0.008f};
    bass.voice.decay = {0.2f, 0.3f};
    bass.voice.sustain = {0.4f, 0.5f};
    bass.voice.release = {0.15f, 0.25f};
    bass.voice.sweepFrom = {0.4f, 0.5f};
    bass.voice.dry = {0.1f, 0.2f};
    bass.voice.pan = {0.45f, 0.55f};
    bass.reverb = {0.5f, 0.6f, 0.3f, 0.2f, 0.5f, 0.08f};

    Instrument& pad = p.instruments[1];
    pad.on = true;
    pad.pitch = {0.34f, 0.55f};
    pad.scale = kMajor;
    pad.density = 0.04f;
    pad.voice.triangle = {0.18f, 0.25f};
    pad.voice.saw = {0.08f, 0.14f};
    pad.voice.attack = {0.3f, 0.6f};
    pad.voice.decay = {0.3f, 0.5f};
    pad.voice.sustain = {0.5f, 0.6f};
    pad.voice.release = {0.7f, 0.9f};
    pad.voice.sweep = true;
    pad.voice.sweepFrom = {0.3f, 0.4f};
    pad.voice.sweepTo = {0.5f, 0.6f};
    pad.voice.sweepTime = {0.5f, 0.8f};
    pad.voice.dry = {0.1f, 0.3f};
    pad.voice.pan = {0.15f, 0.85f};
    pad.chorus = {0.45f, 0.3f, 0.15f, 0.2f, 0.35f, 0.18f, 0.2f, 0.6f};
    pad.reverb = {0.8f, 0.4f, 0.8f, 0.3f, 1.0f, 0.4f};

    Instrument& lead = p.instruments[2];
    lead.on = true;
    lead.pitch = {0.52f, 0.76f};
    lead.scale = kMajor;
    lead.density = 0.25f;
    lead.repeat = 0.7f;
    lead.newPitch = 0.15f;
    lead.rewritePitch = 0.1f;
    lead.echo = 0.2f;
    lead.echoLag = 0.5f;
    lead.voice.square = {0.12f, 0.18f};
    lead.voice.saw = {0.12f, 0.18f};
    lead.voice.attack = {0.002f, 0.01f};
    lead.voice.decay = {0.1f, 0.2f};
    lead.voice.sustain = {0.2f, 0.3f};
    lead.voice.release = {0.15f, 0.3f};
    lead.voice.sweep = true;
    // Falls from at least 0.75 to at most 0.45 in a short time, while the pad's sweep rises
    // slowly, which sets the two apart.
    lead.voice.sweepFrom = {0.75f, 0.85f};
    lead.voice.sweepTo = {0.35f, 0.45f};
    lead.voice.sweepTime = {0.1f, 0.2f};
    lead.voice.resonance = {0.25f, 0.35f};
    lead.voice.dry = {0.0f, 0.1f};
    lead.voice.pan = {0.3f, 0.7f};
    lead.chorus = {0.2f, 0.2f, 0.3f, 0.1f, 0.22f, 0.35f, 0.1f, 0.4f};
    lead.reverb = {0.7f, 0.5f, 0.6f, 0.3f, 1.0f, 0.25f};

    Instrument& drums = p.instruments[3];
    drums.on = true;
    drums.pitch = kRootBand;
    drums.scale = kSampleRoot;
    drums.density = 0.2f;
    drums.repeat = 0.9f;
    drums.newSound = 0.05f;
    drums.voice = sampler({0.4f, 0.6f});
    drums.samples[0] = slot("kick.wav", 0.8f);
    // The hat shares an instrument with kick and snare here, since the other three are taken by
    // bass, pad and lead; percussion gives the hats their own.
    drums.samples[1] = slot("hat.wav", 0.35f);
    drums.samples[2] = slot("snare.wav", 0.5f);
    drums.reverb = {0.5f, 0.6f, 0.3f, 0.4f, 0.6f, 0.1f};
    return p;
}

}  // namespace

const std::vector<FactoryPreset>& factoryPresets() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // make-phrases loads preset files by these same four hyphenated names, so a rename has to be
    // made there too.
    static const std::vector<FactoryPreset> all = {ambientPads(), pluckArpeggio(), percussion(), ensemble()};
    return all;
}

}  // namespace presets
