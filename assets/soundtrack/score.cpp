#include "assets/soundtrack/score.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "assets/soundtrack/instruments.h"

namespace soundtrack {
namespace {

// 120 beats a minute: a beat is half a second, a bar two seconds, the script's 8-second sections four bars.
constexpr double beat = 0.5;
// Level of the pitched voices against the drums and accents.
constexpr double tonal = 1.8;
constexpr double bar = 2.0;

struct Chord {
    double root;                   // bass note
    std::array<double, 4> voicing; // pad notes
};

// D minor and its neighbours; the greetings move to F major.
constexpr Chord Dm{38, {50, 53, 57, 62}};
constexpr Chord Bb{34, {46, 53, 58, 62}};
constexpr Chord F{41, {53, 57, 60, 64}};
constexpr Chord C{36, {52, 55, 60, 62}};
constexpr Chord Gm{43, {50, 55, 58, 62}};
constexpr Chord A{45, {49, 52, 57, 61}};
constexpr Chord Fmajor{41, {53, 57, 60, 65}};
constexpr Chord Cmajor{36, {52, 55, 60, 64}};

using Progression = std::initializer_list<Chord>;

// The chord sounding at a time, for a progression that repeats from its start every chordLength × size seconds.
const Chord& chordAt(Progression chords, double start, double chordLength, double time) {
    const auto index = static_cast<std::size_t>(std::floor((time - start) / chordLength + 1e-9)) % chords.size();
    return *(chords.begin() + index);
}

// Steps through [from, to) on a grid; integer counting keeps the times exact.
template <typename Step>
void onGrid(double from, double to, double step, Step&& each) {
    const auto count = static_cast<int>(std::llround((to - from) / step));
    for (int i = 0; i < count; ++i) each(from + step * i, i);
}

double ramp(double from, double to, double start, double end, double time) {
    const double progress = std::fmin(1.0, std::fmax(0.0, (time - start) / (end - start)));
    return from + (to - from) * progress;
}

void padChords(Buses& buses, Progression chords, double from, double to, double chordLength, double gain) {
    onGrid(from, to, chordLength, [&](double time, int) {
        const Chord& chord = chordAt(chords, from, chordLength, time);
        for (std::size_t voice = 0; voice < chord.voicing.size(); ++voice)
            pad(buses.pads, chord.voicing[voice], time, chordLength, tonal * gain, -0.45 + 0.3 * static_cast<double>(voice));
    });
}

// Chord tones an octave above the pads, up and down again, alternating sides.
void arpeggio(Buses& buses, Progression chords, double chordStart, double chordLength, double from, double to,
              double step, double gainFrom, double gainTo, double brightFrom, double brightTo) {
    constexpr int pattern[] = {0, 1, 2, 3, 2, 1};
    onGrid(from, to, step, [&](double time, int i) {
        const Chord& chord = chordAt(chords, chordStart, chordLength, time);
        const double note = chord.voicing[static_cast<std::size_t>(pattern[i % 6])] + 12.0;
        pluck(buses.melody, note, time, tonal * ramp(gainFrom, gainTo, from, to, time), ramp(brightFrom, brightTo, from, to, time),
              i % 2 == 0 ? -0.3 : 0.3);
    });
}

void roots(Buses& buses, Progression chords, double from, double to, double chordLength, double gain) {
    onGrid(from, to, chordLength, [&](double time, int) {
        subBass(buses.rhythm, chordAt(chords, from, chordLength, time).root, time, chordLength, tonal * gain);
    });
}

// Bass on a grid of steps within each bar; a step listed in octaves plays the root an octave up.
void bassLine(Buses& buses, Progression chords, double chordStart, double from, double to, double step,
              std::initializer_list<int> steps, std::initializer_list<int> octaves, double gain, double cutoff) {
    const int stepsPerBar = static_cast<int>(std::llround(bar / step));
    onGrid(from, to, step, [&](double time, int i) {
        const int inBar = i % stepsPerBar;
        if (std::find(steps.begin(), steps.end(), inBar) == steps.end()) return;
        const bool up = std::find(octaves.begin(), octaves.end(), inBar) != octaves.end();
        bass(buses.rhythm, chordAt(chords, chordStart, bar, time).root + (up ? 12.0 : 0.0), time, step * 0.8, tonal * gain, cutoff);
    });
}

void hats(Buses& buses, double from, double to, double step, double gain, double offbeatGain) {
    onGrid(from, to, step, [&](double time, int i) { hat(buses.rhythm, time, i % 2 == 0 ? gain : offbeatGain, i % 2 == 0 ? 0.2 : -0.2); });
}

// The regular beat gives way wherever an accent lands close by, so the accent stands alone.
bool nearAccent(double time) {
    static const std::vector<Accent> all = accents();
    for (const Accent& accent : all)
        if (std::fabs(accent.time - time) < 0.07) return true;
    return false;
}

// Drums on a grid of sixteenths within each bar.
void drumBar(Buses& buses, double from, double to, std::initializer_list<int> kicks, std::initializer_list<int> backbeats,
             double kickGain, double backbeatGain, bool clapped) {
    constexpr double sixteenth = beat / 4.0;
    onGrid(from, to, sixteenth, [&](double time, int i) {
        const int inBar = i % 16;
        if (nearAccent(time)) return;
        if (std::find(kicks.begin(), kicks.end(), inBar) != kicks.end()) kick(buses.rhythm, time, kickGain);
        if (std::find(backbeats.begin(), backbeats.end(), inBar) != backbeats.end()) {
            if (clapped) clap(buses.rhythm, time, backbeatGain);
            else snare(buses.rhythm, time, backbeatGain);
        }
    });
}

// A tune note, in beats from the tune's start.
struct Note {
    double at, length, pitch;
};

void melodyLine(Buses& buses, double start, std::initializer_list<Note> notes, double gain, double bellGain) {
    for (const auto& [at, length, note] : notes) {
        lead(buses.melody, note, start + at * beat, length * beat, tonal * gain, 0.1);
        if (bellGain > 0.0) bell(buses.melody, note + 12.0, start + at * beat, tonal * bellGain, -0.25);
    }
}

// 0–16 s: the picture fades in under the title; slow pads, a bell when the title is fully shown.
void intro(Buses& buses) {
    padChords(buses, {Dm, Bb, F, C}, 0.0, 16.0, 4.0, 0.045);
    bell(buses.melody, 74, 8.0, tonal * 0.12, 0.2);
    bell(buses.melody, 81, 8.75, tonal * 0.07, -0.3);
    bell(buses.melody, 77, 10.0, tonal * 0.07, 0.3);
}

// 16–64 s: the camera approaches; a low root, then an arpeggio and hats come in, a swell into the cut at 46 s and
// a rising wash towards the sculpture.
void approach(Buses& buses) {
    const Progression chords{Dm, Bb, F, C};
    padChords(buses, chords, 16.0, 64.0, 4.0, 0.035);
    roots(buses, chords, 24.0, 64.0, 4.0, 0.1);
    arpeggio(buses, chords, 16.0, 4.0, 32.0, 48.0, beat / 2, 0.05, 0.09, 0.05, 0.3);
    arpeggio(buses, chords, 16.0, 4.0, 48.0, 64.0, beat / 4, 0.09, 0.1, 0.3, 0.5);
    hats(buses, 48.25, 64.0, beat, 0.03, 0.03);
    swell(buses.rhythm, 45.0, 1.0, 0.12);
    bell(buses.melody, 74, 46.0, tonal * 0.1, 0.0);
    riser(buses.rhythm, 56.0, 8.0, 0.12);
}

// 64–96 s: the sculpture grows; the harmony speeds up, an eighth-note bass and a heartbeat kick drive a build
// that ends in a snare roll into the first beat phase.
void growth(Buses& buses) {
    const Progression chords{Dm, Bb, F, C};
    padChords(buses, chords, 64.0, 96.0, bar, 0.045);
    onGrid(64.0, 96.0, beat / 2, [&](double time, int) {
        bass(buses.rhythm, chordAt(chords, 64.0, bar, time).root, time, 0.2, tonal * ramp(0.16, 0.22, 64.0, 96.0, time),
             ramp(300.0, 900.0, 64.0, 96.0, time));
    });
    arpeggio(buses, chords, 64.0, bar, 64.0, 96.0, beat / 4, 0.1, 0.11, 0.4, 0.9);
    hats(buses, 64.25, 96.0, beat, 0.045, 0.045);
    hats(buses, 80.0, 96.0, beat / 4, 0.03, 0.02);
    onGrid(80.0, 92.0, beat, [&](double time, int) { kick(buses.rhythm, time, 0.3); });
    crash(buses.rhythm, 84.0, 0.2);
    riser(buses.rhythm, 88.0, 8.0, 0.2);
    onGrid(92.0, 94.0, beat / 2, [&](double time, int) { snare(buses.rhythm, time, ramp(0.08, 0.16, 92.0, 96.0, time)); });
    onGrid(94.0, 95.0, beat / 4, [&](double time, int) { snare(buses.rhythm, time, ramp(0.08, 0.16, 92.0, 96.0, time) + 0.04); });
    onGrid(95.0, 96.0, beat / 8, [&](double time, int) { snare(buses.rhythm, time, ramp(0.08, 0.16, 92.0, 96.0, time) + 0.08); });
}

// 96–128 s: four-to-the-floor with the booms on the pulses.
void firstBeat(Buses& buses) {
    const Progression chords{Dm, Bb, F, C};
    padChords(buses, chords, 96.0, 128.0, bar, 0.045);
    arpeggio(buses, chords, 96.0, bar, 96.0, 128.0, beat / 4, 0.085, 0.09, 0.7, 0.8);
    bassLine(buses, chords, 96.0, 96.0, 128.0, beat / 2, {0, 1, 2, 3, 4, 5, 6, 7}, {3, 7}, 0.14, 700.0);
    drumBar(buses, 96.0, 128.0, {0, 4, 8, 12}, {4, 12}, 0.28, 0.24, false);
    hats(buses, 96.0, 128.0, beat / 4, 0.02, 0.045);
    for (double section : {96.0, 104.0, 112.0, 120.0}) crash(buses.rhythm, section, section == 96.0 ? 0.25 : 0.12);
}

// 128–160 s: a broken beat with claps; booms and snaps on the two kinds of pulse.
void secondBeat(Buses& buses) {
    const Progression firstHalf{Bb, C, Dm, Dm};
    const Progression secondHalf{Gm, Bb, C, A};
    padChords(buses, firstHalf, 128.0, 144.0, bar, 0.045);
    padChords(buses, secondHalf, 144.0, 160.0, bar, 0.045);
    arpeggio(buses, firstHalf, 128.0, bar, 128.0, 144.0, beat / 4, 0.08, 0.08, 0.9, 0.9);
    arpeggio(buses, secondHalf, 144.0, bar, 144.0, 160.0, beat / 4, 0.08, 0.08, 0.9, 1.0);
    const auto steps = {0, 2, 3, 6, 8, 10, 11, 14};
    bassLine(buses, firstHalf, 128.0, 128.0, 144.0, beat / 4, steps, {3, 11}, 0.14, 900.0);
    bassLine(buses, secondHalf, 144.0, 144.0, 160.0, beat / 4, steps, {3, 11}, 0.14, 900.0);
    drumBar(buses, 128.0, 160.0, {0, 3, 8, 10}, {4, 12}, 0.28, 0.24, true);
    hats(buses, 128.0, 160.0, beat / 4, 0.025, 0.045);
    for (double section : {128.0, 136.0, 144.0, 152.0}) crash(buses.rhythm, section, 0.12);
    // The two pulses that rise over a quarter second are led in by a swell.
    swell(buses.rhythm, 154.75, 0.25, 0.12);
    swell(buses.rhythm, 159.5, 0.25, 0.12);
}

// 160–202 s: no drums; long pads, a slow tune and a bell on each swing of the sculpture.
void calm(Buses& buses) {
    const Progression chords{Dm, Bb, Gm, A};
    padChords(buses, chords, 160.0, 200.0, 4.0, 0.035);
    roots(buses, chords, 160.0, 200.0, 4.0, 0.15);
    padChords(buses, {Dm}, 200.0, 212.0, 12.0, 0.035);
    roots(buses, {Dm}, 200.0, 212.0, 12.0, 0.15);
    // Beats from 168 s, two or three notes to each four-second chord.
    melodyLine(buses, 168.0,
               {{0, 4, 69}, {4, 4, 65}, {8, 6, 74}, {14, 2, 72}, {16, 4, 70}, {20, 4, 69}, {24, 4, 73}, {28, 4, 76},
                {32, 4, 74}, {36, 4, 77}, {40, 6, 74}, {46, 2, 72}, {48, 4, 70}, {52, 4, 67}, {56, 8, 69}},
               0.085, 0.0);
    constexpr std::array<std::array<double, 2>, 12> swings{{{160, 74}, {164, 77}, {168, 81}, {172, 76}, {176, 74}, {178, 79},
                                                            {181, 81}, {183, 73}, {185, 76}, {187, 74}, {189, 72}, {192, 74}}};
    for (const auto& [time, note] : swings) bell(buses.melody, note, time, tonal * 0.07, time < 180 ? 0.3 : -0.3);
    arpeggio(buses, chords, 160.0, 4.0, 176.0, 200.0, beat / 2, 0.04, 0.05, 0.15, 0.25);
}

// 216–262 s: the greetings' theme in F major, a light beat, a bell as each greeting comes in.
void greetings(Buses& buses) {
    const Progression chords{Fmajor, Cmajor, Dm, Bb};
    padChords(buses, chords, 216.0, 262.0, bar, 0.04);
    arpeggio(buses, chords, 216.0, bar, 216.0, 262.0, beat / 4, 0.05, 0.06, 0.45, 0.55);
    bassLine(buses, chords, 216.0, 220.0, 258.0, beat / 2, {0, 1, 2, 3, 4, 5, 6, 7}, {3, 7}, 0.18, 600.0);
    drumBar(buses, 220.0, 258.0, {0, 8}, {4, 12}, 0.3, 0.22, true);
    hats(buses, 220.0, 258.0, beat / 2, 0.02, 0.035);
    for (double cell : {216.0, 230.0, 238.0, 246.0, 254.0}) bell(buses.melody, 77, cell, tonal * 0.1, 0.0);
    // Eight bars.
    const std::initializer_list<Note> theme{
        {0, 1, 69},  {1, 1, 72},    {2, 2, 77},  {4, 1.5, 76}, {5.5, 0.5, 74}, {6, 2, 72},  {8, 1, 74},
        {9, 1, 77},  {10, 1, 81},   {11, 1, 79}, {12, 3, 77},  {15, 1, 74},    {16, 1, 72}, {17, 1, 69},
        {18, 1, 72}, {19, 1, 77},   {20, 2, 79}, {22, 1, 76},  {23, 1, 72},    {24, 1.5, 74}, {25.5, 0.5, 76},
        {26, 1, 77}, {27, 1, 81},   {28, 2, 79}, {30, 2, 77}};
    melodyLine(buses, 224.0, theme, 0.08, 0.0);
    melodyLine(buses, 240.0, theme, 0.08, 0.035);
    lead(buses.melody, 77, 256.0, 6.0, tonal * 0.08, 0.1);
    bell(buses.melody, 89, 256.0, tonal * 0.04, -0.25);
}

}  // namespace

std::vector<Accent> accents() {
    std::vector<Accent> all;
    // First beat phase: booms, louder for the higher peaks of the sculpture's pulse.
    constexpr std::array<std::array<double, 2>, 12> first{{{99, 11.9}, {103, 10.3}, {103.75, 10.3}, {107, 6.1},
                                                           {111, 6.1}, {111.75, 6.1}, {115, 10.3}, {119, 6.1},
                                                           {120, 5.4}, {123, 6.1}, {127, 6.2}, {127.75, 5.4}}};
    for (const auto& [time, peak] : first) all.push_back({time, false, 0.8 + 0.2 * (peak - 5.4) / 6.5});
    // Second beat phase: booms on the first bound's pulses, snaps on the third bound's.
    for (double time : {131.0, 135.0, 135.75, 139.0, 143.0, 143.75, 147.0, 151.0, 151.75, 155.0, 158.5, 159.0, 159.75})
        all.push_back({time, false, 0.85});
    for (double time : {128.0 + 1.0 / 60.0, 128.25, 136.0, 136.25, 144.0, 144.25, 147.25, 148.0, 148.25, 152.0, 152.25,
                        153.5, 154.5, 155.25, 156.0, 156.25, 157.5})
        all.push_back({time, true, 1.0});
    return all;
}

void writeScore(Buses& buses) {
    intro(buses);
    approach(buses);
    growth(buses);
    firstBeat(buses);
    secondBeat(buses);
    calm(buses);
    greetings(buses);
    for (const Accent& accent : accents()) {
        if (accent.snap) snap(buses.rhythm, accent.time, accent.gain);
        else boom(buses.rhythm, accent.time, accent.gain);
    }
}

double padCutoff(double seconds) {
    if (seconds < 16.0) return ramp(500.0, 900.0, 0.0, 16.0, seconds);
    if (seconds < 64.0) return ramp(900.0, 1600.0, 16.0, 64.0, seconds);
    if (seconds < 96.0) return ramp(1600.0, 3200.0, 64.0, 96.0, seconds);
    if (seconds < 160.0) return 3200.0;
    if (seconds < 216.0) return ramp(1400.0, 800.0, 160.0, 212.0, seconds);
    return 2000.0;
}

double masterGain(double seconds) {
    const auto shaped = [](double level) { return std::pow(level, 1.5); };
    if (seconds < 16.0) return seconds / 16.0;
    if (seconds < 202.0) return 1.0;
    if (seconds < 212.0) return shaped((212.0 - seconds) / 10.0);
    if (seconds < 216.0) return 0.0;
    if (seconds < 220.0) return (seconds - 216.0) / 4.0;
    if (seconds < 258.0) return 1.0;
    if (seconds < 262.0) return shaped((262.0 - seconds) / 4.0);
    return 0.0;
}

}  // namespace soundtrack
