// The distance-field toolkit, evaluated on the GL and read back.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/gl_context.h"
#include "tests/support/shader_probe.h"

namespace orvanth::test {
namespace {

// Tolerance handed to expectResults where constants and a few arithmetic steps are compared; other
// tests pass their own figure.
constexpr float kTight = 1e-5f;
// The golden ratio, whose square is kPhi + 1. That is why the table rows below can write the
// larger component as kPhi + 1.
constexpr float kPhi = 1.6180340f;

// Order matters as much as content, because the solids pick their faces by index range: 0 to 2 are
// the axes, 3 to 6 the diagonals, 7 to 12 the kPhi + 1 rows and 13 to 18 the kPhi rows. Moving a
// row would change the shape of several solids at once.
TEST(Toolkit, DirectionTableHoldsTheNineteenUnitDirectionsInOrder) {
    ORVANTH_REQUIRE_GL();
    const float raw[19][3] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
        {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1},
        {0, 1, kPhi + 1}, {0, -1, kPhi + 1}, {kPhi + 1, 0, 1}, {-kPhi - 1, 0, 1}, {1, kPhi + 1, 0}, {-1, kPhi + 1, 0},
        {0, kPhi, 1}, {0, -kPhi, 1}, {1, 0, kPhi}, {-1, 0, kPhi}, {kPhi, 1, 0}, {-kPhi, 1, 0},
    };
    std::vector<ExpectedCase> cases;
    for (int i = 0; i < 19; ++i) {
        // The rows are written unnormalised, so each is divided by its length. Row 7 is (0, 1,
        // 2.618) with length 2.8025, which gives (0, 0.356822, 0.934172).
        const float n = std::sqrt(raw[i][0] * raw[i][0] + raw[i][1] * raw[i][1] + raw[i][2] * raw[i][2]);
        cases.push_back({"direction " + std::to_string(i), {static_cast<float>(i)}, {},
                         {raw[i][0] / n, raw[i][1] / n, raw[i][2] / n, 1.0f}, 4});
    }
    // The values the table is checked against by hand.
    cases.push_back({"element 3", {3}, {}, {0.57735f, 0.57735f, 0.57735f}, 3});
    cases.push_back({"element 7", {7}, {}, {0.0f, 0.356822f, 0.934172f}, 3});
    cases.push_back({"element 13", {13}, {}, {0.0f, 0.850651f, 0.525731f}, 3});
    // The fourth component carries the length, so an entry that is not a unit vector shows up
    // directly as something other than 1.
    ShaderProbe probe("vec3 v = GDFVectors[int(a.x)]; result = vec4(v, length(v));");
    expectResults(probe, cases, 2e-6f);
}

TEST(Toolkit, MacrosAndPrimitives) {
    ORVANTH_REQUIRE_GL();
    // The two inputs lie on either side of 0..1, so both ends of the clamp are exercised: 1.5
    // becomes 1 and -2 becomes 0.
    ShaderProbe macros("result = vec4(PI, PHI, TAU, saturate(a.x));");
    expectResults(macros, {{"PI, PHI, TAU, saturate(1.5)", {1.5f}, {}, {3.14159265f, 1.618034f, 6.2831853f, 1.0f}, 4},
                           {"saturate(-2)", {-2.0f}, {}, {3.14159265f, 1.618034f, 6.2831853f, 0.0f}, 4}},
                  kTight);

    // b holds half extents. Inside, the distance is minus the gap to the nearest face, so the thin
    // box gives -0.1 at its centre. Beyond an edge the excesses combine as a length: (1.25, 3)
    // exceeds (0.25, 2) by 1 on both axes, giving sqrt(2), where a largest-component distance
    // would give 1.
    ShaderProbe box("result.x = fBox(a.xyz, b.xyz);");
    expectResults(box,
                  {
                      {"centre of a thin box", {0, 0, 0}, {0.25f, 2, 0.1f}, {-0.1f}},
                      {"on its x face", {0.25f, 0.5f, 0}, {0.25f, 2, 0.1f}, {0.0f}},
                      {"one unit beyond its x face", {1.25f, 0, 0}, {0.25f, 2, 0.1f}, {1.0f}},
                      {"beyond an edge: Euclidean", {1.25f, 3, 0.05f}, {0.25f, 2, 0.1f}, {std::sqrt(2.0f)}},
                      {"inside near the y face", {0, -1.9f, 0}, {1, 2, 1}, {-0.1f}},
                  },
                  kTight);

    // Two independent functions share one probe. (3, 4, 0) has length 5, less the radius 2 gives
    // 3. vmax takes the largest signed component, not the largest magnitude: (5, -7, 2) gives 5.
    ShaderProbe sphere("result.x = fSphere(a.xyz, a.w); result.y = vmax(b.xyz);");
    expectResults(sphere,
                  {{"sphere outside, vmax", {3, 4, 0, 2}, {-1, 7, 2}, {3.0f, 7.0f}, 2},
                   {"sphere centre, vmax", {0, 0, 0, 1.5f}, {5, -7, 2}, {-1.5f, 5.0f}, 2}},
                  kTight);
}

// Shape index as used by geoCombo_1: 0 octahedron, 1 dodecahedron, 2 icosahedron, 3 truncated octahedron,
// 4 truncated icosahedron. Radius 0 gives the largest slab distance, which tells the direction sets apart.
TEST(Toolkit, FacetedSolidsUseTheirRangesOfTheDirectionTable) {
    ORVANTH_REQUIRE_GL();
    // a.w selects the solid and b.x is its radius, so one compiled shader serves all five
    // overloads without an exponent.
    ShaderProbe probe(R"(
        int index = int(a.w);
        if (index == 0) result.x = fOctahedron(a.xyz, b.x);
        if (index == 1) result.x = fDodecahedron(a.xyz, b.x);
        if (index == 2) result.x = fIcosahedron(a.xyz, b.x);
        if (index == 3) result.x = fTruncatedOctahedron(a.xyz, b.x);
        if (index == 4) result.x = fTruncatedIcosahedron(a.xyz, b.x);
    )");
    // This is element 13 of the direction table. A solid whose range includes it must give exactly
    // the full length 1 here, which holds for the dodecahedron and the truncated icosahedron.
    const Vec4 dodecaDirection{0.0f, 0.850651f, 0.525731f};
    std::vector<ExpectedCase> cases;
    // Largest |dot| of (1, 0, 0) with each solid's directions. Only the truncated octahedron
    // includes the axes and reaches 1; the diagonals give 1 / sqrt(3) = 0.577350. Both icosahedral
    // solids reach 0.934172 through the kPhi + 1 rows, so this point alone cannot separate them.
    const float onAxis[5] = {0.577350f, 0.850651f, 0.934172f, 1.0f, 0.934172f};
    // The second point separates what the first cannot: the icosahedron gives 0.794654 and the
    // truncated icosahedron 1. The octahedron's value is (0.850651 + 0.525731) / sqrt(3) =
    // 0.794654.
    const float onDodecaDirection[5] = {0.794654f, 1.0f, 0.794654f, 0.850651f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        const float index = static_cast<float>(i);
        cases.push_back({"solid " + std::to_string(i) + " at (1, 0, 0)", {1, 0, 0, index}, {0}, {onAxis[i]}});
        cases.push_back({"solid " + std::to_string(i) + " on a dodecahedron direction",
                         {dodecaDirection[0], dodecaDirection[1], dodecaDirection[2], index}, {0},
                         {onDodecaDirection[i]}});
        // At the centre every dot product is 0, so what remains is minus the radius, whatever the
        // direction set.
        cases.push_back({"solid " + std::to_string(i) + " centre", {0, 0, 0, index}, {0.8f}, {-0.8f}});
    }
    // The octahedron's surface: 0 at r times each of its four directions.
    const float r = 0.7f;
    // A diagonal has components of 1 / sqrt(3), so the point at distance r along it has components
    // d = 0.7 / 1.732051 = 0.404145. Its dot with that diagonal is r again, and the surface
    // distance is 0.
    const float d = r / std::sqrt(3.0f);
    // The fourth component stays 0 because the shader reads it as the solid's index, here the
    // octahedron.
    for (const Vec4& v : {Vec4{d, d, d, 0}, Vec4{-d, d, d, 0}, Vec4{d, -d, d, 0}, Vec4{d, d, -d, 0}}) {
        cases.push_back({"octahedron surface", v, {r}, {0.0f}});
    }
    expectResults(probe, cases, 2e-6f);
}

// The rounded forms: with exponent 2 the sum over each direction set is (count / 3) |p|^2 for any p, since every
// set here spreads evenly over the sphere (the axes give |p|^2).
TEST(Toolkit, RoundedSolidsTakeTheNormOfTheirSlabDistances) {
    ORVANTH_REQUIRE_GL();
    // result.y calls fGDF directly on entries 0 to 2, as a reference beside the solids. The end
    // index is inclusive: for (0.6, 0, 0.8) the three axes give 1 - 0.25 = 0.75, while leaving out
    // entry 2 would give 0.6 - 0.25.
    ShaderProbe probe(R"(
        int index = int(a.w);
        if (index == 0) result.x = fOctahedron(a.xyz, b.x, b.y);
        if (index == 1) result.x = fDodecahedron(a.xyz, b.x, b.y);
        if (index == 2) result.x = fIcosahedron(a.xyz, b.x, b.y);
        if (index == 3) result.x = fTruncatedOctahedron(a.xyz, b.x, b.y);
        if (index == 4) result.x = fTruncatedIcosahedron(a.xyz, b.x, b.y);
        result.y = fGDF(a.xyz, b.x, b.y, 0, 2);
    )");
    // Direction counts over 3: 4, 6, 10, 7 and 16. The point used with them has length 1, so the
    // icosahedron, for example, must give sqrt(10 / 3) - 0.25 = 1.575742. A range one entry too
    // long or short changes its count and fails.
    const float sums[5] = {4.0f / 3.0f, 2.0f, 10.0f / 3.0f, 7.0f / 3.0f, 16.0f / 3.0f};
    std::vector<ExpectedCase> cases;
    for (int i = 0; i < 5; ++i) {
        const float index = static_cast<float>(i);
        cases.push_back({"solid " + std::to_string(i) + ", e = 2", {0.6f, 0.0f, 0.8f, index}, {0.25f, 2.0f},
                         {std::sqrt(sums[i]) - 0.25f, 0.75f}, 2});
    }
    // (1, -1, 1) against the four diagonals: dots 1, -1, 3, -1 over sqrt(3); over the axes the e-norm of p.
    cases.push_back({"octahedron and axes, e = 4", {1, -1, 1, 0}, {0, 4},
                     {std::pow(84.0f / 9.0f, 0.25f), std::pow(3.0f, 0.25f)}, 2});
    // (1, -2, 0.5) against the four diagonals: dots 0.5, 2.5, 3.5, 1.5 (in magnitude) over sqrt(3).
    cases.push_back({"octahedron and axes, e = 1", {1, -2, 0.5f, 0}, {1, 1}, {8.0f / std::sqrt(3.0f) - 1, 2.5f}, 2});
    expectResults(probe, cases, 2e-5f);
}

TEST(Toolkit, RotationTurnsPairsClockwiseInTheOrderOfTheSwizzle) {
    ORVANTH_REQUIRE_GL();
    ShaderProbe pair("vec2 q = a.xy; pR(q, a.z); result.xy = q;");
    // The literal is rounded, so the cosine of a quarter turn is tiny rather than exactly 0; the
    // comparison needs a tolerance for that.
    const float quarter = 3.14159265f / 2.0f;
    expectResults(pair,
                  {
                      {"(1, 0) by a quarter turn", {1, 0, quarter}, {}, {0, -1}, 2},
                      {"(0, 1) by a quarter turn", {0, 1, quarter}, {}, {1, 0}, 2},
                      {"(1, 0) back by a quarter turn", {1, 0, -quarter}, {}, {0, 1}, 2},
                      {"(2, 0) by a half turn", {2, 0, 2 * quarter}, {}, {-2, 0}, 2},
                      {"no turn", {0.3f, -0.4f, 0}, {}, {0.3f, -0.4f}, 2},
                  },
                  kTight);
    // pR changes its argument in place, so passing a swizzle must write back to those two
    // components of q and leave the third alone.
    ShaderProbe swizzles(R"(
        vec3 q = a.xyz;
        if (b.x == 0.0) pR(q.xy, a.w);
        if (b.x == 1.0) pR(q.yx, a.w);
        if (b.x == 2.0) pR(q.yz, a.w);
        if (b.x == 3.0) pR(q.xz, a.w);
        result.xyz = q;
    )");
    // With yx the pair handed over is (0, 1), which turns to (1, 0) and is stored back as y = 1, x
    // = 0. The yz and xz cases keep 5 and 7 in the component that must not move, so a stray write
    // is visible.
    expectResults(swizzles,
                  {
                      {"xy", {1, 0, 0, quarter}, {0}, {0, -1, 0}, 3},
                      {"yx turns the other way", {1, 0, 0, quarter}, {1}, {0, 1, 0}, 3},
                      {"yz", {5, 1, 0, quarter}, {2}, {5, 0, -1}, 3},
                      {"xz", {1, 7, 0, quarter}, {3}, {0, 7, -1}, 3},
                  },
                  kTight);
}

// The fold returns the sector index and rewrites the point. With 3 sectors of 120 degrees, (0, 1)
// lies at 90 degrees; adding half a sector gives 150, so the index is 1, and the remainder 30 less
// 60 leaves -30 degrees, which is (0.866025, -0.5).
TEST(Toolkit, PolarFoldFindsSectorsAndFoldsIntoSectorZero) {
    ORVANTH_REQUIRE_GL();
    ShaderProbe probe("vec2 q = a.xy; float c = pModPolar(q, a.z); result = vec4(q, c, 0);");
    const float pi = 3.14159265f;
    // Just below the negative axis the raw index is negative. It is made positive once its
    // magnitude reaches half the count: -2 with 4 sectors becomes 2, -5 with 3 pi (half is 4.71)
    // becomes 5, but -1 with 3 (half is 1.5) stays. The origin cases pin a result because GLSL
    // leaves atan(0, 0) undefined.
    expectResults(probe,
                  {
                      {"3: on the first axis", {1, 0, 3}, {}, {1, 0, 0}, 3},
                      {"3: (0, 1)", {0, 1, 3}, {}, {0.866025f, -0.5f, 1}, 3},
                      {"4: below the negative axis", {-1, -0.01f, 4}, {}, {1, 0.01f, 2}, 3},
                      {"4: above the negative axis", {-1, 0.01f, 4}, {}, {1, -0.01f, 2}, 3},
                      {"3 (odd): below the negative axis keeps -1", {-1, -0.01f, 3}, {}, {0.508660f, -0.861025f, -1}, 3},
                      {"3 (odd): above the negative axis", {-1, 0.01f, 3}, {}, {0.508660f, 0.861025f, 1}, 3},
                      {"3 pi: both sides of the negative axis share 5", {-1, -0.01f, 3 * pi}, {}, {0.979768f, 0.200385f, 5}, 3},
                      {"3 pi: above the negative axis", {-1, 0.01f, 3 * pi}, {}, {0.979768f, -0.200385f, 5}, 3},
                      {"6 pi: a full sector", {0.3f, 0.5f, 6 * pi}, {}, {0.582826f, 0.017710f, 3}, 3},
                      {"the origin stays put in sector 0", {0, 0, 3}, {}, {0, 0, 0}, 3},
                      {"the origin with a non-integer count", {0, 0, 3 * pi}, {}, {0, 0, 0}, 3},
                  },
                  2e-5f);
}

TEST(Toolkit, MirrorFoldNegatesEvenCells) {
    ORVANTH_REQUIRE_GL();
    // Traced for (-2.7, 3.2) with sizes (2, 3.5): adding half a size and dividing gives -0.85 and
    // 1.41, so the cells are -1 and 1. The offsets from the cell centres are -0.7 and -0.3, and
    // both stay as they are because both cells are odd.
    ShaderProbe probe("vec2 q = a.xy; vec2 c = pModMirror2(q, a.zw); result = vec4(q, c);");
    // The zero-size rows matter because a plain fold divides by the size; the expected result is
    // offset 0 and cell 0 on that component, with the other component folded as usual. Keep the
    // second row in place, since the sign check below picks it by index.
    const std::vector<ExpectedCase> cases = {
        {"(0.5, 0.5) in the centre cell", {0.5f, 0.5f, 2, 2}, {}, {-0.5f, -0.5f, 0, 0}, 4},
        {"(1.5, 0): odd cell kept", {1.5f, 0, 2, 2}, {}, {-0.5f, 0, 1, 0}, 4},
        {"negative cell", {-2.7f, 3.2f, 2, 3.5f}, {}, {-0.7f, -0.3f, -1, 1}, 4},
        {"negative size", {-0.7f, 0.7f, -2, -2}, {}, {0.7f, -0.7f, 0, 0}, 4},
        {"zero size folds to the cell centre", {0.7f, -0.3f, 0, 0}, {}, {0, 0, 0, 0}, 4},
        {"zero size on one component only", {0.7f, 0.5f, 0, 2}, {}, {0, -0.5f, 0, 0}, 4},
    };
    expectResults(probe, cases, 2e-6f);
    // The centre cell's zero comes out negated: -0 for the second component of (1.5, 0).
    const std::vector<Vec4> r = probe.run({{cases[1].a, {}}});
    // 0 and -0 compare equal, so the comparison above cannot tell them apart and the sign bit has
    // to be read.
    EXPECT_TRUE(std::signbit(r[0][1]));
}

TEST(Toolkit, JoiningOperators) {
    ORVANTH_REQUIRE_GL();
    // a.x and a.y are the two distances being joined. a.z and a.w are the radius and step count
    // for the stairs, but the depth or height and the half width for groove and tongue.
    ShaderProbe probe(R"(
        if (b.x == 0.0) result.x = fOpUnionStairs(a.x, a.y, a.z, a.w);
        if (b.x == 1.0) result.x = fOpIntersectionStairs(a.x, a.y, a.z, a.w);
        if (b.x == 2.0) result.x = fOpGroove(a.x, a.y, a.z, a.w);
        if (b.x == 3.0) result.x = fOpTongue(a.x, a.y, a.z, a.w);
    )");
    // Groove values follow max(a, min(a + ra, rb - |b|)): for b = 0.02 that is min(0.05, 0.03) =
    // 0.03. Tongue values follow min(a, max(a - ra, |b| - rb)): for a = 0.2, b = 0 and height 0.3
    // it is max(-0.1, -0.05) = -0.05.
    expectResults(probe,
                  {
                      {"union stairs in the seam", {0.5f, 0.5f, 1, 4}, {0}, {0}},
                      {"union stairs far from the seam is the min", {0.2f, 3, 1, 4}, {0}, {0.2f}},
                      {"intersection stairs in the seam", {0.5f, 0.5f, 1, 4}, {1}, {1}},
                      {"intersection stairs inside both", {-1, -1, 1, 4}, {1}, {-0.5f}},
                      {"intersection stairs on the box face inside the sphere", {0, -1.585f, 1, 4}, {1}, {0}},
                      {"groove: unchanged where rb - |b| <= a", {0, 0.1f, 0.05f, 0.05f}, {2}, {0}},
                      {"groove: full depth on b's surface", {0, 0, 0.05f, 0.05f}, {2}, {0.05f}},
                      {"groove: sloped side", {0, 0.02f, 0.05f, 0.05f}, {2}, {0.03f}},
                      {"groove inside a", {-0.5f, -0.425f, 0.05f, 0.05f}, {2}, {-0.45f}},
                      {"tongue: unchanged where |b| - rb >= a", {0, 0.1f, 0.3f, 0.05f}, {3}, {0}},
                      {"tongue: raised on b's surface", {0, 0, 0.3f, 0.05f}, {3}, {-0.05f}},
                      {"tongue: above a", {0.2f, 0, 0.3f, 0.05f}, {3}, {-0.05f}},
                      {"tongue: lower than its height", {0.2f, 0.3f, 0.1f, 0.05f}, {3}, {0.2f}},
                  },
                  kTight);
}

TEST(Toolkit, GeoComboBlendsTwoTurnedSolids) {
    ORVANTH_REQUIRE_GL();
    // a: point and mix; b: the two shape indices and rot_1, rot_2. Sizes 0.5 and 0.35.
    ShaderProbe probe("result.x = geoCombo_1(a.xyz, int(b.x), int(b.y), 0.5, 0.35, b.z, b.w, a.w);");
    // Rotations are given in units of pi, and the mix runs from the first solid at 0 to the second
    // at 1. One turn takes (1, 0, 0) to components of 0.7071 in x and z, so the second octahedron
    // gives 1.414214 / sqrt(3) - 0.35 = 0.466497. The even mix is the mean of that and 0.485599,
    // which is 0.476048.
    expectResults(probe,
                  {
                      // Octahedron turned twice by pi/4, and one turned by pi/4 in (x, z) only.
                      {"the faceted pair's first shape at (1, 0, 0)", {1, 0, 0, 0.5f}, {0, 0, 0.25f, 0}, {0.476048f}},
                      {"its first solid alone", {1, 0, 0, 0}, {0, 0, 0.25f, 0}, {0.485599f}},
                      {"its second solid alone: turned in (x, z) only", {1, 0, 0, 1}, {0, 0, 0.25f, 0}, {0.466497f}},
                      {"unturned mean", {0.35f, -0.8f, 0.45f, 0.5f}, {1, 3, 0, 0}, {(0.917100f - 0.5f + 0.923760f - 0.35f) / 2}},
                      {"mix 0.25", {1, 0, 0, 0.25f}, {3, 0, 0, 0}, {0.75f * 0.5f + 0.25f * (0.577350f - 0.35f)}},
                      // Spheres do not turn: |p| - 0.5 blended a quarter of the way to |p| - 0.35.
                      {"indices outside 0..4 give spheres", {0.35f, -0.8f, 0.45f, 0.25f}, {7, -1, 0.1f, 0.3f}, {0.982344f - 0.4625f}},
                  },
                  2e-5f);
}

TEST(Toolkit, HashAndNoise) {
    ORVANTH_REQUIRE_GL();
    // Components 0 and 3 hold the scalar hashes of a.x and a.y, components 1 and 2 the vec2 hash
    // of the same pair, so each row can be compared within itself.
    ShaderProbe hashes("result = vec4(hash(a.x), hash(vec2(a.x, a.y)), hash(a.y));");
    const std::vector<Vec4> h = hashes.run({{{0, 1}, {}}, {{157, 113}, {}}, {{-3.5f, 12.25f}, {}}});
    EXPECT_EQ(h[0][0], 0.0f) << "hash(0)";
    for (const Vec4& v : h) {
        EXPECT_EQ(v[1], v[0]) << "the vec2 hash hashes each component alike";
        EXPECT_EQ(v[2], v[3]);
        for (float x : v) {
            EXPECT_GE(x, 0.0f);
            EXPECT_LT(x, 1.0f);
        }
    }

    // Noise through the GL's own hash: corner k of the cell at the origin carries hash(k), corners blend with the
    // smoothed fraction f*f*(3 - 2f).
    ShaderProbe noiseProbe("result = vec4(noise(a.xyz), hash(b.x), hash(b.y), fbm(a.xyz));");
    // A cell corner (x, y, z) hashes x + 157 y + 113 z. Bit 0 of k is x, bit 1 is y and bit 2 is
    // z, so k = 6 is the corner (0, 1, 1) with 157 + 113 = 270.
    const float corners[8] = {0, 1, 157, 158, 113, 114, 270, 271};
    std::vector<ProbeCase> cases;
    for (int k = 0; k < 8; ++k) {
        cases.push_back({{static_cast<float>(k & 1), static_cast<float>((k >> 1) & 1), static_cast<float>(k >> 2)},
                         {corners[k], 0}});
    }
    // The checks below address the cases by position, so the numbers at the ends of these lines
    // must stay in step with the order of the pushes.
    cases.push_back({{1, 2, 3}, {1 + 2 * 157 + 3 * 113, 0}});   // 8: an integer point away from the origin
    cases.push_back({{-2, 0, 1}, {-2 + 113, 0}});               // 9
    cases.push_back({{0.25f, 0, 0}, {0, 1}});                   // 10: x between corners 0 and 1
    cases.push_back({{0, 0.5f, 0}, {0, 157}});                  // 11
    cases.push_back({{0, 0, 0.75f}, {0, 113}});                 // 12
    cases.push_back({{0.5f, 0.5f, 0.5f}, {0, 0}});              // 13: the mean of all eight corners
    cases.push_back({{0, 0, 0}, {0, 0}});                       // 14: fbm at the origin
    const std::vector<Vec4> n = noiseProbe.run(cases);
    // At an integer point the blend fraction is 0 and only one corner counts, so exact equality is
    // expected.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(n[k][0], n[k][1]) << "noise at integer point " << k;
    // smooth(0.25) is 0.15625 and smooth(0.75) is 0.84375, so a linear blend would miss both. At
    // 0.5 it is 0.5, which is why the y case is a plain mean.
    const auto smooth = [](float f) { return f * f * (3.0f - 2.0f * f); };
    EXPECT_NEAR(n[10][0], n[10][1] + (n[10][2] - n[10][1]) * smooth(0.25f), 1e-6f);
    EXPECT_NEAR(n[11][0], (n[11][1] + n[11][2]) / 2, 1e-6f);
    EXPECT_NEAR(n[12][0], n[12][1] + (n[12][2] - n[12][1]) * smooth(0.75f), 1e-6f);
    // Cases 0 to 7 already hold the noise at the eight corners; at the cell's middle each has the
    // weight 1/8.
    float mean = 0;
    for (int k = 0; k < 8; ++k) mean += n[k][0] / 8;
    EXPECT_NEAR(n[13][0], mean, 1e-6f);
    // Scaling leaves the origin where it is, so each octave samples hash(0), which is 0.
    EXPECT_EQ(n[14][3], 0.0f) << "fbm(0)";
}

TEST(Toolkit, FbmSumsThreeOctavesAndStaysInRange) {
    ORVANTH_REQUIRE_GL();
    // b arrives already multiplied by 2.01, and the shader multiplies it by 2.02 once more. The
    // components are thus the sum and then its three octaves in order.
    ShaderProbe probe("result = vec4(fbm(a.xyz), noise(a.xyz), noise(b.xyz), noise(b.xyz*2.02));");
    std::vector<ProbeCase> cases;
    for (int i = 0; i < 300; ++i) {
        // The points run from -40 to about 178 in x and take both signs in y and z, so cells on
        // either side of 0 are sampled.
        const float x = static_cast<float>(i) * 0.731f - 40.0f;
        const Vec4 p{x, std::sin(x) * 17.0f, static_cast<float>(i % 23) * 1.37f - 11.0f};
        cases.push_back({p, {p[0] * 2.01f, p[1] * 2.01f, p[2] * 2.01f}});
    }
    const std::vector<Vec4> r = probe.run(cases);
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_GE(r[i][0], 0.0f);
        // The weights 0.5, 0.25 and 0.125 add up to 0.875, and noise stays below 1.
        EXPECT_LT(r[i][0], 0.875f);
        EXPECT_GE(r[i][1], 0.0f);
        EXPECT_LT(r[i][1], 1.0f);
        // The first scaling is done here and not in the shader, so the sample points may differ by
        // rounding; the tolerance covers that.
        EXPECT_NEAR(r[i][0], 0.5f * r[i][1] + 0.25f * r[i][2] + 0.125f * r[i][3], 2e-5f) << "case " << i;
    }
}

