// Placeholder shading until the raymarcher lands: a gradient faded like the scene will be.
void main()
{
    fragColor = vec4(vUV, 0.5, 1.0) * fade_color;
}
