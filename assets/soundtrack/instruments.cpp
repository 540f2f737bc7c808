/*
 * Synthesises the soundtrack's voices sample by sample, adding each one into the stereo bus it is
 * given, so voices overlap freely and the order of calls hardly matters. Pitched voices drive an
 * oscillator through an envelope, some with a filter between them; percussion is layered from a
 * falling sine and filtered noise. Oscillators, filters and envelopes are local to a call, so the
 * bus is the only thing calls share. Stereo::add drops frames past the end of the bus, which lets
 * tails run over it; the pad writes directly and has to limit its own length.
 */
#include "assets/soundtrack/instruments.h"

#include <algorithm>
#include <array>

namespace soundtrack {
namespace {

// Each hit gets its own noise, fixed by where it starts.
Noise noiseFor(std::size_t firstFrame, std::uint32_t voice) {
    // The start frame is scrambled and combined with the voice number, so the same hit at the same
    // time repeats exactly. Layers that start together need different voice numbers, or they would
    // play identical noise.
    return Noise{static_cast<std::uint32_t>(firstFrame * 2654435761u) ^ (voice * 40503u + 1u)};
}

// Attack, hold until the note's end, then release; all in seconds since the note began.
double sustainedEnvelope(double t, double length, double attack, double release) {
    // Rise and fall are multiplied, so a note shorter than its attack starts releasing from the
    // level it has reached, without a jump.
    const double rise = t < attack ? t / attack : 1.0;
    // With length 2 and release 1.8, t = 2.9 gives 1 - 0.9 / 1.8 = 0.5; from t = 3.8 on it is 0.
    const double fall = t < length ? 1.0 : std::fmax(0.0, 1.0 - (t - length) / release);
    return rise * fall;
}

double seconds(std::size_t frames) { return static_cast<double>(frames) / sampleRate; }


// A falling sine, rounded towards a square by drive (0 leaves it a sine): the body of the kicks and accents.
void drop(Stereo& bus, double start, double gain, double endHertz, double sweepHertz, double sweepTime, double decay,
          double length, double drive) {
    const Pan centre(0.0);
    const std::size_t first = frameAt(start);
    const std::size_t count = frameAt(length);
    // Phase counts cycles, not radians, and is accumulated so that the moving pitch never makes
    // the wave jump.
    double phase = 0.0;
    Decay level(gain, decay), sweep(sweepHertz, sweepTime);
    for (std::size_t i = 0; i < count; ++i) {
        const double sine = std::sin(2.0 * pi * phase);
        // Dividing by tanh(drive) keeps the peak at 1 whatever the drive; drive 0 takes the plain
        // sine, as the quotient would be 0 / 0.
        bus.add(first + i, level.next() * (drive > 0.0 ? std::tanh(drive * sine) / std::tanh(drive) : sine), centre);
        // The pitch starts at endHertz + sweepHertz and settles on endHertz: the kick falls from
        // 158 Hz towards 48 Hz.
        phase += (endHertz + sweep.next()) / sampleRate;
        phase -= std::floor(phase);
    }
}

// Filtered noise with an exponential decay; band picks band-pass over high-pass.
void noiseHit(Stereo& bus, double start, double gain, double hertz, bool bandPass, double decay, double length,
              double pan, std::uint32_t voice) {
    const std::size_t first = frameAt(start);
    Noise noise = noiseFor(first, voice);
    Filter filter;
    // The cutoff stays fixed for the whole hit, so the coefficients are worked out once.
    filter.set(hertz, bandPass ? 0.5 : 0.1);
    const Pan place(pan);
    const std::size_t count = frameAt(length);
    Decay level(gain, decay);
    for (std::size_t i = 0; i < count; ++i) {
        filter.process(noise.next());
        bus.add(first + i, level.next() * (bandPass ? filter.band * 2.0 : filter.high), place);
    }
}

}  // namespace

void pad(Stereo& bus, double note, double start, double length, double gain, double pan) {
    constexpr double attack = 1.2, release = 1.8;
    Saw low, high;
    const double hertz = hertzOfNote(note);
    // The two sawtooths sit 0.4% below and above the note, so they beat slowly: at 440 Hz they are
    // 3.52 Hz apart.
    low.setHertz(hertz * 0.996);
    high.setHertz(hertz * 1.004);
    // Starting the second sawtooth part way through its cycle keeps the two wraps from coinciding
    // on the first sample.
    high.phase = 0.37;
    // Pan expects -1 to 1, so pan itself has to stay within -0.65 to 0.65.
    const Pan leftish(pan - 0.35), rightish(pan + 0.35);
    const std::size_t first = frameAt(start);
    // The loop below indexes the bus without a check, so the count is cut to the frames left. A
    // start past the end leaves bus.frames() - bus.frames() = 0; the inner min stops the unsigned
    // subtraction from wrapping.
    const std::size_t count = std::min(frameAt(length + release), bus.frames() - std::min(first, bus.frames()));
    // The envelope moves slowly: worked out every 32 samples.
    double level = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 32 == 0) level = gain * sustainedEnvelope(seconds(i), length, attack, release);
        const double a = low.next(), b = high.next();
        bus.left[first + i] += static_cast<float>(level * (a * leftish.left + b * rightish.left));
        bus.right[first + i] += static_cast<float>(level * (a * leftish.right + b * rightish.right));
    }
}

