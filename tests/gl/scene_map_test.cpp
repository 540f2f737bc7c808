// The scene distance field, evaluated on the GL and read back.
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/gl_context.h"
#include "tests/support/shader_probe.h"

namespace orvanth::test {
namespace {

constexpr float kPi = 3.14159265f;

// The reference setting: the faceted pair at (2, -2, 3), the sculpture at the origin at half scale.
Uniforms referenceUniforms() {
    Uniforms u = zeroSceneUniforms();
    setUniform(u, "prim_2_pos_scale", {2, -2, 3, 0});
    setUniform(u, "orvanth_pos_scale", {0, 0, 0, 0.5f});
    setUniform(u, "orvanth_size_1_2_3", {6, 6, 6});
    setUniform(u, "orvanth_rot_1_2", {0.5f, 0.5f, 0.5f, 0.5f});
    setUniform(u, "orvanth_reps_1_2", {3, 3});
    setUniform(u, "orvanth_tongue", {1, 1});
    return u;
}

// Distance, material, and the distance of the one-argument form.
const char* const kMapBody = "float m = -1.0; float d = map(a.xyz, m); result = vec4(d, m, map(a.xyz), 0);";

TEST(SceneMap, ReferencePointsGiveTheirDistanceAndMaterial) {
    ORVANTH_REQUIRE_GL();
    ShaderProbe probe(kMapBody);
    expectResults(probe,
                  {
                      {"centre of the faceted pair: both pair tests fire", {2, -2, 3}, {}, {-0.45f, 1, -0.45f}, 3},
                      {"inside the floor where the noise is 0", {-6.6f, -6.6f, -6.6f}, {}, {-0.6f, 8, -0.6f}, 3},
                      {"top face of the stair block", {0, -5, 2}, {}, {0, 6, 0}, 3},
                      {"inside the sculpture", {0, 0.3f, 0.2f}, {}, {-0.019481f, 3, -0.019481f}, 3},
                      {"inside a block of the scenery ring", {7, -5.5f, 0}, {}, {-0.14f, 2, -0.14f}, 3},
                      {"the faceted pair's surface outside the groove", {2.379f, -1.96f, 3.355f}, {},
                       {-0.009022f, 4, -0.009022f}, 3},
                  },
                  2e-5f, referenceUniforms());
}

TEST(SceneMap, ComponentsAtTheReferencePoints) {
    ORVANTH_REQUIRE_GL();
    ShaderProbe probe(R"(
        if (b.x == 0.0) result.xyz = facetedPair(a.xyz);
        if (b.x == 1.0) result.xyz = sculptureParts(a.xyz);
        if (b.x == 2.0) result.x = floorMain(a.xyz);
        if (b.x == 3.0) result.x = stairBlock(a.xyz);
        if (b.x == 4.0) result.x = sceneryRing(a.xyz);
    )");
    expectResults(probe,
                  {
                      {"faceted pair centre: main_shape_2, main_shape_3, groove join", {2, -2, 3}, {0},
                       {-0.425f, -0.5f, -0.45f}, 3},
                      {"sculpture parts inside it", {0, 0.3f, 0.2f}, {1}, {0.222810f, -0.397927f, -0.019481f}, 3},
                      {"floor where fbm is 0", {-6.6f, -6.6f, -6.6f}, {2}, {-0.6f}},
                      {"stair block top face", {0, -5, 2}, {3}, {0}},
                      {"stair block straight above", {0, 2, 0}, {3}, {7.0f}},
                      {"stair block on a step of its seam", {3.5f, -5.2f, 0}, {3}, {0.05f}},
                      // The inner cube's inside is 5.5 from its faces although a block encloses the point.
                      {"scenery ring at the inner cube's centre", {0, -5, 0}, {4}, {5.5f}},
                  },
                  2e-5f, referenceUniforms());
    // The floor relief lies between y = -6 and -6 - 0.15 * 0.875.
    const std::vector<Vec4> heights = probe.run({{{1.3f, -6, 7.1f}, {2}}, {{-4, -6, 0.4f}, {2}}}, referenceUniforms());
    for (const Vec4& h : heights) {
        EXPECT_GE(h[0], 0.0f);
        EXPECT_LT(h[0], 0.15f * 0.875f);
    }
}

TEST(SceneMap, TheSceneryReliefSwellsWithTime) {
    ORVANTH_REQUIRE_GL();
    ShaderProbe probe("result.x = sceneryRing(a.xyz); result.y = iGlobalTime;");
    struct TimeCase {
        float time;
        float expected;  // at a point on a block near the dodecahedron's surface
    };
    for (const TimeCase& c : {TimeCase{1.5f * kPi, 0.049881f},  // s_time 0: no relief
                              TimeCase{0.5f * kPi, -0.015119f}, // s_time 1: raised by up to 0.065
                              TimeCase{0.0f, 0.017381f}}) {     // s_time 0.5
        Uniforms u = referenceUniforms();
        setUniform(u, "timerCHOP", {c.time});
        const std::vector<Vec4> r = probe.run({{{6.475f, -6.59f, 0.031f}, {}}, {{7, -5.5f, 0}, {}}}, u);
        EXPECT_NEAR(r[0][0], c.expected, 2e-5f) << "time " << c.time;
        EXPECT_NEAR(r[1][0], -0.14f, 2e-5f) << "a block's inside, far from the relief, at time " << c.time;
        EXPECT_EQ(r[0][1], c.time) << "iGlobalTime follows timerCHOP";
    }
}

// A component that merely equals the running distance does not take over.
TEST(SceneMap, TiesKeepTheEarlierChoice) {
    ORVANTH_REQUIRE_GL();
    ShaderProbe probe(kMapBody);
    // The sculpture at scale 0 is its centre point: placed on the stair block's top face its distance there is
    // exactly 0, as is the stair block's; torus_disp_3 > torus_disp_2 gives it material 3.
    Uniforms onStairs = referenceUniforms();
    setUniform(onStairs, "orvanth_pos_scale", {0, -5, 2, 0});
    setUniform(onStairs, "orvanth_size_1_2_3", {0, 0, 0});
    setUniform(onStairs, "orvanth_rot_1_2", {0, 0, 0, 0});
    setUniform(onStairs, "orvanth_tongue", {0, 0});
    expectResults(probe, {{"sculpture and stair block both 0", {0, -5, 2}, {}, {0, 3}, 2}}, 0.0f, onStairs);
    Uniforms above = onStairs;
    setUniform(above, "orvanth_pos_scale", {0, -4.99f, 2, 0});
    expectResults(probe, {{"the sculpture a little above: the stair block is nearer", {0, -5, 2}, {}, {0, 6}, 2}},
                  0.0f, above);

    // At scale 0 torus_disp_2 and torus_disp_3 are both the distance to the centre: equal, so material 1 stays.
    Uniforms high = referenceUniforms();
    setUniform(high, "orvanth_pos_scale", {0, 30, 0, 0});
    setUniform(high, "orvanth_mod_1", {0.3f});
    setUniform(high, "orvanth_transform", {0.3f});
    expectResults(probe,
                  {
                      {"above the centre", {0, 31, 0}, {}, {0.95f, 1}, 2},
                      {"beside the centre", {0.3f, 30.4f, -0.2f}, {}, {0.488516f, 1}, 2},
                      {"below the centre", {-1, 29, 0.5f}, {}, {1.45f, 1}, 2},
                  },
                  2e-5f, high);
}

Uniforms scaleZeroUniforms(float scale) {
    Uniforms u = referenceUniforms();
    setUniform(u, "orvanth_pos_scale", {0, 0, 0, scale});
    setUniform(u, "orvanth_reps_1_2", {3, 6});
    setUniform(u, "orvanth_mod_1", {0.3f});
    setUniform(u, "orvanth_transform", {0.3f});
    return u;
}

// While the sculpture's scale is 0 its folds have cells of size 0; nothing undefined may come out, and every part
// stays at least as far as the sculpture's centre point.
TEST(SceneMap, ZeroScaleSculptureStaysFiniteAndNoNearerThanItsCentre) {
    ORVANTH_REQUIRE_GL();
    ShaderProbe probe(R"(
        float m = -1.0;
        float d = map(a.xyz, m);
        vec3 parts = sculptureParts(a.xyz);
        float centre = length(a.xyz);
        bool finite = !(isnan(d) || isinf(d) || any(isnan(parts)) || any(isinf(parts)));
        result = vec4(finite ? 1.0 : 0.0, m, min(min(parts.x, parts.y), parts.z) - centre, d);
    )");
    std::vector<ProbeCase> cases;
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            for (int k = 0; k < 12; ++k) {
                cases.push_back({{static_cast<float>(i) * 0.5f - 2.75f, static_cast<float>(j) * 0.5f - 2.75f,
                                  static_cast<float>(k) * 0.5f - 2.75f}, {}});
            }
        }
    }
    // The centre, the axis of the polar folds and the planes of the mirror folds.
    for (float y : {0.0f, 0.5f, -1.0f, 3.0f}) cases.push_back({{0, y, 0}, {}});
    cases.push_back({{0.7f, 0, 0}, {}});
    cases.push_back({{0, 0, -0.7f}, {}});
    const std::set<float> materials = {1, 2, 3, 4, 6, 8};
    for (float scale : {0.0f, -0.0f}) {
        const std::vector<Vec4> r = probe.run(cases, scaleZeroUniforms(scale));
        for (size_t i = 0; i < r.size(); ++i) {
            const Vec4& p = cases[i].a;
            const std::string where = "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " +
                                      std::to_string(p[2]) + ") at scale " + std::to_string(scale);
            EXPECT_EQ(r[i][0], 1.0f) << "finite at " << where;
            EXPECT_EQ(materials.count(r[i][1]), 1u) << "material " << r[i][1] << " at " << where;
            EXPECT_GE(r[i][2], -1e-6f) << where;
        }
    }
}

