#version 420
// The scene program as it was written first, a straight reading of the scene with no work moved out of the march:
// frozen here as the baseline that the shipped scene program (shaders/scene_*.glsl) must match bit for bit in a
// float target, and that the scene benchmark times it against. Do not change it.
// The scene program's declarations: what the host uploads and the one colour it writes.
in vec2 vUV;
out vec4 fragColor;

uniform vec2 uTDOutputInfo;
uniform sampler2D sTD2DInputs[1];
uniform sampler2D iChannel0_samp;
uniform float timerCHOP;
// The scene's clock; the initialiser runs in every invocation, so every read sees timerCHOP.
float iGlobalTime = timerCHOP;

// Parameters, in track order; orvanth_rot_all, orvanth_rgb and prim_2_mix are declared but not read.
uniform vec3 ro;
uniform vec4 ta;
uniform vec4 orvanth_pos_scale;
uniform vec2 orvanth_rot_all;
uniform vec4 orvanth_rot_1_2;
uniform vec3 orvanth_size_1_2_3;
uniform vec2 orvanth_tongue;
uniform vec2 orvanth_reps_1_2;
uniform vec3 orvanth_rgb;
uniform float orvanth_transform;
uniform float orvanth_mod_1;
uniform vec4 prim_2_pos_scale;
uniform vec4 prim_2_rot;
uniform vec4 prim_2_mix;
uniform float fade_color;
uniform vec2 intro_shoutOut;
uniform float shoutOut_fade;

// Far limit of the march and the distance at which the fog is complete.
const float maxd = 40.0;
// The distance-field toolkit: primitives, polyhedra, domain operators, joins, hash and noise.
// Every function here depends on its arguments alone. Distances are signed: negative inside a shape.

float pulse(float time, float freq, float scale)
{
    const float pi = 3.14;
    return scale * (1.0 + sin(2.0 * pi * freq * time));
}

#define PI 3.14159265
#define TAU (2*PI)
#define PHI (sqrt(5.0)*0.5 + 0.5)
#define saturate(x) clamp(x, 0.0, 1.0)

float vmax(vec3 v)
{
    return max(max(v.x, v.y), v.z);
}

float fSphere(vec3 p, float r)
{
    return length(p) - r;
}

// Outside: the Euclidean distance to the box; inside: minus the distance to the nearest face.
float fBox(vec3 p, vec3 b)
{
    vec3 d = abs(p) - b;
    return length(max(d, vec3(0))) + vmax(min(d, vec3(0)));
}

// Face normals of the faceted solids: coordinate axes, cube diagonals, icosahedron and dodecahedron sets.
const vec3 GDFVectors[19] = vec3[](
    normalize(vec3(1, 0, 0)),
    normalize(vec3(0, 1, 0)),
    normalize(vec3(0, 0, 1)),

    normalize(vec3(1, 1, 1)),
    normalize(vec3(-1, 1, 1)),
    normalize(vec3(1, -1, 1)),
    normalize(vec3(1, 1, -1)),

    normalize(vec3(0, 1, PHI+1)),
    normalize(vec3(0, -1, PHI+1)),
    normalize(vec3(PHI+1, 0, 1)),
    normalize(vec3(-PHI-1, 0, 1)),
    normalize(vec3(1, PHI+1, 0)),
    normalize(vec3(-1, PHI+1, 0)),

    normalize(vec3(0, PHI, 1)),
    normalize(vec3(0, -PHI, 1)),
    normalize(vec3(1, 0, PHI)),
    normalize(vec3(-1, 0, PHI)),
    normalize(vec3(PHI, 1, 0)),
    normalize(vec3(-PHI, 1, 0))
);

// Rounded solid: the e-norm of the distances to the slabs of directions begin..end.
float fGDF(vec3 p, float r, float e, int begin, int end)
{
    float d = 0;
    for (int i = begin; i <= end; ++i)
        d += pow(abs(dot(p, GDFVectors[i])), e);
    return pow(d, 1/e) - r;
}

// Sharp solid: the intersection of the slabs |dot(p, v)| <= r over directions begin..end.
float fGDF(vec3 p, float r, int begin, int end)
{
    float d = 0;
    for (int i = begin; i <= end; ++i)
        d = max(d, abs(dot(p, GDFVectors[i])));
    return d - r;
}

