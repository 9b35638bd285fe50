/*
 * Synthesises effects and pieces of music as mono float samples. Both Render functions turn their
 * notes into tones and mix them by addition into one buffer, where AddTone runs oscillator, noise,
 * filter and envelope for each sample. One noise generator, seeded from the clip's name, serves
 * the whole clip, so the order in which tones are added affects the result. Rendering does not
 * limit the sum; Normalise, called afterwards, scales it to a loudness without passing the peak
 * limit.
 */
#include "tools/synth/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <sstream>

namespace synth {

namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// An unknown or empty name falls back to a sine.
Wave WaveOf(std::string_view name) {
    if (name == "triangle") return Wave::Triangle;
    if (name == "square") return Wave::Square;
    if (name == "saw") return Wave::Saw;
    if (name == "noise") return Wave::Noise;
    return Wave::Sine;
}

// Small and stable across compilers, so a clip's noise is the same on every build.
class Noise {
public:
    explicit Noise(std::string_view seed) {
        std::uint32_t h = 2166136261u;
        for (char c : seed) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        // The shifts and xors below would turn a zero state into zero for ever, so a zero hash is
        // replaced.
        state_ = h ? h : 1u;
    }
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The state runs up to 2^32 - 1, so dividing by 2^31 gives 0 to 2 and the result lies
        // between -1 and 1.
        return static_cast<float>(state_) / 2147483648.f - 1.f;
    }

private:
    std::uint32_t state_;
};

// Both Render functions fill this by position, so a field that is moved or inserted here has to be
// moved there too. Times are in seconds, frequencies in hertz.
struct Tone {
    Wave wave = Wave::Sine;
    float freq = 440.f;
    float freqEnd = 0.f;
    float attack = 0.005f, decay = 0.1f, sustain = 0.f, hold = 0.f, release = 0.05f;
    float noise = 0.f, lowpass = 0.f, vibrato = 0.f, vibratoDepth = 0.f, gain = 1.f;

    // Without a sustain level nothing is left to hold or release, so the tone ends with its decay.
    float Length() const { return attack + decay + (sustain > 0.f ? hold + release : 0.f); }

    // Rises in a straight line to 1, falls along a square curve to the sustain level, holds, then
    // falls the same way to 0. Halfway through a decay to sustain 0.5, x is 0.5 and the result 0.5
    // + 0.5 * 0.25 = 0.625. A stage of length 0 is passed over by its comparison, so it never
    // divides by zero.
    float Envelope(float t) const {
        if (t < attack) return t / attack;
        t -= attack;
        if (t < decay) {
            const float x = 1.f - t / decay;
            return sustain + (1.f - sustain) * x * x;
        }
        t -= decay;
        if (t < hold) return sustain;
        t -= hold;
        if (t < release) {
            const float x = 1.f - t / release;
            return sustain * x * x;
        }
        return 0.f;
    }
};

// Expects a phase from 0 up to but not including 1. The triangle starts at -1, crosses 0 at a
// quarter and peaks at 1 in the middle.
float Oscillator(Wave wave, float phase, Noise& noise) {
    switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Triangle: return 1.f - 4.f * std::abs(phase - 0.5f);
    case Wave::Square: return phase < 0.5f ? 1.f : -1.f;
    case Wave::Saw: return 2.f * phase - 1.f;
    case Wave::Noise: return noise.Next();
    }
    return 0.f;
}

