#version 120
varying vec2 vUV;

void main()
{
    gl_Position = gl_Vertex;
    vUV = gl_Vertex.xy * 0.5 + 0.5;
}
