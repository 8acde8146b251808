#include "Cases.h"

#include <algorithm>

namespace {

using A = CameraAction;
using F = CameraFunction;

// The camera set up by keys and drags in the full program, before a case starts. "turned"
// leaves the camera's axes apart from the world's, so that a turn about the camera's own
// axis cannot pass for one about the world's.
const std::vector<CameraAction> StartUp = {};
const std::vector<CameraAction> Turned = {A::press("Right", 30), A::press("Up", 20)};
const std::vector<CameraAction> Moved = {A::press("Right", 15), A::press("Up", 10),
                                         A::press("Home", 5), A::drag(3, 10, 6), A::drag(1, 8, 4)};
const std::vector<CameraAction> Rolled = {A::press("Insert", 20), A::press("End", 3),
                                          A::press("Left", 10)};

const char* const Identity = " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

// A direct call of calcUVN on viewRotation = identity.
CameraCase calcUVNCall(const std::string& id, const std::string& name, const std::string& vpn,
                       const std::string& vup, const std::string& words) {
    CameraCase c;
    c.id = "calcUVN-" + id;
    c.function = F::calcUVN;
    c.name = name;
    c.start = std::string("viewRotation") + Identity + " calcUVN " + vpn + " " + vup;
    c.expected = {"calcUVN to set viewRotation to the rows u, v, n of a camera " + words +
                  " (each with w = 0) and row 3 (0, 0, 0, 1)"};
    return c;
}

CameraCase make(const std::string& id, F function, const std::string& name,
                const std::vector<CameraAction>& setup, int t,
                const std::vector<CameraAction>& actions,
                const std::vector<std::string>& afterEach) {
    CameraCase c;
    c.id = id;
    c.function = function;
    c.name = name;
    c.setup = setup;
    c.t = t;
    c.actions = actions;
    c.expected = {""};
    c.expected.insert(c.expected.end(), afterEach.begin(), afterEach.end());
    return c;
}

CameraCase viewCase(const std::string& id, const std::string& name,
                    const std::vector<CameraAction>& setup) {
    CameraCase c = make(id, F::display, name, setup, 0, {}, {});
    c.view = true;
    c.expected = {
        "the world drawn through the camera: the view matrix that moves the eye to the origin and "
        "then turns the camera's axes u, v, n onto x, y, z"};
    return c;
}

std::vector<CameraCase> makeCases() {
    std::vector<CameraCase> cases;
    const std::string still = ", the eye staying where it is";
    const std::string unturned = ", the view not turning";

    // ---- calcUVN: called directly with several pairs of start vectors, and through r ---
    cases.push_back(
        calcUVNCall("program", "the program's start vectors", "0 0.5 1 0", "0 1 0 1",
                    "at VPN (0, 0.5, 1) from the origin, looking back along -VPN with no roll"));
    cases.push_back(calcUVNCall("along-x", "looking along -x", "1 0 0 0", "0 1 0 0",
                                "looking along the world's -x axis, upright"));
    cases.push_back(calcUVNCall("long-vectors", "start vectors that are not unit length", "1 2 2 0",
                                "0 0 3 0", "looking back along -VPN with the world's z axis up"));
    cases.push_back(calcUVNCall(
        "up-with-w", "an up vector with w = 1, looking up from below", "-2 -1 3 0", "1 1 0 1",
        "looking back along -VPN, upright towards VUP (whose w takes no part)"));
    cases.push_back(
        make("calcUVN-reset", F::calcUVN, "r after turning, moving and dragging", Moved, 1,
             {A::press("r")},
             {"r (which calls calcUVN with the program's VPN and VUP) to bring back the start view "
              "exactly"}));

    // ---- keySpecial: each key, on a camera turned away from the world's axes --------
    struct Key {
        const char* id;
        const char* name;
        const char* key;
        std::string effect;
    };
    const Key keys[] = {
        {"up", "Up arrow", "Up",
         "the view to turn up 1 degree about the camera's own x axis (the picture moves up)" +
             still},
        {"down", "Down arrow", "Down",
         "the view to turn down 1 degree about the camera's own x axis (the picture moves down)" +
             still},
        {"right", "Right arrow", "Right",
         "the view to turn right 1 degree about the camera's own y axis (the picture moves left)" +
             still},
        {"left", "Left arrow", "Left",
         "the view to turn left 1 degree about the camera's own y axis (the picture moves right)" +
             still},
        {"insert", "Insert", "Insert",
         "the view to roll 1 degree about the camera's own z axis (the picture turns "
         "counter-clockwise)" +
             still},
        {"page-up", "Page Up", "Prior",
         "the view to roll 1 degree the other way about the camera's own z axis (the picture turns "
         "clockwise)" +
             still},
        {"home", "Home", "Home",
         "the eye to move 1 unit forward along the line of sight, -n" + unturned},
        {"end", "End", "End", "the eye to move 1 unit backward along +n" + unturned},
        {"page-down", "Page Down", "Next", "the camera to stay as it was (Page Down only redraws)"},
    };
    for (const Key& k : keys)
        cases.push_back(make(std::string("keySpecial-") + k.id, F::keySpecial,
                             std::string(k.name) + ", camera turned", Turned, 0, {A::press(k.key)},
                             {k.effect}));
    cases.push_back(
        make("keySpecial-quarter", F::keySpecial, "Right arrow 90 times, then Left arrow 90 times",
             StartUp, 0, {A::press("Right", 90), A::press("Left", 90)},
             {"the view to turn right by 90 degrees about the camera's own y axis" + still,
              "the view to turn back to the start view" + still}));
    cases.back().tolerance.rotation = 1e-3;

    // ---- tumble: left drags, half a degree per pixel, about the origin or the point ahead
    cases.push_back(make(
        "tumble-origin-right", F::tumble, "left drag right, tumble about the origin", StartUp, 0,
        {A::drag(1, 10, 0)},
        {"a turn of 5 degrees about the world's y axis through the origin: the camera moving on a "
         "circle about that axis, keeping its distance from it"}));
    cases.push_back(make(
        "tumble-origin-down", F::tumble, "left drag down, tumble about the origin, camera turned",
        Turned, 0, {A::drag(1, 0, 10)},
        {"a turn of 5 degrees about the camera's own x axis through the origin, the origin keeping "
         "its place in the view"}));
    cases.push_back(make("tumble-origin-diagonal", F::tumble,
                         "left drag down and right, tumble about the origin, camera turned", Turned,
                         0, {A::drag(1, 10, 10)},
                         {"a turn of 5 degrees about the world's y axis and 5 degrees about the "
                          "camera's own x axis, "
                          "both through the origin, the origin keeping its place in the view"}));
    cases.push_back(make(
        "tumble-ahead-right", F::tumble, "left drag right, tumble about the point ahead", Turned, 1,
        {A::drag(1, 10, 0)},
        {"a turn of 5 degrees about the world's y axis through the point 30 units ahead (where the "
         "marker cube is), that point staying at the centre of the view"}));
    cases.push_back(make(
        "tumble-ahead-down", F::tumble, "left drag down, tumble about the point ahead", Turned, 1,
        {A::drag(1, 0, 10)},
        {"a turn of 5 degrees about the camera's own x axis through the point 30 units ahead, that "
         "point staying at the centre of the view"}));

    // ---- motion: right drags pan, middle drags move along the line of sight ----------
    cases.push_back(
        make("motion-pan-right", F::motion, "right drag right, camera turned", Turned, 0,
             {A::drag(3, 20, 0)},
             {"the eye to move 1 unit along -u, the picture following the mouse to the right" +
              unturned}));
    cases.push_back(
        make("motion-pan-down", F::motion, "right drag down, camera turned", Turned, 0,
             {A::drag(3, 0, 20)},
             {"the eye to move 1 unit along +v, the picture following the mouse down" + unturned}));
    cases.push_back(make(
        "motion-zoom", F::motion, "middle drag down and right, then up and right, camera turned",
        Turned, 0, {A::drag(2, 10, 10), A::drag(2, 10, -10)},
        {"10 pixels down and 10 right to move the eye 1 unit forward along -n" + unturned,
         "10 pixels up and 10 right to leave the eye where it was"}));
    cases.push_back(make("motion-zoom-back", F::motion, "middle drag up, camera turned", Turned, 0,
                         {A::drag(2, 0, -20)},
                         {"20 pixels up to move the eye 1 unit backward along +n" + unturned}));

    // ---- mixed: each function between changes of the others ---------------------------
    // A function that keeps a camera of its own, or that builds on what it did last time
    // instead of on eye and viewRotation, undoes the changes in between.
    const auto mixed = [&](const std::string& id, F function, const std::string& name,
                           const std::vector<std::pair<F, CameraAction>>& steps,
                           const std::vector<std::string>& afterEach) {
        CameraCase c = make(id, function, name, Turned, 1, {}, afterEach);
        for (const auto& [by, action] : steps) {
            c.actions.push_back(action);
            c.by.push_back(by);
        }
        return c;
    };
    const std::string fromThere = ", from wherever the camera is now";
    cases.push_back(
        mixed("calcUVN-mixed", F::calcUVN, "r, then a turn and a tumble, then r again",
              {{F::calcUVN, A::press("r")},
               {F::keySpecial, A::press("Right", 10)},
               {F::tumble, A::drag(1, 10, 6)},
               {F::calcUVN, A::press("r")}},
              {"r to bring back the start view", "", "", "r to bring back the start view again"}));
    cases.push_back(mixed(
        "keySpecial-mixed", F::keySpecial, "Up arrow, a tumble, then Home and Right arrow",
        {{F::keySpecial, A::press("Up", 5)},
         {F::tumble, A::drag(1, 10, 0)},
         {F::keySpecial, A::press("Home", 3)},
         {F::keySpecial, A::press("Right", 5)}},
        {"the view to turn up 5 degrees about the camera's own x axis" + still, "",
         "the eye to move 3 units forward along -n" + fromThere + unturned,
         "the view to turn right 5 degrees about the camera's own y axis" + fromThere + still}));
    cases.push_back(mixed(
        "tumble-mixed", F::tumble, "a tumble, a turn with the Right arrow, another tumble",
        {{F::tumble, A::drag(1, 10, 0)},
         {F::keySpecial, A::press("Right", 10)},
         {F::tumble, A::drag(1, 0, 10)}},
        {"a turn of 5 degrees about the world's y axis through the point 30 units ahead", "",
         "a turn of 5 degrees about the camera's own x axis through the point 30 units ahead" +
             fromThere}));
    cases.push_back(mixed("motion-mixed", F::motion, "a pan, a tumble, another pan, then a zoom",
                          {{F::motion, A::drag(3, 20, 0)},
                           {F::tumble, A::drag(1, 10, 0)},
                           {F::motion, A::drag(3, 0, 20)},
                           {F::motion, A::drag(2, 10, 10)}},
                          {"the eye to move 1 unit along -u" + unturned, "",
                           "the eye to move 1 unit along +v" + fromThere + unturned,
                           "the eye to move 1 unit forward along -n" + fromThere + unturned}));
    {
        CameraCase c = mixed("display-mixed", F::display,
                             "the view after a turn, a tumble, a pan and a step back",
                             {{F::keySpecial, A::press("Left", 10)},
                              {F::tumble, A::drag(1, 8, 4)},
                              {F::motion, A::drag(3, 10, 10)},
                              {F::keySpecial, A::press("End", 2)}},
                             {"", "", "", ""});
        c.view = true;
        c.expected = std::vector<std::string>(
            c.actions.size() + 1,
            "the world drawn through the camera as it is after each change: the view matrix "
            "that moves the eye to the origin and then turns the camera's axes u, v, n onto x, "
            "y, z");
        cases.push_back(c);
    }

    // ---- display: the uploaded view matrix follows the camera ------------------------
    cases.push_back(viewCase("display-start", "start view", StartUp));
    cases.push_back(viewCase("display-moved", "camera turned, moved and tumbled", Moved));
    cases.push_back(
        viewCase("display-rolled", "camera rolled, moved back and turned left", Rolled));
    // Grouped by function, each group in the order made.
    std::stable_sort(cases.begin(), cases.end(), [](const CameraCase& a, const CameraCase& b) {
        return a.function < b.function;
    });
    return cases;
}

}  // namespace

std::string CameraCase::probeStart(const std::string& recordedStart) const {
    if (!start.empty())
        return start;
    return recordedStart + " t " + std::to_string(t);
}

const std::vector<CameraCase>& cameraCases() {
    static const std::vector<CameraCase> cases = makeCases();
    return cases;
}
