// PageOutside.h: the outside view in the page (PageOutside.cpp).
#ifndef PAGE_OUTSIDE_H
#define PAGE_OUTSIDE_H

// A frame of the program is being drawn, with the camera in App.h's globals: the outside
// view shows it (when the page shows the view).
void showOutsideFrame();

#endif  // PAGE_OUTSIDE_H
