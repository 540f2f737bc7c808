// The distance-field toolkit: primitives, polyhedra, domain operators, joins, hash and noise.
// Every function here depends on its arguments alone. Distances are signed: negative inside a shape.

float pulse(float time, float freq, float scale)
{
    const float pi = 3.14;
    return scale * (1.0 + sin(2.0 * pi * freq * time));
}

#define PI 3.14159265
#define TAU (2.0*PI)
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

    normalize(vec3(0, 1, PHI+1.0)),
    normalize(vec3(0, -1, PHI+1.0)),
    normalize(vec3(PHI+1.0, 0, 1)),
    normalize(vec3(-PHI-1.0, 0, 1)),
    normalize(vec3(1, PHI+1.0, 0)),
    normalize(vec3(-1, PHI+1.0, 0)),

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
    float d = 0.0;
    for (int i = begin; i <= end; ++i)
        d += pow(abs(dot(p, GDFVectors[i])), e);
    return pow(d, 1.0/e) - r;
}

// Sharp solid: the intersection of the slabs |dot(p, v)| <= r over directions begin..end.
float fGDF(vec3 p, float r, int begin, int end)
{
    float d = 0.0;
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
    return mix(f1, f2, placeInCycle) * (1.0 - abs(sign(currentCycle)))
         + mix(f2, f3, placeInCycle) * (1.0 - abs(sign(currentCycle - 1.0)));
}

// The cosine and sine of angle a, for a turn applied many times with the same angle.
vec2 turnOf(float a)
{
    return vec2(cos(a), sin(a));
}

// Turns the pair by the angle whose cosine and sine are `turn`.
void pR(inout vec2 p, vec2 turn)
{
    p = turn.x*p + turn.y*vec2(p.y, -p.x);
}

// Turns the pair by a; a positive angle turns (1, 0) to (0, -1).
void pR(inout vec2 p, float a)
{
    pR(p, turnOf(a));
}

// What a polar fold needs of its repetition count: the sector angle, half of it and half the count.
struct PolarFold
{
    float angle;
    float halfAngle;
    float halfRepetitions;
};

PolarFold polarFold(float repetitions)
{
    float angle = 2.0*PI/repetitions;
    return PolarFold(angle, angle/2., repetitions/2.0);
}

// Folds the pair into one of the fold's angular sectors; sector 0 is centred on the positive first axis.
float pModPolar(inout vec2 p, PolarFold fold)
{
    // The pair (0, 0) has no angle: give it angle 0, so it stays (0, 0) in sector 0.
    float a = (p == vec2(0)) ? 0.0 : atan(p.y, p.x);
    a += fold.halfAngle;
    float r = length(p);
    float c = floor(a/fold.angle);
    a = mod(a, fold.angle) - fold.halfAngle;
    p = vec2(cos(a), sin(a))*r;
    // The two sides of the negative first axis share one index.
    if (abs(c) >= fold.halfRepetitions) c = abs(c);
    return c;
}

// Folds the pair into one of `repetitions` angular sectors.
float pModPolar(inout vec2 p, float repetitions)
{
    return pModPolar(p, polarFold(repetitions));
}

// What a mirrored fold needs of its cell size, per component: whether the cell is empty (size 0), the size it
// divides by, and half of that.
struct MirrorCells
{
    bvec2 empty;
    vec2 size;
    vec2 halfSize;
};

MirrorCells mirrorCells(vec2 size)
{
    // A zero cell size shrinks every cell to its centre: such a component folds to 0 in cell 0 instead of
    // dividing by zero.
    bvec2 empty = equal(size, vec2(0));
    vec2 cellSize = mix(size, vec2(1), empty);
    return MirrorCells(empty, cellSize, cellSize*0.5);
}

// Folds each component into the mirrored cells; returns the cell index of each component.
vec2 pModMirror2(inout vec2 p, MirrorCells cells)
{
    vec2 c = floor((p + cells.halfSize)/cells.size);
    p = mod(p + cells.halfSize, cells.size) - cells.halfSize;
    p *= mod(c, vec2(2))*2.0 - vec2(1);
    p = mix(p, vec2(0), cells.empty);
    return mix(c, vec2(0), cells.empty);
}

// Folds each component into mirrored cells of the given size.
vec2 pModMirror2(inout vec2 p, vec2 size)
{
    return pModMirror2(p, mirrorCells(size));
}

// Union whose seam is filled with n steps over a width r.
float fOpUnionStairs(float a, float b, float r, float n)
{
    float s = r/n;
    float u = b - r;
    return min(min(a, b), 0.5 * (u + a + abs((mod(u - a + s, 2.0 * s)) - s)));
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

// Three octaves of value noise, in [0, 0.875); only the first where `firstOnly` holds. The sum only grows from
// one octave to the next, so the first octave alone is never more than all three.
float fbmOctaves(vec3 p, bool firstOnly)
{
    float f = 0.0;
    float weight = 0.5;
    float scale = 1.0;
    // A loop rather than three lines: the GL leaves a loop once no pixel of a group goes on, so where a whole group
    // takes the first octave only, the other two cost nothing. The octave count sits in the same test as
    // `firstOnly`, or the compiler would unroll the loop into tests that run both ways. Each octave scales the
    // original point by the product of the factors so far (2.01, then 2.01*2.02): that is what the compiler makes
    // of scaling the scaled point again, and the results must not change by a bit.
    for (int octave = 0; ; ++octave) {
        f += weight*noise(p*scale);
        if (octave == 2 || firstOnly) break;
        scale *= (octave == 0 ? 2.01 : 2.02);
        weight *= 0.5;
    }
    return f;
}

// Three octaves of value noise, in [0, 0.875).
float fbm(vec3 p)
{
    return fbmOctaves(p, false);
}

float cellNoise(vec3 p, vec3 gridDiv)
{
    p *= 2.0*gridDiv - 1.0;
    return random(vec2(floor(p.x)*floor(p.y), floor(p.y)*floor(p.z)));
}