TEST(Toolkit, FunctionsTheSceneDoesNotCall) {
    ORVANTH_REQUIRE_GL();
    // b.x picks the function. The last branch takes its arguments from b.yz so that random can be
    // given the products cellNoise is expected to form.
    ShaderProbe probe(R"(
        if (b.x == 0.0) result.x = pulse(a.x, a.y, a.z);
        if (b.x == 1.0) result.x = epicInterpolation(1.0, 2.0, 3.0, 4.0, a.x, a.y);
        if (b.x == 2.0) result.x = random(a.xy);
        if (b.x == 3.0) result.x = random3d(a.xyz);
        if (b.x == 4.0) result.x = cellNoise(a.xyz, vec3(a.w));
        if (b.x == 5.0) result.x = random(b.yz);
    )");
    // The first pulse value is 2 * (1 + sin(3.14)) = 2.0031853. The interpolation blends 1 to 2 in
    // cycle 0 and 2 to 3 in cycle 1; the cycles 2 and 0.5 tried here give 0.
    expectResults(probe,
                  {
                      // pulse keeps its own pi of 3.14: sin(3.14) is 0.0016, not 0.
                      {"pulse half a period in", {0.5f, 1, 2}, {0}, {2.0031853f}},
                      {"pulse a quarter in", {0.25f, 1, 2}, {0}, {3.9999994f}},
                      {"epic cycle 0", {0.25f, 0}, {1}, {1.25f}},
                      {"epic cycle 1", {0.25f, 1}, {1}, {2.25f}},
                      {"epic cycle 2", {0.25f, 2}, {1}, {0}},
                      {"epic cycle 0.5", {0.25f, 0.5f}, {1}, {0}},
                      {"random of the origin", {0, 0}, {2}, {0}},
                      {"random3d of the origin", {0, 0, 0}, {3}, {0}},
                  },
                  2e-6f);
    // cellNoise scales by 2 * gridDiv - 1 and hashes floor products; compare with random on the GL.
    const std::vector<Vec4> r = probe.run({
        {{2.5f, 3.5f, 1.2f, 1}, {4}},
        {{0, 0, 0, 0}, {5, 2 * 3, 3 * 1}},
        {{1.2f, 1.2f, 1.7f, 2}, {4}},
        {{0, 0, 0, 0}, {5, 3 * 3, 3 * 5}},
    });
    // The expected arguments are the products x * y and y * z of the floors: 2 * 3 and 3 * 1.
    EXPECT_EQ(r[0][0], r[1][0]) << "gridDiv 1: floors (2, 3, 1)";
    EXPECT_EQ(r[2][0], r[3][0]) << "gridDiv 2: p times 3 floors to (3, 3, 5)";
    // If both functions returned a constant, the two equalities above would still hold; this rules
    // that out.
    EXPECT_NE(r[0][0], r[2][0]);
}

}  // namespace
}  // namespace orvanth::test