void pluck(Stereo& bus, double note, double start, double gain, double brightness, double pan) {
    constexpr double length = 0.45;
    Saw saw;
    saw.setHertz(hertzOfNote(note));
    Filter filter;
    const Pan place(pan);
    const std::size_t first = frameAt(start);
    const std::size_t count = frameAt(length);
    Decay level(gain, 0.14);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = seconds(i);
        // The cutoff falls towards 300 Hz: at brightness 1 it starts at 5900 Hz and is near 2360
        // Hz after 0.09 s. The update must happen at i = 0, because a filter that was never set
        // outputs silence.
        if (i % 32 == 0) filter.set(300.0 + (600.0 + 5000.0 * brightness) * std::exp(-t / 0.09), 0.3);
        filter.process(saw.next());
        // A 2 ms ramp from zero softens the onset.
        const double fadeIn = std::fmin(1.0, t / 0.002);
        bus.add(first + i, fadeIn * level.next() * filter.low, place);
    }
}

void bass(Stereo& bus, double note, double start, double length, double gain, double cutoffHertz) {
    constexpr double release = 0.06;
    Saw saw;
    const double hertz = hertzOfNote(note);
    saw.setHertz(hertz);
    Filter filter;
    filter.set(cutoffHertz, 0.2);
    const Pan centre(0.0);
    const std::size_t first = frameAt(start);
    // The count includes the release, so the envelope reaches zero just as the loop ends.
    const std::size_t count = frameAt(length + release);
    Sine sub(hertz / 2.0);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = seconds(i);
        filter.process(saw.next());
        bus.add(first + i, gain * sustainedEnvelope(t, length, 0.006, release) * (0.6 * filter.low + 0.5 * sub.next()), centre);
    }
}

void subBass(Stereo& bus, double note, double start, double length, double gain) {
    const double hertz = hertzOfNote(note);
    const Pan centre(0.0);
    const std::size_t first = frameAt(start);
    // The extra 0.5 s is the release time passed to the envelope below; a smaller value here would
    // cut the note off before it has faded.
    const std::size_t count = frameAt(length + 0.5);
    Sine sine(hertz);
    for (std::size_t i = 0; i < count; ++i)
        bus.add(first + i, gain * sustainedEnvelope(seconds(i), length, 0.3, 0.5) * sine.next(), centre);
}

void lead(Stereo& bus, double note, double start, double length, double gain, double pan) {
    constexpr double release = 0.25;
    const double hertz = hertzOfNote(note);
    const Pan place(pan);
    const std::size_t first = frameAt(start);
    const std::size_t count = frameAt(length + release);
    double phase = 0.0;
    Sine wobble(5.2);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = seconds(i);
        // Vibrato is absent for the first 0.25 s and reaches its full depth of 0.4% of the pitch
        // at 0.65 s; at 0.45 s it is at half depth. The wobble advances on every sample, even
        // while its depth is zero.
        const double vibrato = std::fmin(1.0, std::fmax(0.0, (t - 0.25) / 0.4)) * 0.004 * wobble.next();
        phase += hertz * (1.0 + vibrato) / sampleRate;
        phase -= std::floor(phase);
        // The first three harmonics from one sine and cosine.
        const double s1 = std::sin(2.0 * pi * phase), c1 = std::cos(2.0 * pi * phase);
        // Uses sin 2x = 2 sin x cos x and sin 3x = sin x (3 - 4 sin² x), so the harmonics stay
        // locked to the fundamental through the vibrato.
        const double tone = s1 + 0.25 * (2.0 * s1 * c1) + 0.12 * s1 * (3.0 - 4.0 * s1 * s1);
        bus.add(first + i, gain * sustainedEnvelope(t, length, 0.04, release) * tone, place);
    }
}

void bell(Stereo& bus, double note, double start, double gain, double pan) {
    constexpr double length = 3.0;
    constexpr double ratios[] = {1.0, 2.76, 5.40, 8.93};
    constexpr double levels[] = {1.0, 0.45, 0.22, 0.1};
    // Higher partials die sooner, so the strike is bright and the tail is nearly a pure tone.
    constexpr double decays[] = {1.6, 0.8, 0.4, 0.2};
    const double hertz = hertzOfNote(note);
    const Pan place(pan);
    const std::size_t first = frameAt(start);
    const std::size_t count = frameAt(length);
    std::array<Sine, 4> partials{Sine(hertz * ratios[0]), Sine(hertz * ratios[1]), Sine(hertz * ratios[2]), Sine(hertz * ratios[3])};
    std::array<Decay, 4> fades{Decay(levels[0], decays[0]), Decay(levels[1], decays[1]), Decay(levels[2], decays[2]),
                               Decay(levels[3], decays[3])};
    for (std::size_t i = 0; i < count; ++i) {
        double value = 0.0;
        // The levels add up to 1.77, so the sum can exceed 1 before gain is applied.
        for (std::size_t p = 0; p < partials.size(); ++p) value += fades[p].next() * partials[p].next();
        bus.add(first + i, gain * std::fmin(1.0, seconds(i) / 0.003) * value, place);
    }
}

