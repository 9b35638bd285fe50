#pragma once
// The synthesiser behind the game's sounds: effects from a table of layers (waveform,
// envelope, pitch sweep, noise, low-pass filter), music from note lists, both brought to
// one loudness so that no clip is startling. Mono float samples at kSampleRate.
#include <string>
#include <vector>

#include "engine/Json.h"

namespace synth {

constexpr int kSampleRate = 22050;

// One voice of an effect: a tone (or a run of notes) shaped by an ADSR envelope.
struct Layer {
    std::string wave = "sine"; // sine, triangle, square, saw or noise
    float start = 0.f;         // seconds into the effect
    float freq = 440.f;        // Hz when the layer starts
    float freqEnd = 0.f;       // Hz it sweeps to over its length; 0 holds the pitch
    std::string notes;         // "C5 E5 G5": the layer plays each in turn, `step` apart (freq unused)
    float step = 0.1f;
    float attack = 0.005f;
    float decay = 0.15f;
    float sustain = 0.f; // level after the decay, 0..1
    float hold = 0.f;    // seconds at the sustain level
    float release = 0.05f;
    float noise = 0.f;        // share of white noise mixed into the tone, 0..1
    float lowpass = 0.f;      // cut-off in Hz; 0 leaves the layer open
    float vibrato = 0.f;      // Hz
    float vibratoDepth = 0.f; // semitones
    float gain = 1.f;
    DORVANE_RECORD(Layer, wave, start, freq, freqEnd, notes, step, attack, decay, sustain, hold, release, noise,
                   lowpass, vibrato, vibratoDepth, gain)
};

struct Effect {
    std::string name; // the clip's file name without ".ogg"
    float length = 1.f;
    std::vector<Layer> layers;
    DORVANE_RECORD(Effect, name, length, layers)
};

struct EffectTable {
    float level = -18.f; // dBFS every effect is brought to
    std::vector<Effect> effects;
    DORVANE_RECORD(EffectTable, level, effects)
};

// One line of a piece: notes "C4:1 E4:0.5 r:0.5 C4+G4:2" (pitch or chord, then beats),
// repeated until the piece is full.
struct Track {
    std::string wave = "triangle";
    std::string notes;
    float attack = 0.01f;
    float decay = 0.3f;
    float sustain = 0.4f;
    float release = 0.2f;
    float noise = 0.f;
    float lowpass = 0.f;
    float vibrato = 0.f;
    float vibratoDepth = 0.f;
    float gain = 1.f;
    DORVANE_RECORD(Track, wave, notes, attack, decay, sustain, release, noise, lowpass, vibrato, vibratoDepth, gain)
};

struct Piece {
    std::string name;
    float tempo = 100.f; // beats per minute
    float beats = 32.f;  // length of the piece
    bool loop = true;    // a loop's note tails wrap round to its start; a jingle rings out after its end
    float level = -26.f; // dBFS, below the effects
    std::vector<Track> tracks;
    DORVANE_RECORD(Piece, name, tempo, beats, loop, level, tracks)
};

using Samples = std::vector<float>;

// The same description always renders the same samples (noise is seeded by the name).
Samples Render(const Effect& effect);
Samples Render(const Piece& piece);

// Loudness: the highest RMS over any 50 ms window, in dBFS (-inf for silence).
float LevelDb(const Samples& samples);
float PeakOf(const Samples& samples);
// Scales the samples to the level, held back so that no sample goes beyond kMaxPeak.
constexpr float kMaxPeak = 0.95f;
void Normalise(Samples& samples, float levelDb);

// MIDI number of a note name ("A4" is 69, "C#5", "Bb3"); -1 when it is no note.
int NoteNumber(std::string_view name);

} // namespace synth
