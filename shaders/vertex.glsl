#version 150 core

// Positions arrive in model coordinates; model_view takes them to the
// camera's eye coordinates and projection to clip coordinates. Both matrices
// are uploaded row-major with transpose GL_TRUE, so they act on column
// vectors here exactly as they do in the C++ code.
in vec4 vPosition;
in vec4 vColor;

uniform mat4 model_view;
uniform mat4 projection;
uniform vec4 model_color;

out vec4 color;

void main()
{
    gl_Position = projection * model_view * vPosition;
    // Every shape shows the colour its caller set in model_color; the
    // vertex colour contributes only its alpha (1 on every vertex of our
    // meshes). Reading vColor keeps it an active attribute, so the meshes'
    // attribute set-up finds both attributes and raises no GL error.
    color = vec4(model_color.rgb, model_color.a * vColor.a);
}