// Adds the tone from sample `at`; with `wrap` what runs past the end comes round to the start.
void AddTone(Samples& out, std::size_t at, const Tone& tone, Noise& noise, bool wrap) {
    const auto count = static_cast<std::size_t>(tone.Length() * kSampleRate);
    if (out.empty()) return;
    // A cutoff of 0 means no filter: alpha is then 1 and both stages pass the value straight
    // through.
    const float alpha = tone.lowpass > 0.f ? 1.f - std::exp(-kTwoPi * tone.lowpass / kSampleRate) : 1.f;
    // Working in logarithms makes the pitch glide evenly to the ear: from 440 to 880 Hz the
    // midpoint is about 622, not 660. Without an end frequency the sweep is 0 and the pitch stays
    // put.
    const float sweep = tone.freqEnd > 0.f ? std::log(tone.freqEnd / tone.freq) : 0.f;
    float phase = 0.f;
    float low1 = 0.f;
    float low2 = 0.f;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t index = at + i;
        if (index >= out.size()) {
            if (!wrap) break;
            index %= out.size();
        }
        const float t = static_cast<float>(i) / kSampleRate;
        float freq = tone.freq * std::exp(sweep * t / tone.Length());
        // The depth is in semitones: a depth of 1 swings 440 Hz up to about 466 and down to about
        // 415.
        if (tone.vibratoDepth > 0.f) freq *= std::exp2(tone.vibratoDepth * std::sin(kTwoPi * tone.vibrato * t) / 12.f);
        // The phase is summed step by step rather than worked out from t, so a changing frequency
        // bends the wave without jumps; only its fraction is kept.
        phase += freq / kSampleRate;
        phase -= std::floor(phase);
        float value = Oscillator(tone.wave, phase, noise);
        if (tone.noise > 0.f) value = (1.f - tone.noise) * value + tone.noise * noise.Next();
        // Two one-pole stages: a gentle 12 dB per octave.
        low1 += alpha * (value - low1);
        low2 += alpha * (low1 - low2);
        out[index] += tone.gain * tone.Envelope(t) * low2;
    }
}

std::vector<std::string> Words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Note 69 is 440 Hz and 12 notes make an octave, so 81 gives 880 and 57 gives 220.
float Frequency(int note) { return 440.f * std::exp2(static_cast<float>(note - 69) / 12.f); }

// Negative times are raised to 0 first, since converting a negative float to an unsigned type is
// undefined.
std::size_t SampleAt(float seconds) { return static_cast<std::size_t>(std::max(0.f, seconds) * kSampleRate); }

} // namespace

// Reads a capital letter, an optional # or b and one octave digit: "C4" is 0 + 12 * 5 = 60, "A4"
// is 69 and "Bb3" is 11 - 1 + 48 = 58. Anything else gives -1, which the note lists use as a rest.
int NoteNumber(std::string_view name) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int note = kSemitone[name[0] - 'A'];
    std::size_t at = 1;
    if (name[at] == '#')
        note += 1, ++at;
    else if (name[at] == 'b')
        note -= 1, ++at;
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9') return -1;
    return note + 12 * (name[at] - '0' + 1);
}

