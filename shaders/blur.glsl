in vec2 vUV;
out vec4 fragColor;

uniform vec2 uTDOutputInfo;
uniform sampler2D sTD2DInputs[1];

// 19 taps on each side along `direction`, one texel apart, weighted 0.8^i; the texel under the pixel is not read.
// Taps beyond an edge wrap to the opposite edge (the input repeats).
void main()
{
    vec4 c = vec4(0.0);
    float tw = 0.0;
    float w = 1.0;
    for (int iter = 1; iter <= 19; iter++) {
        w *= 0.8;
        vec2 tap = float(iter) * direction / uTDOutputInfo.xy;
        c += texture(sTD2DInputs[0], vUV + tap) * w;
        c += texture(sTD2DInputs[0], vUV - tap) * w;
        tw += 2.0 * w;
    }
    fragColor = c / tw;
}