float fOctahedron(vec3 p, float r, float e) { return fGDF(p, r, e, 3, 6); }
float fDodecahedron(vec3 p, float r, float e) { return fGDF(p, r, e, 13, 18); }
float fIcosahedron(vec3 p, float r, float e) { return fGDF(p, r, e, 3, 12); }
float fTruncatedOctahedron(vec3 p, float r, float e) { return fGDF(p, r, e, 0, 6); }
float fTruncatedIcosahedron(vec3 p, float r, float e) { return fGDF(p, r, e, 3, 18); }

float fOctahedron(vec3 p, float r) { return fGDF(p, r, 3, 6); }
float fDodecahedron(vec3 p, float r) { return fGDF(p, r, 13, 18); }
float fIcosahedron(vec3 p, float r) { return fGDF(p, r, 3, 12); }
float fTruncatedOctahedron(vec3 p, float r) { return fGDF(p, r, 0, 6); }
float fTruncatedIcosahedron(vec3 p, float r) { return fGDF(p, r, 3, 18); }

// mix(f1, f2, t) in cycle 0, mix(f2, f3, t) in cycle 1, 0 in any other cycle.
float epicInterpolation(float f1, float f2, float f3, float f4, float placeInCycle, float currentCycle)
{
    return mix(f1, f2, placeInCycle) * (1 - abs(sign(currentCycle)))
         + mix(f2, f3, placeInCycle) * (1 - abs(sign(currentCycle - 1)));
}

// Turns the pair by a; a positive angle turns (1, 0) to (0, -1).
void pR(inout vec2 p, float a)
{
    p = cos(a)*p + sin(a)*vec2(p.y, -p.x);
}

// Folds the pair into one of `repetitions` angular sectors; sector 0 is centred on the positive first axis.
float pModPolar(inout vec2 p, float repetitions)
{
    float angle = 2*PI/repetitions;
    // The pair (0, 0) has no angle: give it angle 0, so it stays (0, 0) in sector 0.
    float a = (p == vec2(0)) ? 0.0 : atan(p.y, p.x);
    a += angle/2.;
    float r = length(p);
    float c = floor(a/angle);
    a = mod(a, angle) - angle/2.;
    p = vec2(cos(a), sin(a))*r;
    // The two sides of the negative first axis share one index.
    if (abs(c) >= (repetitions/2)) c = abs(c);
    return c;
}

// Folds each component into mirrored cells of the given size; returns the cell index of each component.
vec2 pModMirror2(inout vec2 p, vec2 size)
{
    // A zero cell size shrinks every cell to its centre: such a component folds to 0 in cell 0 instead of
    // dividing by zero.
    bvec2 empty = equal(size, vec2(0));
    vec2 cellSize = mix(size, vec2(1), empty);
    vec2 halfsize = cellSize*0.5;
    vec2 c = floor((p + halfsize)/cellSize);
    p = mod(p + halfsize, cellSize) - halfsize;
    p *= mod(c, vec2(2))*2 - vec2(1);
    p = mix(p, vec2(0), empty);
    return mix(c, vec2(0), empty);
}

// Union whose seam is filled with n steps over a width r.
float fOpUnionStairs(float a, float b, float r, float n)
{
    float s = r/n;
    float u = b - r;
    return min(min(a, b), 0.5 * (u + a + abs((mod(u - a + s, 2 * s)) - s)));
}

float fOpIntersectionStairs(float a, float b, float r, float n)
{
    return -fOpUnionStairs(-a, -b, r, n);
}

// Cuts a groove of depth ra and half-width rb into shape a along the surface of shape b.
float fOpGroove(float a, float b, float ra, float rb)
{
    return max(a, min(a + ra, rb - abs(b)));
}

// Raises a tongue of height ra and half-width rb out of shape a along the surface of shape b.
float fOpTongue(float a, float b, float ra, float rb)
{
    return min(a, max(a - ra, abs(b) - rb));
}

