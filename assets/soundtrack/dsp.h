#pragma once
// Building blocks of the synthesiser: time and pitch, noise, oscillators, a filter, stereo buffers.
// Everything is plain arithmetic in a fixed order, so the same build gives the same samples every time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundtrack {

constexpr int sampleRate = 44100;
constexpr double pi = 3.14159265358979323846;

inline double hertzOfNote(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }
inline std::size_t frameAt(double seconds) { return static_cast<std::size_t>(std::llround(seconds * sampleRate)); }

// White noise from a linear congruential generator, in -1..1.
struct Noise {
    std::uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) * (2.0 / 16777216.0) - 1.0;
    }
};

// Exponential decay to 1/e after the given time, one multiplication a sample.
struct Decay {
    double value, factor;
    Decay(double level, double seconds) : value(level), factor(std::exp(-1.0 / (seconds * sampleRate))) {}
    double next() {
        const double current = value;
        value *= factor;
        return current;
    }
};

// Sine at a fixed pitch by rotating a unit vector, starting at phase 0.
struct Sine {
    double s = 0.0, c = 1.0, rotateS, rotateC;
    explicit Sine(double hertz) : rotateS(std::sin(2.0 * pi * hertz / sampleRate)), rotateC(std::cos(2.0 * pi * hertz / sampleRate)) {}
    double next() {
        const double current = s;
        const double nextS = s * rotateC + c * rotateS;
        c = c * rotateC - s * rotateS;
        s = nextS;
        return current;
    }
};

// Band-limited sawtooth (polynomial correction at the wrap), -1..1.
struct Saw {
    double phase = 0.0;
    double step = 0.0;  // cycles per sample
    void setHertz(double hertz) { step = hertz / sampleRate; }
    double next() {
        double value = 2.0 * phase - 1.0;
        if (phase < step) {
            const double t = phase / step;
            value -= t + t - t * t - 1.0;
        } else if (phase > 1.0 - step) {
            const double t = (phase - 1.0) / step;
            value -= t * t + t + t + 1.0;
        }
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
        return value;
    }
};

// State-variable filter (trapezoidal integration): stable under fast cutoff changes.
struct Filter {
    double g = 0.0, k = 1.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double s1 = 0.0, s2 = 0.0;
    double low = 0.0, band = 0.0, high = 0.0;
    void set(double cutoffHertz, double resonance) {
        const double limited = std::fmin(cutoffHertz, 0.45 * sampleRate);
        g = std::tan(pi * limited / sampleRate);
        k = 2.0 - 2.0 * resonance;  // resonance 0 (none) to just below 1
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void process(double input) {
        const double v3 = input - s2;
        const double v1 = a1 * s1 + a2 * v3;
        const double v2 = s2 + a2 * s1 + a3 * v3;
        s1 = 2.0 * v1 - s1;
        s2 = 2.0 * v2 - s2;
        low = v2;
        band = v1;
        high = input - k * v1 - v2;
    }
};

// Equal-power panning, pan -1 (left) to 1 (right).
struct Pan {
    double left, right;
    explicit Pan(double pan) : left(std::cos((pan + 1.0) * pi / 4.0)), right(std::sin((pan + 1.0) * pi / 4.0)) {}
};

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(std::size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    std::size_t frames() const { return left.size(); }
    void add(std::size_t frame, double value, const Pan& pan) {
        if (frame >= left.size()) return;
        left[frame] += static_cast<float>(value * pan.left);
        right[frame] += static_cast<float>(value * pan.right);
    }
};

}  // namespace soundtrack
