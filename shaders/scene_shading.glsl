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
    float shadow = softshadow(intersection, light, 0.01, 6.0, 50.0);
    float d = min(1.0, t/maxd);
    vec3 fog_color = vec3(0.1, 0.1, 0.1);
    vec3 obj_color = getColor(material, intersection, normal);
    vec3 col = mix((obj_color*diffuse + specular)*shadow, fog_color, d);
    fragColor = vec4(col, 1.0)*fade_color;
}
