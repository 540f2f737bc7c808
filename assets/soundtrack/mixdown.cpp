/*
 * Turns the three buses into the finished track in one pass over time, followed by a peak scan and
 * a scaling pass. Pads are filtered, the melody feeds the echo, and a mono blend of all three
 * feeds the reverb; the sum loses its offset and then takes the master gain. Filters, delays and
 * blockers carry state from frame to frame, so frames must be processed in order.
 */
#include "assets/soundtrack/mixdown.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace soundtrack {
namespace {

constexpr double peakLevel = 0.89;  // about -1 dBFS

// Ring buffer whose position marks the oldest value. Read before writing in each sample: write
// replaces that value and moves on, giving a delay of exactly the line's length, which must be at
// least 1.
struct Delay {
    std::vector<double> line;
    std::size_t at = 0;
    explicit Delay(std::size_t length) : line(length, 0.0) {}
    double read() const { return line[at]; }
    void write(double value) {
        line[at] = value;
        if (++at == line.size()) at = 0;
    }
};

// A comb with damping in its feedback, as in the classic parallel-comb reverb.
struct Comb {
    Delay delay;
    double damped = 0.0;
    explicit Comb(std::size_t length) : delay(length) {}
    double process(double input) {
        const double out = delay.read();
        // The smoothing passes a steady signal at full level, so the feedback gain never exceeds
        // 0.83 and the tail dies away, high frequencies first.
        damped = out * 0.75 + damped * 0.25;
        delay.write(input + damped * 0.83);
        return out;
    }
};

struct Allpass {
    Delay delay;
    explicit Allpass(std::size_t length) : delay(length) {}
    // A single 1 comes out as -1 at once, then 1, 0.5, 0.25 and so on, one delay length apart,
    // which thickens the combs' echoes.
    double process(double input) {
        const double buffered = delay.read();
        delay.write(input + buffered * 0.5);
        return buffered - input;
    }
};

// One channel of the reverb; the right channel's delays are a little longer, which spreads the tail.
struct ReverbChannel {
    std::array<Comb, 4> combs;
    std::array<Allpass, 2> allpasses;
    explicit ReverbChannel(std::size_t spread)
        : combs{Comb(1116 + spread), Comb(1277 + spread), Comb(1422 + spread), Comb(1557 + spread)},
          allpasses{Allpass(556 + spread), Allpass(441 + spread)} {}
    double process(double input) {
        double out = 0.0;
        for (Comb& comb : combs) out += comb.process(input);
        for (Allpass& allpass : allpasses) out = allpass.process(out);
        return out;
    }
};

// Removes any constant offset (below about 5 Hz) so the track is centred on zero.
struct DcBlocker {
    double previousIn = 0.0, previousOut = 0.0;
    double process(double input) {
        // Uses the previous input, so it must run before that is replaced. For a constant input
        // the difference is zero and the output shrinks away.
        previousOut = input - previousIn + 0.99929 * previousOut;
        previousIn = input;
        return previousOut;
    }
};

}  // namespace

const Stereo& mixdown(Buses& buses) {
    // The other buses are indexed up to this count, so they must be at least as long as the pads.
    const std::size_t frames = buses.pads.frames();
    Stereo& mixed = buses.pads;  // each frame of the pads is read before it is overwritten with the mix

    Filter padLeft, padRight;
    const auto echoLength = static_cast<std::size_t>(0.375 * sampleRate);  // a dotted eighth at 120 beats a minute
    Delay echoLeft(echoLength), echoRight(echoLength);
    ReverbChannel reverbLeft(0), reverbRight(23);
    DcBlocker centreLeft, centreRight;

    for (std::size_t i = 0; i < frames; ++i) {
        const double seconds = static_cast<double>(i) / sampleRate;
        // Retuned about every 1.5 ms, including at frame 0, before which the filters would output
        // silence.
        if (i % 64 == 0) {
            padLeft.set(padCutoff(seconds), 0.15);
            padRight.set(padCutoff(seconds), 0.15);
        }
        padLeft.process(buses.pads.left[i]);
        padRight.process(buses.pads.right[i]);
        const double melodyLeft = buses.melody.left[i], melodyRight = buses.melody.right[i];
        const double rhythmLeft = buses.rhythm.left[i], rhythmRight = buses.rhythm.right[i];

        // Ping-pong echo of the melodic voices.
        const double echoedLeft = echoLeft.read(), echoedRight = echoRight.read();
        // Only the left line takes new input; the right is fed by the left. Echoes alternate left,
        // right, left at 1, 0.4 and 0.16 of the mono melody, before the 0.3 in the mix.
        echoLeft.write(0.5 * (melodyLeft + melodyRight) + 0.4 * echoedRight);
        echoRight.write(0.4 * echoedLeft);

        const double send = 0.5 * (padLeft.low + padRight.low) + 0.35 * (melodyLeft + melodyRight) +
                            0.06 * (rhythmLeft + rhythmRight);
        const double wetLeft = 0.02 * reverbLeft.process(send), wetRight = 0.02 * reverbRight.process(send);

        // Applied last, so fades also cover echo and reverb tails, and a gain of 0 gives true
        // silence.
        const double level = masterGain(seconds);
        const double left = centreLeft.process(padLeft.low + melodyLeft + rhythmLeft + 0.3 * echoedLeft + wetLeft);
        const double right = centreRight.process(padRight.low + melodyRight + rhythmRight + 0.3 * echoedRight + wetRight);
        mixed.left[i] = static_cast<float>(level * left);
        mixed.right[i] = static_cast<float>(level * right);
    }

    float peak = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(mixed.left[i]), std::fabs(mixed.right[i])});
    // One scale for both channels keeps the stereo balance: a peak of 1.78 gives 0.5. A silent
    // track keeps scale 1 instead of dividing by zero.
    const float scale = peak > 0.0f ? static_cast<float>(peakLevel) / peak : 1.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        mixed.left[i] *= scale;
        mixed.right[i] *= scale;
    }
    return mixed;
}

}  // namespace soundtrack
