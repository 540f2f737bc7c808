#pragma once
// The sculpture's script: placement and scale, part rotations, bounding radii with their beat pulses, tongue join,
// repetition counts, the turn of its second part and the size offset of its octahedral part; and the named rest
// lines and pulses from which the radii on them are computed.
#include <array>
#include <cstddef>
#include <limits>

#include "animation/key_times.h"

namespace orvanth::keys {

using namespace keytime;

// Position (x, y, z), always the origin, and scale w: grows in over 64-72 s, flips negative at 216 s.
inline constexpr float kOrvanthPosScale[] = {
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    64.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    72.0f, 0.0f, 0.0f, 0.0f, 0.5f,
    216.0f, 0.0f, 0.0f, 0.0f, 0.5f,
    plusStep(216), 0.0f, 0.0f, 0.0f, -0.6f,
    280.0f, 0.0f, 0.0f, 0.0f, -0.6f,
};

// Declared by the scene program but not read.
inline constexpr float kOrvanthRotAll[] = {
    0.0f, 1.0f, 1.0f,
    236.0f, 1.0f, 1.0f,
};

// Part rotations in units of pi: (x, y) of the first repeated part, (z, w) of the second.
inline constexpr float kOrvanthRot12[] = {
    0.0f, 0.5f, 0.5f, 0.5f, 0.5f,
    plusFrame(128), 0.5f, 0.5f, 0.5f, 0.5f,
    plusFrameStep(128), 0.5f, 1.0f, 0.5f, 0.5f,
    136.0f, 1.0f, 1.0f, 0.5f, 0.5f,
    143.75f, 1.5f, 1.0f, 0.5f, 0.5f,
    152.0f, 0.5f, 1.0f, 0.5f, 0.5f,
    160.0f, 1.5f, 1.0f, 0.5f, 0.5f,
    plusStep(160), 1.5f, 0.99999976f, 0.5f, 0.5f,
    176.0f, -1.0f, 0.75f, 0.5f, 0.5f,
    184.0f, -0.5f, 0.625f, 0.5f, 0.5f,
    192.0f, -0.5f, 0.5f, 0.5f, 0.5f,
    236.0f, -0.5f, 0.5f, 0.5f, 0.5f,
};

// Values that lie on a straight line of the script: a rest line between pulses, or a pulse's fall from its peak
// to the rest line where a key of another component sits on the way. The script writes them to four decimals;
// they are computed here from the lines' named end points, so that moving a point moves every value on its lines.
struct LinePoint {
    double time;
    double value;
};

constexpr double onLine(LinePoint from, LinePoint to, double t) {
    return from.value + (to.value - from.value) * (t - from.time) / (to.time - from.time);
}

// Rounded half up to four decimals (the values here are positive), as the nearest float to that decimal.
constexpr float fourDecimals(double value) {
    return static_cast<float>(static_cast<long long>(value * 10000.0 + 0.5)) / 10000.0f;
}

// A pulse: its peak key (the second of a step pair), then a straight fall to the rest line, reached at restTime.
struct Pulse {
    double peakTime;
    float peak;
    double restTime;
};

// Where the first bound rests between its pulses in the second beat phase: on straight lines through these.
inline constexpr LinePoint kFirstBoundRestStart{128.0, 1.9};
inline constexpr LinePoint kFirstBoundRestLowest{146.0, 1.5};
inline constexpr LinePoint kFirstBoundRestEnd{159.75, 1.7};

constexpr double firstBoundRestLine(double t) {
    return t <= kFirstBoundRestLowest.time ? onLine(kFirstBoundRestStart, kFirstBoundRestLowest, t)
                                           : onLine(kFirstBoundRestLowest, kFirstBoundRestEnd, t);
}
constexpr float firstBoundRest(double t) { return fourDecimals(firstBoundRestLine(t)); }

// Where the third bound rests late in the second beat phase: raised to 6.1 until 156.25 s, then on a straight line
// back to 6 at 160 s.
inline constexpr LinePoint kThirdBoundRaisedRestEnd{156.25, 6.1};
inline constexpr LinePoint kThirdBoundRestBack{160.0, 6.0};

constexpr double thirdBoundRestLine(double t) {
    return t <= kThirdBoundRaisedRestEnd.time ? kThirdBoundRaisedRestEnd.value
                                              : onLine(kThirdBoundRaisedRestEnd, kThirdBoundRestBack, t);
}
constexpr float thirdBoundRest(double t) { return fourDecimals(thirdBoundRestLine(t)); }

// The pulses whose fall passes keys of another component.
inline constexpr Pulse kPulseAt135_75{plusStep(135.75), 2.6f, 136.5};
inline constexpr Pulse kPulseAt143_75{plusStep(143.75), 2.6f, 144.5};
inline constexpr Pulse kPulseAt147{plusStep(147), 3.8f, 147.75};
inline constexpr Pulse kPulseAt151_75{plusStep(151.75), 2.6f, 152.5};
inline constexpr Pulse kFirstBoundPulses[] = {kPulseAt135_75, kPulseAt143_75, kPulseAt147, kPulseAt151_75};
inline constexpr Pulse kThirdBoundPulses[] = {{plusStep(154.5), 7.5f, 155.25}};

// A bound at a key time between its pulses' step pairs: at the peak or on the fall of the pulse the time lies in,
// else on the rest line.
template <std::size_t PulseCount>
constexpr float boundAt(const Pulse (&pulses)[PulseCount], double (*restLine)(double), double t) {
    for (const Pulse& pulse : pulses) {
        if (t >= pulse.peakTime && t < pulse.restTime) {
            return fourDecimals(onLine({pulse.peakTime, pulse.peak}, {pulse.restTime, restLine(pulse.restTime)}, t));
        }
    }
    return fourDecimals(restLine(t));
}
constexpr float firstBoundAt(double t) { return boundAt(kFirstBoundPulses, firstBoundRestLine, t); }
constexpr float thirdBoundAt(double t) { return boundAt(kThirdBoundPulses, thirdBoundRestLine, t); }

// Marks a first or third radius in the table below that lies on a line: no value is written, it is computed from
// the key's time.
inline constexpr float kOnLine = std::numeric_limits<float>::quiet_NaN();

// The radii as keyed, with each marked value computed.
template <std::size_t Size>
constexpr std::array<float, Size> withValuesOnLines(const float (&keyed)[Size]) {
    constexpr std::size_t kRow = 4;  // time, x, y, z
    static_assert(Size % kRow == 0);
    std::array<float, Size> keys{};
    for (std::size_t i = 0; i < Size; ++i) keys[i] = keyed[i];
    const auto marked = [](float value) { return value != value; };  // only the mark is not equal to itself
    for (std::size_t row = 0; row < Size; row += kRow) {
        if (marked(keys[row + 1])) keys[row + 1] = firstBoundAt(keys[row]);
        if (marked(keys[row + 3])) keys[row + 3] = thirdBoundAt(keys[row]);
    }
    return keys;
}

// Radii (x, y, z) of the three bounding spheres before scaling. x and z pulse on the beats: a step pair up to a
// peak, then a straight fall back to rest within 0.25 to 1 s (or by the next pulse). From 128 s x rests on the lines
// above, and z rests at 6, at 6.1 around 154-156 s and then on its line back to 6; the values on those lines and
// on the falls are marked kOnLine.
inline constexpr float kOrvanthSize123AsKeyed[] = {
    // Growth of the third bound.
    0.0f, 0.0f, 0.0f, 0.0f,
    72.0f, 0.0f, 0.0f, 0.0f,
    80.0f, 0.0f, 0.0f, 2.0f,
    88.0f, 0.0f, 0.0f, 4.0f,
    92.0f, 0.0f, 0.0f, 5.0f,
    96.0f, 0.0f, 0.0f, 6.0f,
    // First beat phase: y eases and swells, x pulses.
    plusStep(96), 0.0f, 6.05f, 6.0f,
    99.0f, 0.0f, 6.0313f, 6.0f,
    plusStep(99), 11.9f, 6.0312f, 6.0f,
    100.0f, 0.0f, 6.025f, 6.0f,
    103.0f, 0.0f, 6.0063f, 6.0f,
    plusStep(103), 10.3f, 6.0062f, 6.0f,
    103.75f, 0.0f, 6.0016f, 6.0f,
    plusStep(103.75), 10.3f, 6.0016f, 6.0f,
    104.0f, 6.8668f, 6.0f, 6.0f,
    104.5f, 0.0f, 5.875f, 6.0f,
    106.0f, 0.0f, 5.5f, 6.0f,
    107.0f, 0.0f, 5.5f, 6.0f,
    plusStep(107), 6.1f, 5.5f, 6.0f,
    108.0f, 0.0f, 5.5f, 6.0f,
    110.0f, 0.0f, 5.5f, 6.0f,
    111.0f, 0.0f, 5.75f, 6.0f,
    plusStep(111), 6.1f, 5.75f, 6.0f,
    111.75f, 0.1f, 5.9375f, 6.0f,
    plusStep(111.75), 6.1f, 5.9375f, 6.0f,
    112.0f, 0.0f, 6.0f, 6.0f,
    115.0f, 0.0f, 5.625f, 6.0f,
    plusStep(115), 10.3f, 5.625f, 6.0f,
    116.0f, 0.0f, 5.5f, 6.0f,
    119.0f, 0.0f, 5.5f, 6.0f,
    plusStep(119), 6.1f, 5.5f, 6.0f,
    120.0f, 0.0f, 5.5f, 6.0f,
    plusStep(120), 5.4f, 5.5f, 6.0f,
    121.0f, -0.1f, 5.5f, 6.0f,
    122.0f, -0.05f, 5.5f, 6.0f,
    123.0f, 0.0f, 5.5f, 6.0f,
    plusStep(123), 6.1f, 5.5f, 6.0f,
    124.0f, 0.0f, 5.5f, 6.0f,
    126.0f, 0.0f, 5.5f, 6.0f,
    127.0f, 0.0f, 5.75f, 6.0f,
    plusStep(127), 6.2f, 5.75f, 6.0f,
    127.75f, 0.0f, 5.9375f, 6.0f,
    plusStep(127.75), 5.4f, 5.9375f, 6.0f,
    128.0f, 0.0f, 6.0f, 6.0f,
    // Second beat phase: x and z pulse from their rests, y steps up at 144 s.
    plusStep(128), kOnLine, 5.9f, 6.0f,
    plusFrame(128), kOnLine, 5.9f, 6.0f,
    plusFrameStep(128), kOnLine, 5.9f, 8.0f,
    128.25f, kOnLine, 5.9f, 6.0f,
    plusStep(128.25), kOnLine, 5.9f, 7.2f,
    129.0f, kOnLine, 5.9f, 6.0f,
    131.0f, kOnLine, 5.9f, 6.0f,
    plusStep(131), 3.8f, 5.9f, 6.0f,
    131.75f, kOnLine, 5.9f, 6.0f,
    135.0f, kOnLine, 5.9f, 6.0f,
    plusStep(135), 3.0f, 5.9f, 6.0f,
    135.75f, kOnLine, 5.9f, 6.0f,
    plusStep(135.75), kOnLine, 5.9f, 6.0f,
    136.0f, kOnLine, 5.9f, 6.0f,
    plusStep(136), kOnLine, 5.9f, 8.0f,
    136.25f, kOnLine, 5.9f, 6.0f,
    plusStep(136.25), kOnLine, 5.9f, 7.2f,
    136.5f, kOnLine, 5.9f, 6.8f,
    137.0f, kOnLine, 5.9f, 6.0f,
    139.0f, kOnLine, 5.9f, 6.0f,
    plusStep(139), 3.8f, 5.9f, 6.0f,
    139.75f, kOnLine, 5.9f, 6.0f,
    143.0f, kOnLine, 5.9f, 6.0f,
    plusStep(143), 3.0f, 5.9f, 6.0f,
    143.75f, kOnLine, 5.9f, 6.0f,
    plusStep(143.75), kOnLine, 5.9f, 6.0f,
    144.0f, kOnLine, 5.9f, 6.0f,
    plusStep(144), kOnLine, 6.1f, 8.0f,
    144.25f, kOnLine, 6.1f, 6.0f,
    plusStep(144.25), kOnLine, 6.1f, 7.2f,
    144.5f, kOnLine, 6.1f, 6.8f,
    145.0f, kOnLine, 6.1f, 6.0f,
    146.0f, kOnLine, 6.1f, 6.0f,
    147.0f, kOnLine, 6.1f, 6.0f,
    plusStep(147), kOnLine, 6.1f, 6.0f,
    147.25f, kOnLine, 6.1f, 6.0f,
    plusStep(147.25), kOnLine, 6.1f, 6.6f,
    147.75f, kOnLine, 6.1f, 6.2f,
    148.0f, kOnLine, 6.1f, 6.0f,
    plusStep(148), kOnLine, 6.1f, 8.0f,
    148.25f, kOnLine, 6.1f, 6.0f,
    plusStep(148.25), kOnLine, 6.1f, 7.2f,
    149.0f, kOnLine, 6.1f, 6.0f,
    151.0f, kOnLine, 6.1f, 6.0f,
    plusStep(151), 3.0f, 6.1f, 6.0f,
    151.75f, kOnLine, 6.1f, 6.0f,
    plusStep(151.75), kOnLine, 6.1f, 6.0f,
    152.0f, kOnLine, 6.1f, 6.0f,
    plusStep(152), kOnLine, 6.1f, 8.0f,
    152.25f, kOnLine, 6.1f, 6.0f,
    plusStep(152.25), kOnLine, 6.1f, 7.2f,
    152.5f, kOnLine, 6.1f, 6.8f,
    153.0f, kOnLine, 6.1f, 6.0f,
    153.5f, kOnLine, 6.1f, 6.0f,
    plusStep(153.5), kOnLine, 6.1f, 6.8f,
    154.25f, kOnLine, 6.1f, kOnLine,
    154.5f, kOnLine, 6.1f, kOnLine,
    plusStep(154.5), kOnLine, 6.1f, kOnLine,
    155.0f, kOnLine, 6.1f, kOnLine,
    155.25f, 3.4f, 6.1f, kOnLine,
    plusStep(155.25), 3.4f, 6.1f, 6.6f,
    156.0f, kOnLine, 6.1f, kOnLine,
    plusStep(156), kOnLine, 6.1f, 8.0f,
    156.25f, kOnLine, 6.1f, kOnLine,
    plusStep(156.25), kOnLine, 6.1f, 7.2f,
    157.0f, kOnLine, 6.1f, kOnLine,
    157.5f, kOnLine, 6.1f, kOnLine,
    plusStep(157.5), kOnLine, 6.1f, 7.0f,
    158.25f, kOnLine, 6.1f, kOnLine,
    158.5f, kOnLine, 6.1f, kOnLine,
    plusStep(158.5), 2.3f, 6.1f, kOnLine,
    159.0f, kOnLine, 6.1f, kOnLine,
    plusStep(159), 2.8f, 6.1f, kOnLine,
    159.75f, kOnLine, 6.1f, kOnLine,
    160.0f, 3.8f, 6.1f, kOnLine,
    // Calm phase, fade-out, greetings.
    plusStep(160), 6.1f, 7.3f, 6.0f,
    162.0f, 6.1f, 6.6f, 6.0f,
    168.0f, 6.1f, 6.0f, 6.0f,
    192.0f, 6.1f, 6.0f, 6.0f,
    197.0f, 6.04f, 6.0f, 6.5f,
    200.0f, 6.0f, 6.0f, 6.5f,
    204.0f, 6.0f, 6.0f, 6.5f,
    206.0f, 5.88f, 6.0f, 6.5f,
    212.0f, 5.5f, 6.0f, 6.5f,
    219.0f, 5.65f, 6.0f, 6.5f,
    minusFrame(236), 6.0f, 6.0f, 6.5f,
    238.0f, 6.0f, 6.0f, 6.5f,
};
inline constexpr std::array kOrvanthSize123 = withValuesOnLines(kOrvanthSize123AsKeyed);

// The two factors of the tongue join.
inline constexpr float kOrvanthTongue[] = {
    0.0f, 1.0f, 1.0f,
    128.0f, 1.0f, 1.0f,
    plusStep(128), 0.6f, 1.0f,
    plusFrame(128), 0.6f, 1.0f,
    plusFrameStep(128), 0.6f, 0.3f,
    144.0f, 0.6f, 0.3f,
    plusStep(144), 0.4f, 0.3f,
    160.0f, 0.4f, 0.3f,
    plusStep(160), 1.0f, 1.0f,
    minusFrame(236), 1.0f, 1.0f,
};

// Polar repetition values of the two repeated parts.
inline constexpr float kOrvanthReps12[] = {
    0.0f, 3.0f, 3.0f,
    64.0f, 3.0f, 3.0f,
    72.0f, 3.0f, 6.0f,
    minusFrame(236), 3.0f, 6.0f,
};

// Declared by the scene program but not read.
inline constexpr float kOrvanthRgb[] = {
    0.0f, 1.0f, 1.0f, 1.0f,
    minusFrame(236), 1.0f, 1.0f, 1.0f,
};

// Turn of the second repeated part in units of pi: ramps over each section of the first beat phase and snaps
// back, then jumps on the beats.
inline constexpr float kOrvanthTransform[] = {
    0.0f, 0.3f,
    8.0f, 0.3f,
    16.0f, 0.3f,
    24.0f, 0.3f,
    32.0f, 0.3f,
    40.0f, 0.3f,
    48.0f, 0.3f,
    plusStep(48), 0.3f,
    56.0f, 0.3f,
    plusStep(56), 0.3f,
    minusFrame(64), 0.3f,
    minusFrame(72), 0.3f,
    90.25f, 0.3f,
    96.0f, 0.3f,
    plusStep(96), 0.0f,
    104.0f, 0.6f,
    plusStep(104), 0.0f,
    112.0f, 0.6f,
    plusStep(112), 0.0f,
    112.25f, 0.0f,
    120.0f, 0.6f,
    plusStep(120), 0.0f,
    120.25f, 0.0f,
    128.0f, 0.6f,
    plusStep(128), 0.0f,
    131.0f, 0.2f,
    plusStep(131), 0.3f,
    131.25f, 0.25f,
    136.0f, 0.3f,
    plusStep(136), 0.0f,
    139.0f, 0.2f,
    plusStep(139), 0.3f,
    139.25f, 0.25f,
    144.0f, 0.3f,
    plusStep(144), 0.2f,
    144.25f, 0.3f,
    plusStep(144.25), 0.2f,
    145.0f, 0.3f,
    152.0f, 0.3f,
    plusStep(152), 0.2f,
    152.25f, 0.3f,
    plusStep(152.25), 0.2f,
    153.0f, 0.3f,
    159.75f, 0.3f,
    160.0f, 0.1f,
    164.0f, 0.3f,
    168.0f, 0.1f,
    172.0f, 0.3f,
    176.0f, 0.1f,
    178.0f, 0.3f,
    181.0f, 0.1f,
    183.0f, 0.3f,
    185.0f, 0.1f,
    187.0f, 0.3f,
    189.0f, 0.1f,
    192.0f, 0.35f,
    210.0f, 0.3f,
};

// Size offset of the octahedral part: held at 0.3, shrinking to 0 over 168-210 s.
inline constexpr float kOrvanthMod1[] = {
    plusFrame(0), 0.3f,
    8.0f, 0.3f,
    16.0f, 0.3f,
    24.0f, 0.3f,
    32.0f, 0.3f,
    40.0f, 0.3f,
    48.0f, 0.3f,
    56.0f, 0.3f,
    64.0f, 0.3f,
    72.0f, 0.3f,
    80.0f, 0.3f,
    88.0f, 0.3f,
    96.0f, 0.3f,
    104.0f, 0.3f,
    112.0f, 0.3f,
    120.0f, 0.3f,
    128.0f, 0.3f,
    136.0f, 0.3f,
    144.0f, 0.3f,
    152.0f, 0.3f,
    160.0f, 0.3f,
    168.0f, 0.3f,
    210.0f, 0.0f,
};

}  // namespace orvanth::keys