// The sharp solid with shape index 0 to 4; any other index gives the sphere of the same radius, so every index
// has a defined distance.
float geoSolid(vec3 p, int index, float size)
{
    switch (index) {
    case 0: return fOctahedron(p, size);
    case 1: return fDodecahedron(p, size);
    case 2: return fIcosahedron(p, size);
    case 3: return fTruncatedOctahedron(p, size);
    case 4: return fTruncatedIcosahedron(p, size);
    default: return fSphere(p, size);
    }
}

// A blend (not a union) of two solids: the first turned by rot_1 twice, the second by rot_1 and then rot_2.
float geoCombo_1(vec3 p, int index1, int index2, float size_1, float size_2, float rot_1, float rot_2, float mix1)
{
    vec3 q = p;
    pR(p.xz, rot_1*PI);
    pR(p.yz, rot_1*PI);
    pR(q.xz, rot_1*PI);
    pR(q.yz, rot_2*PI);
    float geo_1 = geoSolid(p, index1, size_1);
    float geo_2 = geoSolid(q, index2, size_2);
    return mix(geo_1, geo_2, mix1);
}

float hash(float h)
{
    return fract(sin(h) * 43758.5453123);
}

vec2 hash(vec2 h)
{
    return fract(sin(h) * 43758.5453123);
}

float random(vec2 st)
{
    return fract(sin(dot(st.xy, vec2(12.9898, 78.233))) * 43758.5453123);
}

float random3d(vec3 st)
{
    return fract(sin(dot(st.xyz, vec3(12.9898, 78.233, 127.456))) * 43758.5453123);
}

// Value noise on the integer lattice, in [0, 1).
float noise(vec3 x)
{
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f*f*(3.0 - 2.0*f);
    float n = i.x + i.y*157.0 + 113.0*i.z;
    return mix(mix(mix(hash(n + 0.0), hash(n + 1.0), f.x),
                   mix(hash(n + 157.0), hash(n + 158.0), f.x), f.y),
               mix(mix(hash(n + 113.0), hash(n + 114.0), f.x),
                   mix(hash(n + 270.0), hash(n + 271.0), f.x), f.y), f.z);
}

// Three octaves of value noise, in [0, 0.875).
float fbm(vec3 p)
{
    float f = 0.5*noise(p);
    p = p*2.01;
    f += 0.25*noise(p);
    p = p*2.02;
    f += 0.125*noise(p);
    return f;
}

float cellNoise(vec3 p, vec3 gridDiv)
{
    p *= 2*gridDiv - 1;
    return random(vec2(floor(p.x)*floor(p.y), floor(p.y)*floor(p.z)));
}
// The scene distance field: the faceted pair, the sculpture, the floor, the stair block and the scenery ring.
// Each component has its own function so that it can be evaluated alone; map() evaluates all of them on every
// call and picks the nearest by strict comparisons.

// Faceted pair: (main_shape_2, main_shape_3, geo_join_2). main_shape_2 only shapes the groove of the join.
vec3 facetedPair(vec3 p)
{
    float geo_prim_2_size = 0.5;
    vec3 p30 = p - prim_2_pos_scale.xyz;
    pR(p30.xz, prim_2_rot.x*PI);
    pR(p30.xy, prim_2_rot.y*PI);
    float main_shape_2 = geoCombo_1(p30, 0, 0, geo_prim_2_size, 0.35, 0.25, 0.0, 0.5);
    float main_shape_3 = geoCombo_1(p30, 4, 2, geo_prim_2_size, geo_prim_2_size, 0.0, 0.0, 0.5);
    float geo_join_2 = fOpGroove(main_shape_3, main_shape_2, 0.05, 0.05);
    return vec3(main_shape_2, main_shape_3, geo_join_2);
}

