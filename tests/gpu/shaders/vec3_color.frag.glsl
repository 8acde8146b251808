#version 150 core

// Compiles on its own, but expects color as a vec3 where the vertex shaders
// write a vec4: the pair does not link.
in vec3 color;
out vec4 fragColor;

void main()
{
    fragColor = vec4(color, 1.0);
}
