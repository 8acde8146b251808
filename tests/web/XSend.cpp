// web_xsend: real X input (XTEST) on the current DISPLAY, for browse.mjs's --x-input runs,
// which drive a headed Chromium on the tests' virtual X server as a user's mouse and
// keyboard would:
//
//   web_xsend move:X:Y down:1 move:X:Y up:1 key:Down
//
//   move:X:Y      moves the pointer to (X, Y) on the screen
//   down:B, up:B  presses or releases mouse button B (1 left, 2 middle, 3 right)
//   key:NAME      presses and releases the X key NAME (with Shift where it needs it);
//                 MODIFIER+NAME holds the modifier key around it (Control_L+equal)
//
// Each action has reached the X server when the next one is sent. Exits with 0, or with 2
// and one line on a wrong action.
#include "XSession.h"

#include <X11/Xlib.h>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    try {
        XSession x;
        const Window root = DefaultRootWindow(x.display());
        for (int i = 1; i < argc; ++i) {
            const std::string action = argv[i];
            const size_t colon = action.find(':');
            const std::string verb = action.substr(0, colon);
            const std::string rest = colon == std::string::npos ? "" : action.substr(colon + 1);
            if (verb == "move" && rest.find(':') != std::string::npos) {
                const size_t at = rest.find(':');
                x.mouseMove(root, std::stoi(rest.substr(0, at)), std::stoi(rest.substr(at + 1)));
            } else if ((verb == "down" || verb == "up") && !rest.empty()) {
                const int button = std::stoi(rest);
                if (verb == "down")
                    x.buttonDown(button);
                else
                    x.buttonUp(button);
            } else if (verb == "key" && !rest.empty()) {
                const size_t plus = rest.find('+');
                if (plus != std::string::npos && plus > 0 && plus + 1 < rest.size()) {
                    x.keyDown(rest.substr(0, plus));
                    x.key(rest.substr(plus + 1));
                    x.keyUp(rest.substr(0, plus));
                } else {
                    x.key(rest);
                }
            } else {
                std::cerr << "web_xsend: unknown action \"" << action << "\"\n";
                return 2;
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "web_xsend: " << error.what() << "\n";
        return 2;
    }
    return 0;
}