// Sculpture parts: (torus_disp_1, torus_disp_2, torus_disp_3), each clipped to its bounding sphere.
vec3 sculptureParts(vec3 p)
{
    vec3 p37 = p - orvanth_pos_scale.xyz;  // first fold chain
    vec3 p38 = p37;                        // second fold chain
    vec3 p39 = p37;                        // bounding spheres
    float s = orvanth_pos_scale.w;

    float disp_1_bound = fSphere(p39, orvanth_size_1_2_3.x*s);
    float disp_2_bound = fSphere(p39, orvanth_size_1_2_3.y*s);
    float disp_3_bound = fSphere(p39, orvanth_size_1_2_3.z*s);

    pR(p37.xz, PI*0.5);
    pR(p37.yx, PI*orvanth_rot_1_2.x);
    pModPolar(p37.xz, orvanth_reps_1_2.x);
    pR(p37.xy, PI*orvanth_rot_1_2.y);
    pModMirror2(p37.xz, vec2(2.0*s, 2.0*s));
    float torus_disp_1 = max(fBox(p37, vec3(0.25, 2.0, 0.1)*s), disp_1_bound);
    float torus_disp_2 = max(fOctahedron(p37, 0.75 + orvanth_mod_1*s), disp_2_bound);

    pR(p38.xz, PI*orvanth_rot_1_2.w);
    pR(p38.yx, PI*orvanth_rot_1_2.z);
    pModPolar(p38.xz, PI*orvanth_reps_1_2.y);
    pR(p38.xy, orvanth_transform*PI);
    pModMirror2(p38.xz, vec2(0.5*s, 0.5*s));
    float torus_disp_3 = max(fOctahedron(vec3(p38.x - 0.1, p38.y, p38.z), 0.4*s), disp_3_bound);

    return vec3(torus_disp_1, torus_disp_2, torus_disp_3);
}

// The plane y = -6 with a small noise relief.
float floorMain(vec3 p)
{
    return p.y + 6.0 + fbm(p + 6.6)*0.15;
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
    float s_time = sin(iGlobalTime)*0.5 + 0.5;
    vec3 p3 = p;
    vec2 scenery_index = pModMirror2(p3.xz, vec2(3.5, 3.5));
    p3.y += 5.5;
    pR(p3.xz, PI*scenery_index.y*0.81);
    pR(p3.yz, PI*scenery_index.x*0.24);
    float box_a = fBox(vec3(p3.x - 0.3, p3.y, p3.z - 0.25)*0.75, vec3(0.25, 0.25, 1.0));
    float box_b = fBox(vec3(p3.x + 0.3, p3.y, p3.z + 0.3), vec3(0.5, 1.0, 0.5))*0.7;
    float block = max(min(box_a, box_b), fIcosahedron(p3, 1.0));
    float scenery_ground = fOpTongue(block, fDodecahedron(p3, 1.1), 0.065*s_time, 0.2);
    vec3 p4 = vec3(p.x, p.y + 5.0, p.z);
    return max(max(scenery_ground, -fBox(p4, vec3(5.5, 5.5, 5.5))), fBox(p4, vec3(25.0, 25.0, 25.0)));
}

float map(in vec3 p, out float material)
{
    vec3 pair = facetedPair(p);
    float main_shape_2 = pair.x;
    float main_shape_3 = pair.y;
    float geo_join_2 = pair.z;

    vec3 parts = sculptureParts(p);
    float torus_disp_2 = parts.y;
    float torus_disp_3 = parts.z;
    float form_tongue = fOpTongue(torus_disp_3, torus_disp_2, 0.3*orvanth_tongue.x, 0.05*orvanth_tongue.y);
    float sculpture = min(form_tongue, parts.x);

    float floor_main = floorMain(p);
    float stairs = stairBlock(p);
    float scenery_bound = sceneryRing(p);

    // Strict tests: on a tie the earlier choice stays.
    material = 1.0;
    if (torus_disp_3 > torus_disp_2) material = 3.0;
    float d = sculpture;
    if (stairs < d) { material = 6.0; d = stairs; }
    if (scenery_bound < d) { material = 2.0; d = scenery_bound; }
    if (floor_main < d) { material = 8.0; d = floor_main; }
    // The faceted pair is tested by one shape but always contributes the distance of its groove join.
    if (main_shape_2 < d) { material = 4.0; d = geo_join_2; }
    if (main_shape_3 < d) { material = 1.0; d = geo_join_2; }
    return d;
}

float map(in vec3 p)
{
    float material;
    return map(p, material);
}
// Raymarching, camera and shading: the scene pass's per-pixel work.