// A bounding radius below zero keeps its part at least |radius| beyond the distance to the centre.
TEST(SceneMap, NegativeBoundingRadiiLeaveNoSurface) {
    ORVANTH_REQUIRE_GL();
    ShaderProbe probe("result.xyz = sculptureParts(a.xyz) - length(a.xyz);");
    Uniforms u = referenceUniforms();
    setUniform(u, "orvanth_size_1_2_3", {-1, -2, 6});
    setUniform(u, "orvanth_pos_scale", {0, 0, 0, 0.5f});
    Uniforms flipped = u;  // the sculpture turned inside out by a negative scale
    setUniform(flipped, "orvanth_size_1_2_3", {6, 1, 2});
    setUniform(flipped, "orvanth_pos_scale", {0, 0, 0, -0.6f});
    std::vector<ProbeCase> cases;
    for (int i = 0; i < 64; ++i) {
        const float t = static_cast<float>(i);
        cases.push_back({{std::sin(t) * 1.7f, std::cos(t * 0.7f) * 1.3f, std::sin(t * 1.3f) * 0.9f}, {}});
    }
    const std::vector<Vec4> r = probe.run(cases, u);
    const std::vector<Vec4> rf = probe.run(cases, flipped);
    const float flippedRadii[3] = {3.6f, 0.6f, 1.2f};
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_GE(r[i][0], 0.5f - 1e-5f) << "case " << i;
        EXPECT_GE(r[i][1], 1.0f - 1e-5f) << "case " << i;
        for (size_t k = 0; k < 3; ++k) EXPECT_GE(rf[i][k], flippedRadii[k] - 1e-5f) << "case " << i;
    }
}