Samples Render(const Effect& effect) {
    Samples out(SampleAt(effect.length), 0.f);
    Noise noise(effect.name);
    for (const Layer& layer : effect.layers) {
        Tone tone{WaveOf(layer.wave), layer.freq,         layer.freqEnd, layer.attack, layer.decay,
                  layer.sustain,      layer.hold,         layer.release, layer.noise,  layer.lowpass,
                  layer.vibrato,      layer.vibratoDepth, layer.gain};
        // A layer without notes sounds once, at its own frequency.
        if (layer.notes.empty()) {
            AddTone(out, SampleAt(layer.start), tone, noise, false);
            continue;
        }
        // With notes the sweep is kept as a ratio, so every note glides by the same interval: 400
        // to 200 Hz is 0.5, and A4 then falls from 440 to 220.
        const float ratio = layer.freqEnd > 0.f ? layer.freqEnd / layer.freq : 0.f;
        float start = layer.start;
        for (const std::string& word : Words(layer.notes)) {
            if (const int note = NoteNumber(word); note >= 0) {
                tone.freq = Frequency(note);
                tone.freqEnd = ratio > 0.f ? tone.freq * ratio : 0.f;
                AddTone(out, SampleAt(start), tone, noise, false);
            }
            // Time moves on for words that are no note as well, which is what makes them rests.
            start += layer.step;
        }
    }
    // A clip cut short ends in a 5 ms fade rather than a click.
    const std::size_t fade = std::min<std::size_t>(out.size(), kSampleRate / 200);
    for (std::size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    return out;
}

Samples Render(const Piece& piece) {
    // The floor of 1 keeps a tempo of 0 from dividing by zero; at 120 a beat lasts 0.5 s.
    const float beat = 60.f / std::max(piece.tempo, 1.f);
    float tail = 0.f;
    for (const Track& track : piece.tracks) tail = std::max(tail, track.release);
    // A piece that plays once gets room for the longest release after its last beat. A loop keeps
    // its exact length, and AddTone wraps what rings on into the start, so the seam is not heard
    // as a cut.
    Samples out(SampleAt(piece.beats * beat + (piece.loop ? 0.f : tail)), 0.f);
    Noise noise(piece.name);
    for (const Track& track : piece.tracks) {
        const std::vector<std::string> words = Words(track.notes);
        if (words.empty()) continue;
        float at = 0.f; // in beats
        // A track shorter than the piece starts its words again until the beats are filled.
        for (std::size_t i = 0; at < piece.beats; ++i) {
            const std::string& word = words[i % words.size()];
            const std::size_t colon = word.find(':');
            // "C4+E4:2" is a chord of two beats; without a colon a word lasts one. Text that is no
            // number reads as 0 and ends the track below.
            const float beats = colon == std::string::npos ? 1.f : std::strtof(word.c_str() + colon + 1, nullptr);
            if (beats <= 0.f) break; // a note without length would never fill the piece
            std::vector<int> chord;
            std::string_view pitches = std::string_view(word).substr(0, colon);
            while (!pitches.empty()) {
                const std::size_t plus = pitches.find('+');
                // Pitches that cannot be read are left out; if none remain, the word is a rest
                // that still takes its beats.
                if (const int note = NoteNumber(pitches.substr(0, plus)); note >= 0) chord.push_back(note);
                pitches = plus == std::string_view::npos ? std::string_view() : pitches.substr(plus + 1);
            }
            const float seconds = beats * beat;
            for (int note : chord) {
                // The hold is what attack and decay leave of the note, so the release begins as
                // its time ends: 0.5 s with 0.01 and 0.1 holds for 0.39. Dividing by the root of
                // the chord size keeps chords from drowning single notes; four notes play at half
                // gain each.
                Tone tone{WaveOf(track.wave),
                          Frequency(note),
                          0.f,
                          track.attack,
                          track.decay,
                          track.sustain,
                          std::max(0.f, seconds - track.attack - track.decay),
                          track.release,
                          track.noise,
                          track.lowpass,
                          track.vibrato,
                          track.vibratoDepth,
                          track.gain / std::sqrt(static_cast<float>(chord.size()))};
                // An unsustained tone ignores hold and release, so a long decay is shortened here
                // to keep it from ringing far into the following notes.
                if (track.sustain <= 0.f) tone.decay = std::min(tone.decay, seconds + track.release);
                AddTone(out, SampleAt(at * beat), tone, noise, piece.loop);
            }
            at += beats;
        }
    }
    return out;
}

float PeakOf(const Samples& samples) {
    float peak = 0.f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

// The loudness is that of the loudest 50 ms, so silence or a long tail around a short sound does
// not lower it. A shorter clip is measured whole.
float LevelDb(const Samples& samples) {
    const std::size_t window = std::min<std::size_t>(samples.size(), kSampleRate / 20);
    if (window == 0) return -std::numeric_limits<float>::infinity();
    double sum = 0.0;
    for (std::size_t i = 0; i < window; ++i) sum += double(samples[i]) * samples[i];
    double loudest = sum;
    for (std::size_t i = window; i < samples.size(); ++i) {
        // The window slides by adding the sample that enters and taking off the one that leaves,
        // so the cost does not grow with its size.
        sum += double(samples[i]) * samples[i] - double(samples[i - window]) * samples[i - window];
        loudest = std::max(loudest, sum);
    }
    if (loudest <= 0.0) return -std::numeric_limits<float>::infinity();
    // A steady 0.5 has a mean square of 0.25, which is about -6 dB.
    return static_cast<float>(10.0 * std::log10(loudest / static_cast<double>(window)));
}

void Normalise(Samples& samples, float levelDb) {
    const float level = LevelDb(samples);
    const float peak = PeakOf(samples);
    if (!std::isfinite(level) || peak <= 0.f) return;
    // Going from -20 to -14 dB needs a gain of about 2. If that would lift the peak over kMaxPeak
    // the smaller gain wins, so a clip with sharp peaks may end up quieter than asked.
    const float gain = std::min(std::pow(10.f, (levelDb - level) / 20.f), kMaxPeak / peak);
    for (float& s : samples) s *= gain;
}

} // namespace synth