// Light factor from 0 (full shadow) to 1 along the ray o + l*s, s from mint to maxt, penumbra sharpness k.
float softshadow(vec3 o, vec3 l, float mint, float maxt, float k)
{
    float res = 1.0;
    float s = mint;
    for (int i = 0; i < 40; ++i) {
        float h = map(o + l*s);
        if (h < 0.001) return 0.0;
        res = min(res, k*h/s);
        s += h;
        if (s > maxt) break;
    }
    return res;
}

// Forward differences against the distance already known at the point.
vec3 fNormal(vec3 intersection, float lastDistance)
{
    vec2 e = vec2(0.01, 0.0);
    return normalize((vec3(map(intersection + e.xyy),
                           map(intersection + e.yxy),
                           map(intersection + e.yyx)) - lastDistance) / 0.01);
}

// Marches by 0.7 of the distance bound until the ray enters a surface, passes maxd or runs 100 steps.
float intersect(vec3 ro, vec3 rd, out vec3 normal, out float material)
{
    float h = 1.0;
    float t = 0.0;
    for (int i = 0; i < 100; ++i) {
        if (h < 0.0 || t > maxd) break;
        h = map(ro + rd*t, material);
        t += 0.7*h;
    }
    normal = fNormal(ro + rd*t, h);
    return t;
}

// Triplanar sampling; kept with the scene text although nothing calls it.
vec4 textureTri(sampler2D iChannel0_samp, vec3 p, vec3 n)
{
    n = abs(n);
    n /= (n.x + n.y + n.z);
    return texture(iChannel0_samp, p.yz)*n.x + texture(iChannel0_samp, p.xz)*n.y + texture(iChannel0_samp, p.xy)*n.z;
}

vec3 getColor(float material, vec3 intersection, vec3 normal)
{
    if (material == 1.0) return vec3(0.3, 0.3, 0.35);
    if (material == 2.0) return vec3(0.372549, 0.133333, 0.254902);
    if (material == 3.0) return vec3(0.784314, 0.243137, 0.254902);
    if (material == 4.0) return vec3(0.952941, 0.835294, 0.592157);
    if (material == 5.0) return vec3(0.364706, 0.835294, 0.694118);
    if (material == 6.0) return vec3(0.521569, 0.533333, 0.701961);
    if (material == 7.0) return vec3(1.0, 0.0, 1.0);
    if (material == 8.0) return vec3(0.952941, 0.735294, 0.592157);
    return vec3(1.0);
}

void main()
{
    // Greetings: where the strip's alpha beats the threshold the pixel is plain white, unshaded and unfaded.
    vec2 stripUV = vec2(vUV.x*0.166666667 + intro_shoutOut.x*0.166666667, vUV.y + 0.04);
    if (texture(sTD2DInputs[0], stripUV).a > shoutOut_fade) {
        fragColor = vec4(1.0, 1.0, 1.0, 1.0);
        return;
    }

    vec2 p = 2.0*vUV - 1.0;
    p.x *= uTDOutputInfo.r / uTDOutputInfo.g;

    vec3 lookAt = mix(ta.xyz, prim_2_pos_scale.xyz, ta.w);
    vec3 cw = normalize(lookAt - ro);
    vec3 side = cross(cw, vec3(0.0, 1.0, 0.0));
    // Looking straight up or down leaves no side direction: take the world x axis as the right of the view.
    vec3 cu = (dot(side, side) == 0.0) ? vec3(1.0, 0.0, 0.0) : normalize(side);
    vec3 cv = normalize(cross(cu, cw));
    vec3 rd = normalize(p.x*cu + p.y*cv + 2.5*cw);

    vec3 normal;
    float material;
    float t = intersect(ro, rd, normal, material);
    vec3 intersection = ro + rd*t;

    vec3 light = normalize(vec3(0.1, 0.5, 1.0));
    float diffuse = clamp(dot(normal, light), 0.0, 1.0);
    float specular = pow(clamp(dot(reflect(rd, normal), light), 0.0, 1.0), 5.5);
    float shadow = softshadow(intersection, light, 0.01, 6.0, 50.0);
    float d = min(1.0, t/maxd);
    vec3 fog_color = vec3(0.1, 0.1, 0.1);
    vec3 obj_color = getColor(material, intersection, normal);
    vec3 col = mix((obj_color*diffuse + specular)*shadow, fog_color, d);
    fragColor = vec4(col, 1.0)*fade_color;
}
