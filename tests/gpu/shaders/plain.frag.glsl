#version 150 core

// The colour the vertex shader hands on, as it is.
in vec4 color;
out vec4 fragColor;

void main()
{
    fragColor = color;
}
