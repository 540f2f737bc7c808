// Raymarching, camera and shading: the scene pass's per-pixel work.

// A pixel's distance-field work is mostly two rays: the march along the camera ray, then the soft shadow from where
// it ends towards the light. The GL leaves a loop only once no pixel of a group goes on, and runs a loop's body at
// least once even where no pixel does; so both rays go through one set of loops, each taking samples with one form
// of map() while that form vouches for its result (each form gives map()'s distance and material bit for bit
// wherever it vouches), and the set is gone through again, round after round, until every pixel of the group is
// done: a ray that needs a form earlier in the set than the one it is in comes back to it in the next round. A
// sample whose form cannot vouch is not taken there; a later loop takes it with a fuller form. (Each loop adds its
// form's code to the program, which the GL compiles at start-up, so there are few.)
// The normal stays three plain calls of map(): the GL shares and folds the work of the three calls, and samples
// taken one at a time would round differently. The shadow ray is marched wherever the march ended, lit or not (a
// surface that faces away from the light ends it at its first sample); the shading weighs its factor only where
// the surface is lit.

// What a pixel is sampling: the march, the shadow ray, or nothing more.
const int kMarching = 0;
const int kShadowing = 1;
const int kDone = 2;

// The limits of the march and of the shadow ray, in samples.
const int kMarchSteps = 100;
const int kShadowSteps = 40;
// The shadow ray's start and end along the light, and its penumbra's sharpness.
const float kShadowStart = 0.01;
const float kShadowEnd = 6.0;
const float kShadowSharpness = 50.0;

// Where a pixel's sampling stands.
struct Trace
{
    int stage;
    // The march: the distance t along the ray, the last distance h and its material, the steps taken.
    float t;
    float h;
    float material;
    int steps;
    // Where the march ended.
    vec3 end;
    // The shadow ray: the light factor so far, the distance s along it, the steps taken.
    float res;
    float s;
    int shadowSteps;
};

// One step of the march by 0.7 of the distance h; false where the march ends: the ray entered a surface, passed
// maxd, or the step no longer moves t (every later step would measure the same point again and change nothing).
bool marchStep(float h, inout float t)
{
    float next = t + 0.7*h;
    bool moved = next != t;
    t = next;
    return moved && !(h < 0.0 || t > maxd);
}

// One step of the soft shadow, with the distance h measured at s; false where the ray ends: h came within 0.001 of a
// surface (full shadow) or s passed maxt.
bool shadowStep(float h, float k, float maxt, inout float res, inout float s)
{
    if (h < 0.001) {
        res = 0.0;
        return false;
    }
    res = min(res, k*h/s);
    s += h;
    return !(s > maxt);
}

// Forward differences against the distance already known at the point.
vec3 fNormal(vec3 intersection, float lastDistance)
{
    vec2 e = vec2(0.01, 0.0);
    return normalize((vec3(map(intersection + e.xyy),
                           map(intersection + e.yxy),
                           map(intersection + e.yyx)) - lastDistance) / 0.01);
}

// Where the pixel's next sample lies.
vec3 samplePoint(Trace trace, vec3 ro, vec3 rd, vec3 light)
{
    return trace.stage == kMarching ? ro + rd*trace.t : trace.end + light*trace.s;
}

// Takes the sample of distance h with its material, and moves on to the next stage where the present one ends.
void takeSample(inout Trace trace, float h, float material, vec3 ro, vec3 rd, vec3 light)
{
    if (trace.stage == kMarching) {
        trace.h = h;
        trace.material = material;
        bool going = marchStep(h, trace.t);
        ++trace.steps;
        if (!going || trace.steps >= kMarchSteps) {
            trace.end = ro + rd*trace.t;
            trace.stage = kShadowing;
        }
    } else {
        bool going = shadowStep(h, kShadowSharpness, kShadowEnd, trace.res, trace.s);
        ++trace.shadowSteps;
        if (!going || trace.shadowSteps >= kShadowSteps) trace.stage = kDone;
    }
}

// Samples with one form of map() while the form vouches for its result. A macro rather than a function that takes
// the form as a parameter: the GL would compile every form into each call of such a function before dropping all
// but one, and the start-up would take longer.
#define SAMPLE_WITH(form) \
    for (; trace.stage < kDone; ) { \
        float material; \
        bool vouches; \
        float h = form(samplePoint(trace, ro, rd, light), material, vouches); \
        if (!vouches) break; \
        takeSample(trace, h, material, ro, rd, light); \
    }

