#version 150 core

// A vertex shader that never reads the attribute vColor: the program still
// links, and the meshes' colour attribute set-up finds no such attribute.
in vec4 vPosition;

uniform mat4 model_view;
uniform mat4 projection;
uniform vec4 model_color;

out vec4 color;

void main()
{
    gl_Position = projection * model_view * vPosition;
    color = model_color;
}
