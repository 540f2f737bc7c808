// The scene distance field: the faceted pair, the sculpture, the floor, the stair block and the scenery ring.
// Each component has its own function so that it can be evaluated alone; map() evaluates all of them on every
// call and picks the nearest by strict comparisons; the march also has forms that leave out what cannot win.

// What the distance field needs of the uniforms, worked out once per pixel by prepareSceneFrame() before the
// first evaluation of map(): the GL would otherwise redo it at every step of every march. Turns hold the cosine
// and sine of their angle.
struct SceneFrame
{
    // Faceted pair
    vec3 pairCentre;
    vec2 pairTurnXZ;
    vec2 pairTurnXY;
    // Sculpture: the bounding spheres' radii, then the first and the second fold chain
    vec3 sculptureCentre;
    vec3 boundRadii;
    vec2 firstTurnYX;
    PolarFold firstPolarFold;
    vec2 firstTurnXY;
    MirrorCells firstCells;
    vec3 slabHalfSize;
    float octahedronRadius;
    vec2 secondTurnXZ;
    vec2 secondTurnYX;
    PolarFold secondPolarFold;
    vec2 secondTurnXY;
    MirrorCells secondCells;
    float smallOctahedronRadius;
    float tongueHeight;
    float tongueWidth;
    // Scenery ring
    float sceneryReliefHeight;
};

SceneFrame frame;

// Fills `frame`; the scene pass's main calls it once, before anything evaluates map().
void prepareSceneFrame()
{
    iGlobalTime = timerCHOP;
    frame.pairCentre = prim_2_pos_scale.xyz;
    frame.pairTurnXZ = turnOf(prim_2_rot.x*PI);
    frame.pairTurnXY = turnOf(prim_2_rot.y*PI);

    float s = orvanth_pos_scale.w;
    frame.sculptureCentre = orvanth_pos_scale.xyz;
    frame.boundRadii = orvanth_size_1_2_3*s;
    frame.firstTurnYX = turnOf(PI*orvanth_rot_1_2.x);
    frame.firstPolarFold = polarFold(orvanth_reps_1_2.x);
    frame.firstTurnXY = turnOf(PI*orvanth_rot_1_2.y);
    frame.firstCells = mirrorCells(vec2(2.0*s, 2.0*s));
    frame.slabHalfSize = vec3(0.25, 2.0, 0.1)*s;
    frame.octahedronRadius = 0.75 + orvanth_mod_1*s;
    frame.secondTurnXZ = turnOf(PI*orvanth_rot_1_2.w);
    frame.secondTurnYX = turnOf(PI*orvanth_rot_1_2.z);
    frame.secondPolarFold = polarFold(PI*orvanth_reps_1_2.y);
    frame.secondTurnXY = turnOf(orvanth_transform*PI);
    frame.secondCells = mirrorCells(vec2(0.5*s, 0.5*s));
    frame.smallOctahedronRadius = 0.4*s;
    frame.tongueHeight = 0.3*orvanth_tongue.x;
    frame.tongueWidth = 0.05*orvanth_tongue.y;

    float s_time = sin(iGlobalTime)*0.5 + 0.5;
    frame.sceneryReliefHeight = 0.065*s_time;
}

// Faceted pair: (main_shape_2, main_shape_3, geo_join_2). main_shape_2 only shapes the groove of the join.
vec3 facetedPair(vec3 p)
{
    float geo_prim_2_size = 0.5;
    vec3 p30 = p - frame.pairCentre;
    pR(p30.xz, frame.pairTurnXZ);
    pR(p30.xy, frame.pairTurnXY);
    float main_shape_2 = geoCombo_1(p30, 0, 0, geo_prim_2_size, 0.35, 0.25, 0.0, 0.5);
    float main_shape_3 = geoCombo_1(p30, 4, 2, geo_prim_2_size, geo_prim_2_size, 0.0, 0.0, 0.5);
    float geo_join_2 = fOpGroove(main_shape_3, main_shape_2, 0.05, 0.05);
    return vec3(main_shape_2, main_shape_3, geo_join_2);
}