// The same, leaving the loop after a step where `leave` holds at the next point (`next`, the last distance `h`): a
// smaller form after this one could vouch there.
#define SAMPLE_WITH_UNTIL(form, leave) \
    for (; trace.stage < kDone; ) { \
        float material; \
        bool vouches; \
        float h = form(samplePoint(trace, ro, rd, light), material, vouches); \
        if (!vouches) break; \
        takeSample(trace, h, material, ro, rd, light); \
        vec3 next = samplePoint(trace, ro, rd, light); \
        if (leave) break; \
    }

// With every component: where `untilReduced` holds, only until the components' bounds at the next point say that one
// of the reduced forms could vouch there, taking twice the last distance as a guess of the next (a guess that fails
// costs a round of the other loops, so it errs towards staying). The bounds are taken at the next point, not at the
// one just measured: next to map()'s own work at the same point they would change how the GL compiles it, and with
// it the last bit.
void sampleWithEverything(inout Trace trace, vec3 ro, vec3 rd, vec3 light, bool untilReduced)
{
    for (; trace.stage < kDone; ) {
        float material;
        float h = map(samplePoint(trace, ro, rd, light), material);
        takeSample(trace, h, material, ro, rd, light);
        vec3 next = samplePoint(trace, ro, rd, light);
        float guess = 2.0*h;
        if (untilReduced && (sculptureBound(next) > guess || min(min(ringBound(next), floorBound(next)), pairBound(next)) >= guess))
            break;
    }
}

// Rounds through the loops before the one with every component goes on to the end.
const int kRounds = 4;

// The march by 0.7 of the distance bound until the ray enters a surface, passes maxd or runs kMarchSteps steps, then
// the soft shadow towards `light` from where it ended.
Trace trace(vec3 ro, vec3 rd, vec3 light)
{
    Trace trace = Trace(kMarching, 0.0, 1.0, 0.0, 0, vec3(0.0), 1.0, kShadowStart, 0);
    // The order suits the script's shots: rays from a camera close to the sculpture meet it first and then go on to
    // the ring or the floor in the same round, and so do the shadow rays that leave it; rays from afar come back
    // to the sculpture in the next round.
    for (int round = 0; trace.stage < kDone; ++round) {
        // Near the sculpture: with the faceted pair until its bound says the pair cannot be nearest, then the
        // sculpture and the stair block alone.
        SAMPLE_WITH_UNTIL(mapWithoutRingOrFloor, pairBound(next) >= h)
        SAMPLE_WITH(mapSculptureAndStairs)
        // With everything until a reduced form could vouch.
        sampleWithEverything(trace, ro, rd, light, round < kRounds - 1);
        // Away from the sculpture: the scenery ring's shots, then the faceted pair's, then low over the floor.
        SAMPLE_WITH(mapRingAndStairs)
        SAMPLE_WITH(mapWithoutSculptureOrFloor)
        SAMPLE_WITH(mapWithoutSculpture)
    }
    return trace;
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
    // Faded out, the shaded scene is black whatever the march would find.
    if (fade_color == 0.0) {
        fragColor = vec4(0.0);
        return;
    }
    prepareSceneFrame();

    vec2 p = 2.0*vUV - 1.0;
    p.x *= uTDOutputInfo.r / uTDOutputInfo.g;

    vec3 lookAt = mix(ta.xyz, prim_2_pos_scale.xyz, ta.w);
    vec3 cw = normalize(lookAt - ro);
    vec3 side = cross(cw, vec3(0.0, 1.0, 0.0));
    // Looking straight up or down leaves no side direction: take the world x axis as the right of the view.
    vec3 cu = (dot(side, side) == 0.0) ? vec3(1.0, 0.0, 0.0) : normalize(side);
    vec3 cv = normalize(cross(cu, cw));
    vec3 rd = normalize(p.x*cu + p.y*cv + 2.5*cw);

    vec3 light = normalize(vec3(0.1, 0.5, 1.0));
    Trace traced = trace(ro, rd, light);
    float t = traced.t;
    float material = traced.material;
    vec3 intersection = ro + rd*t;
    vec3 normal = fNormal(intersection, traced.h);

    float diffuse = clamp(dot(normal, light), 0.0, 1.0);
    float specular = pow(clamp(dot(reflect(rd, normal), light), 0.0, 1.0), 5.5);
    // Unlit, the shadow factor multiplies black.
    bool lit = diffuse != 0.0 || specular != 0.0;
    float shadow = lit ? traced.res : 1.0;
    float d = min(1.0, t/maxd);
    vec3 fog_color = vec3(0.1, 0.1, 0.1);
    vec3 obj_color = getColor(material, intersection, normal);
    vec3 col = mix((obj_color*diffuse + specular)*shadow, fog_color, d);
    fragColor = vec4(col, 1.0)*fade_color;
}
