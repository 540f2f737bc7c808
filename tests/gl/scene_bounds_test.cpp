// The components' lower bounds and the reduced forms of map() the march uses, evaluated on the GL: each bound at
// or below its component's value, and each reduced form equal to map() bit for bit wherever it vouches for its
// result. Points come from the script's own settings, spread around every component: inside, near the surfaces,
// and far off.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/parameter_tracks.h"
#include "tests/support/gl_context.h"
#include "tests/support/shader_probe.h"

namespace orvanth::test {
namespace {

// The uniforms of the scene program at script time t, as the demo uploads them.
Uniforms scriptUniforms(float t) {
    Uniforms u = zeroSceneUniforms();
    setUniform(u, "timerCHOP", {t});
    for (const ParameterTrack& track : kParameterTracks) {
        const TrackValue value = EvaluateTrack(track, t);
        setUniform(u, track.name,
                   std::vector<float>(value.values.begin(), value.values.begin() + track.componentCount));
    }
    return u;
}

Vec4 valueOf(const Uniforms& u, const std::string& name) {
    Vec4 v{};
    for (const UniformValue& uniform : u) {
        if (uniform.name != name) continue;
        for (std::size_t i = 0; i < uniform.values.size(); ++i) v[i] = uniform.values[i];
    }
    return v;
}

// Script times whose settings differ: the sculpture at scale 0, growing, pulsing, inside out; the pair near and
// far; the relief of the scenery blocks high and low.
const float kTimes[] = {0.0f, 9.0f, 46.0f, 60.0f, 64.0f, 68.0f, 99.25f, 105.5f, 131.1f, 150.0f, 185.0f, 219.0f, 240.0f};

// Points in a box of half-sizes `extent` around `centre`, in nested boxes from an eighth of it to all of it (so
// that points fall inside, near and far from the surfaces around the centre), plus the centre itself.
void addAround(std::vector<ProbeCase>& cases, std::mt19937& random, const Vec4& centre, const Vec4& extent,
               int count) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    cases.push_back({{centre[0], centre[1], centre[2], 0}, {}});
    for (int i = 0; i < count; ++i) {
        const float scale = static_cast<float>(1 + i % 8) / 8.0f;
        cases.push_back({{centre[0] + scale * extent[0] * unit(random), centre[1] + scale * extent[1] * unit(random),
                          centre[2] + scale * extent[2] * unit(random), 0},
                         {}});
    }
}

Vec4 cube(float halfSize) { return {halfSize, halfSize, halfSize, 0}; }

std::vector<ProbeCase> pointsFor(const Uniforms& u, std::mt19937& random) {
    std::vector<ProbeCase> cases;
    const Vec4 sculpture = valueOf(u, "orvanth_pos_scale");
    const Vec4 radii = valueOf(u, "orvanth_size_1_2_3");
    const float reach = std::max({std::abs(radii[0]), std::abs(radii[1]), std::abs(radii[2])}) *
                        std::abs(sculpture[3]);
    addAround(cases, random, sculpture, cube(std::max(reach * 1.3f, 0.5f)), 768);
    addAround(cases, random, valueOf(u, "prim_2_pos_scale"), cube(1.5f), 384);
    // Cells of the scenery ring, both cubes that keep it, the stair block.
    for (int i = -7; i <= 7; i += 2) {
        addAround(cases, random, {3.5f * static_cast<float>(i), -5.5f, 7.0f, 0}, cube(1.6f), 48);
        addAround(cases, random, {-7.0f, -5.5f, 3.5f * static_cast<float>(i), 0}, cube(1.6f), 48);
    }
    addAround(cases, random, {0.0f, -5.0f, 0.0f, 0}, cube(26.0f), 512);
    addAround(cases, random, {0.0f, -6.0f, 0.0f, 0}, cube(9.0f), 256);
    // A thin layer around the floor's relief.
    addAround(cases, random, {0.0f, -6.05f, 0.0f, 0}, {20.0f, 0.2f, 20.0f, 0}, 256);
    // Wherever the camera can look.
    addAround(cases, random, valueOf(u, "ro"), cube(40.0f), 512);
    return cases;
}

// Lanes of the probe: x bound - value (at or below 0 for every component, in the order sculpture, pair, ring,
// floor, one probe run each), or the forms' comparison.
const char* const kBoundsBody = R"(
    float material;
    float pairValue = min(facetedPair(a.xyz).x, facetedPair(a.xyz).y);
    result = vec4(sculptureBound(a.xyz) - sculptureNearest(a.xyz, material),
                  pairBound(a.xyz) - pairValue,
                  ringBound(a.xyz) - sceneryRing(a.xyz),
                  floorBound(a.xyz) - floorMain(a.xyz));
)";