// Sculpture parts: (torus_disp_1, torus_disp_2, torus_disp_3), each clipped to its bounding sphere.
vec3 sculptureParts(vec3 p)
{
    vec3 p37 = p - frame.sculptureCentre;  // first fold chain
    vec3 p38 = p37;                        // second fold chain
    vec3 p39 = p37;                        // bounding spheres

    float disp_1_bound = fSphere(p39, frame.boundRadii.x);
    float disp_2_bound = fSphere(p39, frame.boundRadii.y);
    float disp_3_bound = fSphere(p39, frame.boundRadii.z);

    pR(p37.xz, PI*0.5);
    pR(p37.yx, frame.firstTurnYX);
    pModPolar(p37.xz, frame.firstPolarFold);
    pR(p37.xy, frame.firstTurnXY);
    pModMirror2(p37.xz, frame.firstCells);
    float torus_disp_1 = max(fBox(p37, frame.slabHalfSize), disp_1_bound);
    float torus_disp_2 = max(fOctahedron(p37, frame.octahedronRadius), disp_2_bound);

    pR(p38.xz, frame.secondTurnXZ);
    pR(p38.yx, frame.secondTurnYX);
    pModPolar(p38.xz, frame.secondPolarFold);
    pR(p38.xy, frame.secondTurnXY);
    pModMirror2(p38.xz, frame.secondCells);
    float torus_disp_3 = max(fOctahedron(vec3(p38.x - 0.1, p38.y, p38.z), frame.smallOctahedronRadius), disp_3_bound);

    return vec3(torus_disp_1, torus_disp_2, torus_disp_3);
}

// The plane y = -6 with a small noise relief.
float floorMain(vec3 p)
{
    return p.y + 6.0 + fbm(p + 6.6)*0.15;
}

// The floor as map() weighs it against the nearest component so far: floorMain(p) to the bit wherever the floor
// could be nearer; where even the flat plane is not, the relief stops after its first octave, which still leaves
// the floor no nearer than `nearest`, so it loses just the same.
float floorAgainst(vec3 p, float nearest)
{
    float plane = p.y + 6.0;
    return plane + fbmOctaves(p + 6.6, plane >= nearest)*0.15;
}

// A box intersected with a sphere, the seam cut into steps.
float stairBlock(vec3 p)
{
    vec3 q = vec3(p.x, p.y + 5.5, p.z);
    return fOpIntersectionStairs(fBox(vec3(q.x, q.y + 1.5, q.z - 2.0), vec3(8.0, 2.0, 8.0)),
                                 fSphere(vec3(q.x, q.y - 2.0, q.z + 0.5), 4.5), 1.0, 4.0);
}

// One faceted block per mirrored cell, each turned by its own cell's angles, kept in a hollow square ring.
float sceneryRing(vec3 p)
{
    vec3 p3 = p;
    vec2 scenery_index = pModMirror2(p3.xz, vec2(3.5, 3.5));
    p3.y += 5.5;
    pR(p3.xz, PI*scenery_index.y*0.81);
    pR(p3.yz, PI*scenery_index.x*0.24);
    float box_a = fBox(vec3(p3.x - 0.3, p3.y, p3.z - 0.25)*0.75, vec3(0.25, 0.25, 1.0));
    float box_b = fBox(vec3(p3.x + 0.3, p3.y, p3.z + 0.3), vec3(0.5, 1.0, 0.5))*0.7;
    float block = max(min(box_a, box_b), fIcosahedron(p3, 1.0));
    float scenery_ground = fOpTongue(block, fDodecahedron(p3, 1.1), frame.sceneryReliefHeight, 0.2);
    vec3 p4 = vec3(p.x, p.y + 5.0, p.z);
    return max(max(scenery_ground, -fBox(p4, vec3(5.5, 5.5, 5.5))), fBox(p4, vec3(25.0, 25.0, 25.0)));
}

