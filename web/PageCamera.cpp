// PageCamera.cpp: the page's panel of the camera's numbers, fed by the application itself.
//
// The pages build app/main.cpp with TARNIK_OBSERVED, so that display() names the view
// matrix it draws the world through (observeView, App.h), as it does for the exercise
// kit's probe. Here that call hands the page, each frame, the camera display() drew with:
// the globals eye and viewRotation and the view matrix, 36 numbers as the program holds
// them (floats), to the page's Module.cameraFrame(numbers):
//
//     numbers[0..3]     eye (x, y, z, w)
//     numbers[4..19]    viewRotation, row after row (rows u, v, n and row 3)
//     numbers[20..35]   the view matrix, row after row
//
// The page shows them and marks what breaks a camera frame (page.html.in). Then the outside
// view draws the same camera (PageOutside.cpp), in a context of its own: the program's
// canvas shows the same picture as without the panel and the outside view.
#include "App.h"
#include "PageOutside.h"

#include <emscripten.h>

// The array lives on the program's stack for the call only: the page copies what it keeps.
EM_JS(void, showCamera, (const float* numbers), {
    if (Module.cameraFrame)
        Module.cameraFrame(HEAPF32.subarray(numbers >> 2, (numbers >> 2) + 36));
});

void observeView(const mat4& view) {
    float numbers[36];
    for (int i = 0; i < 4; ++i)
        numbers[i] = eye[i];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            numbers[4 + 4 * row + column] = viewRotation[row][column];
            numbers[20 + 4 * row + column] = view[row][column];
        }
    showCamera(numbers);
    showOutsideFrame();
}

// How far start-up has got is the exercise check's concern, not the page's.
void observeStartUp(StartUp) {}