// Uniforms the scene declares but does not read change nothing.
TEST(SceneMap, UnreadUniformsChangeNothing) {
    ORVANTH_REQUIRE_GL();
    ShaderProbe probe(kMapBody);
    std::vector<ProbeCase> cases;
    for (int i = 0; i < 40; ++i) {
        const float t = static_cast<float>(i);
        cases.push_back({{std::sin(t) * 4.0f, std::cos(t * 0.3f) * 4.0f - 2.0f, std::sin(t * 0.9f) * 4.0f}, {}});
    }
    Uniforms base = referenceUniforms();
    setUniform(base, "prim_2_rot", {0.3f, 0.7f, 0, 0});
    Uniforms changed = base;
    setUniform(changed, "orvanth_rot_all", {0.4f, -2});
    setUniform(changed, "orvanth_rgb", {0.1f, 0.2f, 0.3f});
    setUniform(changed, "prim_2_mix", {1, 2, 3, 4});
    setUniform(changed, "prim_2_pos_scale", {2, -2, 3, 7});
    setUniform(changed, "prim_2_rot", {0.3f, 0.7f, 0.9f, -1.1f});
    setUniform(changed, "intro_shoutOut", {3, 9});
    const std::vector<Vec4> r = probe.run(cases, base);
    const std::vector<Vec4> rc = probe.run(cases, changed);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(r[i][0], rc[i][0]) << "case " << i;
        EXPECT_EQ(r[i][1], rc[i][1]) << "case " << i;
    }
}

// map() weighs the floor against the nearest component so far and stops its relief early where the floor cannot
// win: wherever it could, the value is the floor's to the bit; elsewhere it stays at least the nearest distance
// (so the floor still loses) and never exceeds the full floor.
TEST(SceneMap, TheFloorAgainstTheNearestIsExactWhereverItCouldWin) {
    ORVANTH_REQUIRE_GL();
    ShaderProbe probe("result = vec4(floorMain(a.xyz), floorAgainst(a.xyz, b.x), a.y + 6.0, 0);");
    std::vector<ProbeCase> cases;
    for (float y : {-6.3f, -6.1f, -6.0f, -5.93f, -5.5f, -2.0f}) {
        for (int i = 0; i < 24; ++i) {
            const Vec4 point{-7.3f + 0.61f * static_cast<float>(i), y, 3.1f - 0.37f * static_cast<float>(i), 0};
            const float plane = y + 6.0f;
            for (float nearest : {plane - 0.2f, plane - 1e-4f, plane, plane + 0.01f, plane + 0.05f, plane + 0.2f}) {
                cases.push_back({point, {nearest, 0, 0, 0}});
            }
        }
    }
    ASSERT_TRUE(probe.program().linked()) << probe.program().log();
    const std::vector<Vec4> results = probe.run(cases, referenceUniforms());
    int cut = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const float full = results[i][0];
        const float against = results[i][1];
        const float plane = results[i][2];
        const float nearest = cases[i].b[0];
        SCOPED_TRACE("point (" + std::to_string(cases[i].a[0]) + ", " + std::to_string(cases[i].a[1]) + ", " +
                     std::to_string(cases[i].a[2]) + "), nearest " + std::to_string(nearest));
        if (plane < nearest) {
            EXPECT_EQ(std::memcmp(&against, &full, sizeof(float)), 0) << against << " against " << full;
        } else {
            ++cut;
            EXPECT_GE(against, nearest);
            EXPECT_LE(against, full);
        }
    }
    EXPECT_GT(cut, 0);
    EXPECT_LT(cut, static_cast<int>(cases.size()));
}

}  // namespace
}  // namespace orvanth::test