// map() in steps, so that the march can weigh a point with some components left out: each step takes over the
// running distance `d` and its material only where its component is strictly nearer.

// The sculpture starts the running distance: material 3 where torus_disp_3 is greater than torus_disp_2, else 1.
float sculptureNearest(vec3 p, out float material)
{
    vec3 parts = sculptureParts(p);
    float torus_disp_2 = parts.y;
    float torus_disp_3 = parts.z;
    float form_tongue = fOpTongue(torus_disp_3, torus_disp_2, frame.tongueHeight, frame.tongueWidth);
    material = 1.0;
    if (torus_disp_3 > torus_disp_2) material = 3.0;
    return min(form_tongue, parts.x);
}

void stairsAgainst(vec3 p, inout float d, inout float material)
{
    float stairs = stairBlock(p);
    if (stairs < d) { material = 6.0; d = stairs; }
}

void ringAgainst(vec3 p, inout float d, inout float material)
{
    float scenery_bound = sceneryRing(p);
    if (scenery_bound < d) { material = 2.0; d = scenery_bound; }
}

void floorMainAgainst(vec3 p, inout float d, inout float material)
{
    float floor_main = floorAgainst(p, d);
    if (floor_main < d) { material = 8.0; d = floor_main; }
}

void ringAndFloorAgainst(vec3 p, inout float d, inout float material)
{
    ringAgainst(p, d, material);
    floorMainAgainst(p, d, material);
}

// The faceted pair is tested by one shape but always contributes the distance of its groove join.
void pairAgainst(vec3 p, inout float d, inout float material)
{
    vec3 pair = facetedPair(p);
    float main_shape_2 = pair.x;
    float main_shape_3 = pair.y;
    float geo_join_2 = pair.z;
    if (main_shape_2 < d) { material = 4.0; d = geo_join_2; }
    if (main_shape_3 < d) { material = 1.0; d = geo_join_2; }
}

float map(in vec3 p, out float material)
{
    // Strict tests: on a tie the earlier choice stays.
    float d = sculptureNearest(p, material);
    stairsAgainst(p, d, material);
    ringAndFloorAgainst(p, d, material);
    pairAgainst(p, d, material);
    return d;
}

float map(in vec3 p)
{
    float material;
    return map(p, material);
}

// Lower bounds of the components, each at or below its component's value wherever it is taken: the march uses
// them to leave out components that cannot be nearest. Each keeps a margin of kBoundMargin for the rounding of
// both sides.
const float kBoundMargin = 0.001;
// The smallest ratio of a regular icosahedron's support to the distance from its centre (inradius over
// circumradius, 0.79465...), rounded down: a max-form icosahedron of radius r is at least 0.7946 |p| - r, and so
// is every solid whose directions include the icosahedron's.
const float kIcosahedronSupport = 0.7946;
// The same for the octahedron's four directions: 1 / sqrt(3), rounded down.
const float kOctahedronSupport = 0.57735;

// Every part is clipped to its bounding sphere, and the tongue raises torus_disp_3 by at most its height.
float sculptureBound(vec3 p)
{
    float r = length(p - frame.sculptureCentre);
    return min(r - frame.boundRadii.x, r - frame.boundRadii.z - max(frame.tongueHeight, 0.0)) - kBoundMargin;
}

// Below both shapes the pair is tested by: main_shape_2 blends octahedra of radii 0.5 and 0.35, main_shape_3 an
// icosahedron and a truncated icosahedron of radius 0.5.
float pairBound(vec3 p)
{
    float r = length(p - frame.pairCentre);
    return min(r*kOctahedronSupport - 0.425, r*kIcosahedronSupport - 0.5) - kBoundMargin;
}

