#pragma once
// The voices of the soundtrack. Each call renders one note or hit into a stereo bus, starting at the given time
// in seconds; pitches are MIDI note numbers (60 is middle C).
#include "assets/soundtrack/dsp.h"

namespace soundtrack {

// Slow, detuned pair of sawtooths; the pad bus is filtered as a whole afterwards.
void pad(Stereo& bus, double note, double start, double length, double gain, double pan);

// Short plucked note with a closing filter; brightness 0 (dull) to 1 (bright).
void pluck(Stereo& bus, double note, double start, double gain, double brightness, double pan);

// Bass note: filtered sawtooth over a sine an octave lower.
void bass(Stereo& bus, double note, double start, double length, double gain, double cutoffHertz);

// Pure low sine, for the long held roots.
void subBass(Stereo& bus, double note, double start, double length, double gain);

// Singing lead with a slow vibrato.
void lead(Stereo& bus, double note, double start, double length, double gain, double pan);

// Bell: a few inharmonic partials dying away.
void bell(Stereo& bus, double note, double start, double gain, double pan);

void kick(Stereo& bus, double start, double gain);
void snare(Stereo& bus, double start, double gain);
void clap(Stereo& bus, double start, double gain);
void hat(Stereo& bus, double start, double gain, double pan);
void crash(Stereo& bus, double start, double gain);

// The two accents that land on the sculpture's pulses: a deep boom with a burst of cymbal, and a bright snap.
// Both start at full strength on their first sample.
void boom(Stereo& bus, double start, double gain);
void snap(Stereo& bus, double start, double gain);

// Filtered noise that rises in pitch and level over its length (a build), or only in level (a swell into a hit).
void riser(Stereo& bus, double start, double length, double gain);
void swell(Stereo& bus, double start, double length, double gain);

}  // namespace soundtrack
