#version 150 core

// A fragment shader that does not compile: "shade" is declared nowhere.
in vec4 color;
out vec4 fragColor;

void main()
{
    fragColor = color * shade;
}
