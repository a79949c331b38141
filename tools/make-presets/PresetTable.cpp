/*
 * Turns the text of a preset table into a FactoryPreset, one line at a time. readPresetTable
 * strips comments, splits each line into words and hands them to readLine, which chooses what to
 * do from the first word. The current instrument is a pointer carried from line to line, so an
 * instrument line has to come before the settings that belong to it. The helpers say what is
 * wrong; readPresetTable puts the line number in front and stops at the first failure.
 */
#include "tools/make-presets/PresetTable.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace presets {

namespace {

// from_chars ignores the locale, so the decimal separator is a point. The whole word has to be
// used up: 0.5 passes, while 0.5s stops at the s and is refused.
bool toFloat(const std::string& word, float& value) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// The line's values after its key, as numbers; false when one is not a number.
bool numbers(const std::vector<std::string>& words, size_t first, std::vector<float>& values) {
    values.clear();
    for (size_t k = first; k < words.size(); ++k) {
        float v = 0.0f;
        if (!toFloat(words[k], v)) return false;
        values.push_back(v);
    }
    return true;
}

// A range key takes one value (a fixed value) or two (low and high).
Range* rangeOf(Voice& v, const std::string& key) {
    // Each key is paired with a pointer to member, so one loop serves all the fields. The result
    // points into v, and null means the key is not a range.
    const struct {
        const char* key;
        Range Voice::*field;
    } keys[] = {{"sine", &Voice::sine},           {"saw", &Voice::saw},          {"triangle", &Voice::triangle},
                {"square", &Voice::square},       {"attack", &Voice::attack},    {"decay", &Voice::decay},
                {"sustain", &Voice::sustain},     {"release", &Voice::release},  {"sweep-from", &Voice::sweepFrom},
                {"sweep-to", &Voice::sweepTo},    {"sweep-time", &Voice::sweepTime},
                {"resonance", &Voice::resonance}, {"q", &Voice::q},              {"dry", &Voice::dry},
                {"pan", &Voice::pan}};
    for (const auto& k : keys)
        if (key == k.key) return &(v.*k.field);
    return nullptr;
}

// Counterpart of rangeOf for the single-valued keys of the instrument itself; null lets readLine
// go on to the remaining keys.
float* settingOf(Instrument& in, const std::string& key) {
    const struct {
        const char* key;
        float Instrument::*field;
    } keys[] = {{"density", &Instrument::density},     {"thirty-seconds", &Instrument::thirtySeconds},
                {"repeat", &Instrument::repeat},       {"new-pitch", &Instrument::newPitch},
                {"rewrite-pitch", &Instrument::rewritePitch}, {"new-sound", &Instrument::newSound},
                {"rewrite-sound", &Instrument::rewriteSound}, {"loop-bars", &Instrument::loopBars},
                {"echo", &Instrument::echo},           {"echo-lag", &Instrument::echoLag}};
    for (const auto& k : keys)
        if (key == k.key) return &(in.*k.field);
    return nullptr;
}

// "sample N FILE gain G [pitch P] [off]".
bool readSample(const std::vector<std::string>& words, Instrument& in, std::string& error) {
    int slot = -1;
    if (words.size() < 5 || std::from_chars(words[1].data(), words[1].data() + words[1].size(), slot).ec != std::errc() ||
        slot < 0 || slot >= int(in.samples.size())) {
        error = "expected: sample SLOT(0..3) FILE gain G [pitch P] [off]";
        return false;
    }
    // Built aside and stored only at the end, so a failed line leaves the slot as it was and a
    // second line for the same slot replaces it whole.
    SampleSlot s{words[2], true, 1.0f, 1.0f};
    bool gainGiven = false;
    for (size_t k = 3; k < words.size(); ++k) {
        if (words[k] == "off") {
            s.enabled = false;
        } else if ((words[k] == "gain" || words[k] == "pitch") && k + 1 < words.size()) {
            float& target = words[k] == "gain" ? s.gain : s.pitch;
            // The word count alone does not prove a gain: sample 0 kick pitch 2 also has five
            // words.
            gainGiven |= words[k] == "gain";
            // ++k steps over the value so the loop does not read it as an option. A trailing gain
            // or pitch without a value ends in the branch below.
            if (!toFloat(words[++k], target)) {
                error = "not a number: " + words[k];
                return false;
            }
        } else {
            error = "unexpected in a sample line: " + words[k];
            return false;
        }
    }
    if (!gainGiven) {
        error = "a sample line needs its gain";
        return false;
    }
    in.samples[size_t(slot)] = s;
    return true;
}

// Handles one split line. in is a reference to the caller's pointer, so an instrument line changes
// where the following lines write. words holds at least the key, since the caller skips blank
// lines.
bool readLine(const std::vector<std::string>& words, FactoryPreset& preset, Instrument*& in, std::string& error) {
    const std::string& key = words[0];
    if (key == "name") {
        preset.name.clear();
        for (size_t k = 1; k < words.size(); ++k) preset.name += (k > 1 ? " " : "") + words[k];
        return !preset.name.empty() || (error = "the name is empty", false);
    }
    if (key == "instrument") {
        int i = -1;
        if (words.size() != 2 || std::from_chars(words[1].data(), words[1].data() + words[1].size(), i).ec != std::errc() ||
            i < 0 || i >= int(preset.instruments.size())) {
            error = "expected: instrument 0..3";
            return false;
        }
        in = &preset.instruments[size_t(i)];
        return true;
    }
    // Only name and instrument may come before a section; everything below writes through in.
    if (!in) {
        error = "\"" + key + "\" before the first instrument line";
        return false;
    }
    if (key == "sample") return readSample(words, *in, error);
    if ((key == "on" || key == "sweep") && words.size() == 2) {
        const bool yes = words[1] == "yes" || words[1] == "on";
        if (!yes && words[1] != "no" && words[1] != "off") {
            error = key + " takes yes/on or no/off";
            return false;
        }
        (key == "on" ? in->on : in->voice.sweep) = yes;
        return true;
    }
    Range* range = rangeOf(in->voice, key);
    float* setting = settingOf(*in, key);
    // Checked before the values are parsed, so a misspelt key is reported as such and not as a bad
    // number.
    if (!range && !setting && key != "pitch" && key != "scale" && key != "chorus" && key != "reverb") {
        error = "unknown key: " + key;
        return false;
    }
    std::vector<float> v;
    if (!numbers(words, 1, v)) {
        error = "not a number among the values of " + key;
        return false;
    }
    const size_t n = v.size();
    if (range) {
        if (n == 1) *range = fixed(v[0]);
        else if (n == 2) *range = {v[0], v[1]};
        else return (error = key + " takes one value or a low and a high one", false);
        return true;
    }
    if (setting) {
        if (n != 1) return (error = key + " takes one value", false);
        *setting = v[0];
        return true;
    }
    if (key == "pitch") {
        if (n != 2) return (error = "pitch takes a low and a high value", false);
        in->pitch = {v[0], v[1]};
        return true;
    }
    if (key == "scale") {
        if (n != in->scale.size()) return (error = "scale takes 12 weights, C to B", false);
        // All 12 weights are replaced, including the default 1 on C.
        for (size_t k = 0; k < n; ++k) in->scale[k] = v[k];
        return true;
    }
    if (key == "chorus") {
        if (n != 8) return (error = "chorus takes 8 values", false);
        in->chorus = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
        return true;
    }
    // Only reverb is left here, since the unknown-key check and the branches above have dealt with
    // every other key.
    if (n != 6) return (error = "reverb takes 6 values", false);
    in->reverb = {v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
}

}  // namespace

// Settings a table leaves out keep what preset held on entry, and on failure the lines before the
// bad one have already been applied. The name is the one thing a table must give.
bool readPresetTable(const std::string& text, FactoryPreset& preset, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    Instrument* in = nullptr;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t comment = line.find('#');
        // Everything from # on is dropped, in a name too: "name Low C# Bell" is read as "Low C".
        if (comment != std::string::npos) line.erase(comment);
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string w; split >> w;) words.push_back(w);
        // Blank and comment-only lines still count in number, so the reported line matches the
        // table in an editor.
        if (words.empty()) continue;
        std::string what;
        if (!readLine(words, preset, in, what)) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        }
    }
    if (preset.name.empty()) {
        error = "no name line";
        return false;
    }
    return true;
}

}  // namespace presets