const char* const kComponentNames[] = {"sculpture", "faceted pair", "scenery ring", "floor"};

TEST(SceneBounds, EachBoundIsAtOrBelowItsComponentAcrossTheScript) {
    ORVANTH_REQUIRE_GL();
    ShaderProbe probe(kBoundsBody);
    ASSERT_TRUE(probe.program().linked()) << probe.program().log();
    std::mt19937 random(21);
    int tight[4] = {};
    int total = 0;
    for (float t : kTimes) {
        const Uniforms u = scriptUniforms(t);
        const std::vector<ProbeCase> cases = pointsFor(u, random);
        const std::vector<Vec4> results = probe.run(cases, u);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_LE(results[i][k], 0.0f)
                    << kComponentNames[k] << " bound above its value by " << results[i][k] << " at " << t
                    << " s, point (" << cases[i].a[0] << ", " << cases[i].a[1] << ", " << cases[i].a[2] << ")";
                if (results[i][k] > -0.5f) ++tight[k];
            }
        }
        total += static_cast<int>(cases.size());
    }
    // A bound far below everywhere would leave nothing out: each comes within 0.5 of its value somewhere.
    for (int k = 0; k < 4; ++k) EXPECT_GT(tight[k], total / 100) << kComponentNames[k];
}

// x, y: map()'s distance and material; z, w: the form's, or NaN where it does not vouch for them.
const char* const kFormsBody = R"(
    float material;
    float d = map(a.xyz, material);
    float formMaterial;
    bool vouches = true;
    float formDistance;
    if (b.x == 0.0) formDistance = mapWithoutSculpture(a.xyz, formMaterial, vouches);
    if (b.x == 1.0) formDistance = mapWithoutSculptureOrPair(a.xyz, formMaterial, vouches);
    if (b.x == 2.0) formDistance = mapSculptureAndStairs(a.xyz, formMaterial, vouches);
    if (b.x == 3.0) formDistance = mapRingAndStairs(a.xyz, formMaterial, vouches);
    if (b.x == 4.0) formDistance = mapWithoutSculptureOrFloor(a.xyz, formMaterial, vouches);
    if (b.x == 5.0) formDistance = mapWithoutRingOrFloor(a.xyz, formMaterial, vouches);
    result = vec4(d, material, formDistance, formMaterial);
    if (!vouches) result.zw = vec2(uintBitsToFloat(0x7fc00000u));
)";

TEST(SceneBounds, EachFormOfMapIsMapBitForBitWhereItVouches) {
    ORVANTH_REQUIRE_GL();
    ShaderProbe probe(kFormsBody);
    ASSERT_TRUE(probe.program().linked()) << probe.program().log();
    std::mt19937 random(11);
    const char* const forms[] = {"without the sculpture",         "without the sculpture or the pair",
                                 "sculpture and stairs",          "scenery ring and stairs",
                                 "without the sculpture or floor", "without the ring or the floor"};
    for (int form = 0; form < static_cast<int>(std::size(forms)); ++form) {
        SCOPED_TRACE(forms[form]);
        int vouched = 0;
        int refused = 0;
        for (float t : kTimes) {
            const Uniforms u = scriptUniforms(t);
            std::vector<ProbeCase> cases = pointsFor(u, random);
            for (ProbeCase& c : cases) c.b[0] = static_cast<float>(form);
            const std::vector<Vec4> results = probe.run(cases, u);
            for (std::size_t i = 0; i < cases.size(); ++i) {
                const Vec4& r = results[i];
                if (r[2] != r[2]) {
                    ++refused;
                    continue;
                }
                ++vouched;
                EXPECT_EQ(std::memcmp(&r[0], &r[2], 2 * sizeof(float)), 0)
                    << "at " << t << " s, point (" << cases[i].a[0] << ", " << cases[i].a[1] << ", " << cases[i].a[2]
                    << "): map " << r[0] << " material " << r[1] << ", form " << r[2] << " material " << r[3];
            }
        }
        EXPECT_GT(vouched, 1000);
        EXPECT_GT(refused, 1000);
    }
}

}  // namespace
}  // namespace orvanth::test
