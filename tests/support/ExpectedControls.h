// ExpectedControls.h: the controls text the programs print when they start, exactly.
#pragma once

// The controls text: seventeen strings, each followed by "\n", the first with two line
// feeds of its own in front.
const char* const ExpectedControls =
    "\n\n************  Controls **************\n"
    "q or Q ............ quit\n"
    "f ................. move car forward\n"
    "b ................. move car backward\n"
    "r ................. reset parameters\n"
    "Up arrow .......... turn up\n"
    "Down arrow ........ turn down\n"
    "Right arrow ....... turn right\n"
    "Insert key ........ roll left\n"
    "Page Up ........... roll right\n"
    "Home key .......... move camera forward\n"
    "End key ........... move camera backward\n"
    "Right Mouse drag .. pan up/down/left/right\n"
    "Middle Mouse drag . zoom in/out\n"
    "Left Mouse drag ... tumble about origin or white cube\n"
    "t ................. toggles the tumble point between origin and fixed distance\n"
    "                    in front of camera. Starts at origin.\n";
