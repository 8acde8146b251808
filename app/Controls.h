// Controls.h: the controls text the application prints once at start-up.
//
// Part of the application's interface (App.h includes it). It is a header of
// its own, with nothing of GL in it, so that the programs that drive the
// application and wait for this text can include it too.
#ifndef CONTROLS_H
#define CONTROLS_H

#include <string>

// One entry per line, each written with a "\n" after it; the first brings two
// line feeds of its own in front. The last one is the last thing printed
// before the event loop starts.
inline constexpr const char* ControlsLines[] = {
    "\n\n************  Controls **************",
    "q or Q ............ quit",
    "f ................. move car forward",
    "b ................. move car backward",
    "r ................. reset parameters",
    "Up arrow .......... turn up",
    "Down arrow ........ turn down",
    "Right arrow ....... turn right",
    "Insert key ........ roll left",
    "Page Up ........... roll right",
    "Home key .......... move camera forward",
    "End key ........... move camera backward",
    "Right Mouse drag .. pan up/down/left/right",
    "Middle Mouse drag . zoom in/out",
    "Left Mouse drag ... tumble about origin or white cube",
    "t ................. toggles the tumble point between origin and fixed distance",
    "                    in front of camera. Starts at origin.",
};

// Exactly what printControls writes to standard output.
inline std::string controlsText() {
    std::string text;
    for (const char* line : ControlsLines) {
        text += line;
        text += "\n";
    }
    return text;
}

#endif  // CONTROLS_H
