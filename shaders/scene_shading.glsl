// Raymarching, camera and shading: the scene pass's per-pixel work.

// Where a shadow ray stands: the light factor so far, the distance s along the ray, the steps taken and whether it
// goes on.
struct Shadow
{
    float res;
    float s;
    int steps;
    bool going;
};

// One step of the soft shadow, with the distance h measured at s; the ray ends where h comes within 0.001 of a surface
// (full shadow) or s passes maxt.
void shadowStep(inout Shadow shadow, float h, float k, float maxt)
{
    if (h < 0.001) {
        shadow.res = 0.0;
        shadow.going = false;
    } else {
        shadow.res = min(shadow.res, k*h/shadow.s);
        shadow.s += h;
        shadow.going = !(shadow.s > maxt);
    }
    ++shadow.steps;
}

// Shadow steps with one form of map() while the form vouches for its result. A macro rather than a function that takes
// the form as a parameter: the GL would compile every form into each call of such a function before dropping all but
// one, and the start-up would take longer.
#define SHADOW_WITH(form) \
    for (; shadow.going && shadow.steps < 40; ) { \
        float material; \
        bool vouches; \
        float h = form(o + l*shadow.s, material, vouches); \
        if (!vouches) break; \
        shadowStep(shadow, h, k, maxt); \
    }

// Light factor from 0 (full shadow) to 1 along the ray o + l*s, s from mint to maxt, penumbra sharpness k. Where
// `lit` is false the factor would multiply black, so the ray is not marched and the factor is 1.
// The GL leaves a loop only once no pixel of a group goes on, so the ray is marched in loops that each use one form
// of map() (see intersect() below): without the sculpture and the faceted pair, with the sculpture and the stair
// block, then with everything. (Each loop adds its form's code to the program, which the GL compiles at start-up:
// the shadow, with far fewer steps than the march, keeps to three.)
float softshadow(vec3 o, vec3 l, float mint, float maxt, float k, bool lit)
{
    Shadow shadow = Shadow(1.0, mint, 0, lit);
    SHADOW_WITH(mapWithoutSculptureOrPair)
    SHADOW_WITH(mapSculptureAndStairs)
    for (; shadow.going && shadow.steps < 40; ) shadowStep(shadow, map(o + l*shadow.s), k, maxt);
    return shadow.res;
}

// Forward differences against the distance already known at the point.
vec3 fNormal(vec3 intersection, float lastDistance)
{
    vec2 e = vec2(0.01, 0.0);
    return normalize((vec3(map(intersection + e.xyy),
                           map(intersection + e.yxy),
                           map(intersection + e.yyx)) - lastDistance) / 0.01);
}

// One step of the march by 0.7 of the distance h; false where the march ends: the ray entered a surface, passed
// maxd, or the step no longer moves t (every later step would measure the same point again and change nothing).
bool marchStep(float h, inout float t)
{
    float next = t + 0.7*h;
    bool moved = next != t;
    t = next;
    return moved && !(h < 0.0 || t > maxd);
}

// Where a march stands: the distance t along the ray, the last distance h and its material, the steps taken and
// whether it goes on.
struct March
{
    float t;
    float h;
    float material;
    int steps;
    bool going;
};

// Takes the step of distance h with its material.
void take(inout March march, float h, float material)
{
    march.h = h;
    march.material = material;
    march.going = marchStep(h, march.t);
    ++march.steps;
}

// The GL leaves a loop only once no pixel of a group goes on, so the march runs in loops that each use one form of
// map(), in an order that suits the script's shots (each loop adds its form's code to the program, which the GL
// compiles at start-up, so there are few). A step whose form cannot vouch for its result is not taken there; the
// next loop takes it with a fuller form. Each form gives map()'s distance and material bit for bit wherever it
// vouches for them.

// Steps with one form of map() while the form vouches for its result; a macro for the same reason as SHADOW_WITH.
#define MARCH_WITH(form) \
    for (; march.going && march.steps < 100; ) { \
        float material; \
        bool vouches; \
        float h = form(ro + rd*march.t, material, vouches); \
        if (!vouches) break; \
        take(march, h, material); \
    }

// With every component: where `untilReduced` holds, only until the components' bounds at the next point say that one
// of the reduced forms could vouch there, taking the last distance as a guess of the next. The bounds are taken at
// the next point, not at the one just measured: next to map()'s own work at the same point they would change how
// the GL compiles it, and with it the last bit.
void marchWithEverything(vec3 ro, vec3 rd, inout March march, bool untilReduced)
{
    for (; march.going && march.steps < 100; ) {
        float material;
        float h = map(ro + rd*march.t, material);
        take(march, h, material);
        vec3 next = ro + rd*march.t;
        if (untilReduced && (sculptureBound(next) > h || min(min(ringBound(next), floorBound(next)), pairBound(next)) >= h))
            break;
    }
}

// Marches by 0.7 of the distance bound until the ray enters a surface, passes maxd or runs 100 steps.
float intersect(vec3 ro, vec3 rd, out vec3 normal, out float material)
{
    March march = March(0.0, 1.0, 0.0, 0, true);
    // Away from the sculpture: the scenery ring's shots, then the faceted pair's, then low over the floor.
    MARCH_WITH(mapRingAndStairs)
    MARCH_WITH(mapWithoutSculptureOrFloor)
    MARCH_WITH(mapWithoutSculpture)
    // Near the sculpture: with everything until a form without the others could vouch, then the sculpture and the
    // stair block, with the faceted pair where it comes close, and everything where the others do.
    marchWithEverything(ro, rd, march, true);
    MARCH_WITH(mapSculptureAndStairs)
    MARCH_WITH(mapWithoutRingOrFloor)
    marchWithEverything(ro, rd, march, false);
    material = march.material;
    normal = fNormal(ro + rd*march.t, march.h);
    return march.t;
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

    vec3 normal;
    float material;
    float t = intersect(ro, rd, normal, material);
    vec3 intersection = ro + rd*t;

    vec3 light = normalize(vec3(0.1, 0.5, 1.0));
    float diffuse = clamp(dot(normal, light), 0.0, 1.0);
    float specular = pow(clamp(dot(reflect(rd, normal), light), 0.0, 1.0), 5.5);
    // Unlit, the shadow factor multiplies black.
    bool lit = diffuse != 0.0 || specular != 0.0;
    float shadow = softshadow(intersection, light, 0.01, 6.0, 50.0, lit);
    float d = min(1.0, t/maxd);
    vec3 fog_color = vec3(0.1, 0.1, 0.1);
    vec3 obj_color = getColor(material, intersection, normal);
    vec3 col = mix((obj_color*diffuse + specular)*shadow, fog_color, d);
    fragColor = vec4(col, 1.0)*fade_color;
}