void kick(Stereo& bus, double start, double gain) {
    // The body is an undriven sine; the 20 ms noise burst on top gives the attack its click.
    drop(bus, start, gain, 48.0, 110.0, 0.035, 0.22, 0.6, 0.0);
    noiseHit(bus, start, 0.25 * gain, 3000.0, true, 0.004, 0.02, 0.0, 1);
}

void snare(Stereo& bus, double start, double gain) {
    drop(bus, start, 0.5 * gain, 180.0, 60.0, 0.02, 0.07, 0.3, 0.0);
    noiseHit(bus, start, gain, 2200.0, true, 0.11, 0.4, 0.05, 2);
}

void clap(Stereo& bus, double start, double gain) {
    // Three short bursts 11 ms apart, then a longer tail at 33 ms that keeps the same spacing.
    // Voices 3 to 5 go to the bursts and 6 to the tail.
    for (int burst = 0; burst < 3; ++burst)
        noiseHit(bus, start + 0.011 * burst, 0.7 * gain, 1300.0, true, 0.006, 0.03, -0.05, 3u + static_cast<std::uint32_t>(burst));
    noiseHit(bus, start + 0.033, gain, 1300.0, true, 0.12, 0.45, -0.05, 6);
}

void hat(Stereo& bus, double start, double gain, double pan) { noiseHit(bus, start, gain, 7500.0, false, 0.028, 0.12, pan, 7); }

void crash(Stereo& bus, double start, double gain) {
    // Two layers with different voice numbers, cutoffs and sides make the cymbal wide; with shared
    // noise they would pull towards the centre.
    noiseHit(bus, start, gain, 4500.0, false, 0.9, 2.5, -0.3, 8);
    noiseHit(bus, start, gain, 5200.0, false, 0.8, 2.5, 0.3, 9);
}

void boom(Stereo& bus, double start, double gain) {
    // Drive 2.5 flattens the sine towards a square, adding harmonics to a body that falls from 160
    // Hz towards 40 Hz.
    drop(bus, start, gain, 40.0, 120.0, 0.05, 0.5, 1.6, 2.5);
    noiseHit(bus, start, 0.9 * gain, 2500.0, true, 0.006, 0.04, 0.0, 10);
    noiseHit(bus, start, 0.35 * gain, 4000.0, false, 0.45, 1.5, -0.4, 11);
    noiseHit(bus, start, 0.35 * gain, 4600.0, false, 0.45, 1.5, 0.4, 12);
}

void snap(Stereo& bus, double start, double gain) {
    drop(bus, start, 0.8 * gain, 70.0, 90.0, 0.02, 0.12, 0.5, 2.5);
    noiseHit(bus, start, 0.6 * gain, 2600.0, true, 0.09, 0.4, 0.15, 13);
    // Note 81 is 880 Hz, which gives the snap a quiet pitched ring that outlasts its noise.
    bell(bus, 81.0, start, 0.12 * gain, -0.2);
}

void riser(Stereo& bus, double start, double length, double gain) {
    const std::size_t first = frameAt(start);
    Noise noise = noiseFor(first, 14);
    Filter filter;
    const Pan centre(0.0);
    const std::size_t count = frameAt(length);
    for (std::size_t i = 0; i < count; ++i) {
        const double progress = seconds(i) / length;
        // The cutoff climbs five octaves at an even musical rate, from 250 Hz to 8000 Hz, passing
        // about 1414 Hz half way.
        if (i % 32 == 0) filter.set(250.0 * std::pow(32.0, progress), 0.6);
        filter.process(noise.next());
        // Squared progress holds the level back: half way through it is a quarter of gain. The
        // sound stops at its loudest, leaving the following hit to take over.
        bus.add(first + i, gain * progress * progress * filter.band, centre);
    }
}

void swell(Stereo& bus, double start, double length, double gain) {
    const std::size_t first = frameAt(start);
    Noise noise = noiseFor(first, 15);
    Filter filter;
    filter.set(5000.0, 0.1);
    const Pan centre(0.0);
    const std::size_t count = frameAt(length);
    for (std::size_t i = 0; i < count; ++i) {
        const double progress = seconds(i) / length;
        filter.process(noise.next());
        // Cubed progress keeps the swell later and steeper than the riser: half way through it is
        // an eighth of gain.
        bus.add(first + i, gain * progress * progress * progress * filter.high, centre);
    }
}

}  // namespace soundtrack