// The blocks lie outside the inner cube and inside the outer one, and each is cut down to an icosahedron of
// radius 1 around its cell's centre, its relief adding at most the relief height.
float ringBound(vec3 p)
{
    vec2 cell = mod(p.xz + 1.75, vec2(3.5)) - 1.75;
    float block = length(vec3(cell.x, p.y + 5.5, cell.y))*kIcosahedronSupport - 1.0 - frame.sceneryReliefHeight;
    vec3 p4 = vec3(p.x, p.y + 5.0, p.z);
    return max(max(block, -fBox(p4, vec3(5.5, 5.5, 5.5))), fBox(p4, vec3(25.0, 25.0, 25.0))) - kBoundMargin;
}

// The relief is never negative.
float floorBound(vec3 p)
{
    return p.y + 6.0 - kBoundMargin;
}

// The stair block and the scenery ring, started from the sculpture's bound instead of its value: where the result
// comes out below `bound`, the sculpture could not have been nearest, and the running distance and material are
// map()'s before the floor's test.
float stairsAndRingFromBound(vec3 p, float bound, out float material)
{
    float d = bound;
    material = 0.0;
    stairsAgainst(p, d, material);
    ringAgainst(p, d, material);
    return d;
}

// The stair block, the scenery ring and the floor, started from the sculpture's bound instead of its value. Where
// `sculptureFar` comes out true, something was strictly nearer than the bound, so the sculpture could not have been
// nearest and the running distance and material are map()'s before the faceted pair's tests (the floor, weighed
// against a running distance no larger than map()'s, is exact wherever it could win there too).
float nearestButSculpture(vec3 p, out float material, out bool sculptureFar)
{
    float bound = sculptureBound(p);
    float d = stairsAndRingFromBound(p, bound, material);
    floorMainAgainst(p, d, material);
    sculptureFar = d < bound;
    return d;
}

// The forms of map() the march and the shadow use. Each gives map()'s distance and material bit for bit where its
// `vouches` comes out true, and means nothing elsewhere; each is composed from the same steps as map(), with the
// components it leaves out replaced by their bounds.

// The stair block and the scenery ring, while neither the sculpture, the floor nor the faceted pair could be
// nearest: the floor's and the pair's bounds are not below the result, so none of their tests fires.
float mapRingAndStairs(vec3 p, out float material, out bool vouches)
{
    float bound = sculptureBound(p);
    float d = stairsAndRingFromBound(p, bound, material);
    vouches = d < bound && floorBound(p) >= d && pairBound(p) >= d;
    return d;
}

// Without the sculpture and the floor, while the floor's bound says it cannot be nearer.
float mapWithoutSculptureOrFloor(vec3 p, out float material, out bool vouches)
{
    float bound = sculptureBound(p);
    float d = stairsAndRingFromBound(p, bound, material);
    vouches = d < bound && floorBound(p) >= d;
    pairAgainst(p, d, material);
    return d;
}

// Without the sculpture and the faceted pair, while the pair's bound says neither of its tests fires.
float mapWithoutSculptureOrPair(vec3 p, out float material, out bool vouches)
{
    float d = nearestButSculpture(p, material, vouches);
    vouches = vouches && pairBound(p) >= d;
    return d;
}

// Without the sculpture.
float mapWithoutSculpture(vec3 p, out float material, out bool vouches)
{
    float d = nearestButSculpture(p, material, vouches);
    pairAgainst(p, d, material);
    return d;
}

// The sculpture and the stair block, while neither the scenery ring, the floor nor the faceted pair could be
// strictly nearer.
float mapSculptureAndStairs(vec3 p, out float material, out bool vouches)
{
    float d = sculptureNearest(p, material);
    stairsAgainst(p, d, material);
    vouches = min(min(ringBound(p), floorBound(p)), pairBound(p)) >= d;
    return d;
}

// Without the scenery ring and the floor, while their bounds say they cannot be strictly nearer than the sculpture
// and the stair block (the faceted pair's tests come after theirs in map()).
float mapWithoutRingOrFloor(vec3 p, out float material, out bool vouches)
{
    float d = sculptureNearest(p, material);
    stairsAgainst(p, d, material);
    vouches = min(ringBound(p), floorBound(p)) >= d;
    pairAgainst(p, d, material);
    return d;
}

