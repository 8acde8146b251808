#version 150 core

// Does not compile: shade is declared nowhere.
out vec4 fragColor;

void main()
{
    fragColor = shade;
}
