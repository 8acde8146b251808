#include "Cases.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

namespace {

using A = CameraAction;
using F = CameraFunction;

// The amounts of the cases: their fixed values, or values drawn from a seed.
//
// Every amount is stated once, with its fixed value and the range a seed draws it from.
// The generator is std::mt19937, whose numbers the standard fixes, and the mapping of its
// numbers to a range is this class's own (the library's distributions differ between
// libraries), so a seed gives the same cases on every machine. That holds only if the draws
// come in one order: one draw per statement, never two among the arguments of one call,
// whose order of evaluation C++ leaves open.
class Amounts {
public:
    Amounts() = default;  // the fixed values
    explicit Amounts(uint32_t seed) : drawn_(true), random_(seed) {}

    bool drawn() const { return drawn_; }

    // `fixed`, or a whole number from lo to hi.
    int whole(int fixed, int lo, int hi) {
        if (!drawn_)
            return fixed;
        return lo + int(random_() % uint32_t(hi - lo + 1));
    }
    // `fixed`, or a whole number from lo to hi with either sign.
    int eitherSign(int fixed, int lo, int hi) {
        const int value = whole(fixed, lo, hi);
        return drawn_ && random_() % 2 ? -value : value;
    }
    // `fixed`, or either of the two.
    std::string either(const std::string& fixed, const std::string& other) {
        return drawn_ && random_() % 2 ? other : fixed;
    }

private:
    bool drawn_ = false;
    std::mt19937 random_;
};

// The camera set up by keys and drags in the full program, before a case starts.
struct SetUps {
    std::vector<CameraAction> startUp;
    // "turned" leaves the camera's axes apart from the world's, so that a turn about the
    // camera's own axis cannot pass for one about the world's: a turn of 20 to 40 degrees
    // to one side and 8 to 14 degrees up or down from the start view, which looks 26.6
    // degrees down (the fixed cases: 30 right, 20 up, which leaves it 6.6 degrees down).
    std::vector<CameraAction> turned;
    std::vector<CameraAction> moved;   // turned, moved forward, panned and tumbled
    std::vector<CameraAction> rolled;  // rolled, moved back and turned left
};

SetUps setUps(Amounts& a) {
    SetUps s;
    {
        const std::string side = a.either("Right", "Left");
        const int sideways = a.whole(30, 20, 40);
        const std::string upDown = a.either("Up", "Down");
        const int upwards = a.whole(20, 8, 14);
        s.turned = {A::press(side, sideways), A::press(upDown, upwards)};
    }
    {
        const std::string side = a.either("Right", "Left");
        const int sideways = a.whole(15, 10, 25);
        const int upwards = a.whole(10, 6, 15);
        const int forward = a.whole(5, 2, 8);
        const int panX = a.eitherSign(10, 4, 16);
        const int panY = a.eitherSign(6, 2, 12);
        const int panSteps = a.whole(10, 5, 12);
        const int tumbleX = a.eitherSign(8, 4, 12);
        const int tumbleY = a.eitherSign(4, 2, 8);
        const int tumbleSteps = a.whole(10, 5, 12);
        s.moved = {A::press(side, sideways), A::press("Up", upwards), A::press("Home", forward),
                   A::drag(3, panX, panY, panSteps), A::drag(1, tumbleX, tumbleY, tumbleSteps)};
    }
    {
        const std::string roll = a.either("Insert", "Prior");
        const int rolls = a.whole(20, 10, 30);
        const int back = a.whole(3, 1, 5);
        const int left = a.whole(10, 5, 15);
        s.rolled = {A::press(roll, rolls), A::press("End", back), A::press("Left", left)};
    }
    return s;
}

const char* const Identity = " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

// Start vectors for calcUVN in quarters of a unit, so that their text is short and exact.
struct Vector {
    int x = 0, y = 0, z = 0, w = 0;

    std::string text() const {
        return probeNumber(x / 4.0) + " " + probeNumber(y / 4.0) + " " + probeNumber(z / 4.0) +
               " " + probeNumber(w / 4.0);
    }
    long squaredLength() const { return long(x) * x + long(y) * y + long(z) * z; }
};

// Whether VPN and VUP (their x, y, z) are at least 30 degrees apart either way, far from
// the degenerate parallel pair: sin^2 of the angle at least 1/4, by |a|^2 |b|^2 - (a.b)^2 =
// |a|^2 |b|^2 sin^2.
bool apart(const Vector& a, const Vector& b) {
    const long dot = long(a.x) * b.x + long(a.y) * b.y + long(a.z) * b.z;
    const long both = a.squaredLength() * b.squaredLength();
    return 4 * (both - dot * dot) >= both;
}

// `fixed`, or a vector with each coordinate drawn from its range (in quarters).
Vector vector(Amounts& a, const Vector& fixed, const std::array<int, 2>& x,
              const std::array<int, 2>& y, const std::array<int, 2>& z, int w) {
    Vector v;
    v.x = a.whole(fixed.x, x[0], x[1]);
    v.y = a.whole(fixed.y, y[0], y[1]);
    v.z = a.whole(fixed.z, z[0], z[1]);
    v.w = a.drawn() ? w : fixed.w;
    return v;
}

// A direct call of calcUVN on viewRotation = identity.
CameraCase calcUVNCall(const std::string& id, const std::string& name, const Vector& vpn,
                       const Vector& vup, const std::string& words) {
    CameraCase c;
    c.id = "calcUVN-" + id;
    c.function = F::calcUVN;
    c.name = name;
    c.start = std::string("viewRotation") + Identity + " calcUVN " + vpn.text() + " " + vup.text();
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

// Half a degree of tumble per pixel, a twentieth of a unit of pan or zoom (app/App.h).
double tumbleDegrees(int pixels) { return pixels * 0.5; }
double panUnits(int pixels) { return pixels / 20.0; }

std::vector<CameraCase> makeCases(Amounts& a) {
    std::vector<CameraCase> cases;
    const std::string still = ", the eye staying where it is";
    const std::string unturned = ", the view not turning";
    const SetUps set = setUps(a);

    // ---- calcUVN: called directly with several pairs of start vectors, and through r ---
    {
        // The program's start vectors; drawn, a VPN near the program's, so that the answer
        // is not the one every program starts with.
        const Vector vpn = vector(a, {0, 2, 4, 0}, {-2, 2}, {1, 3}, {3, 5}, 0);
        const Vector vup = {0, 4, 0, 4};
        cases.push_back(calcUVNCall(
            "program",
            a.drawn() ? "start vectors near the program's" : "the program's start vectors", vpn,
            vup,
            "at VPN (" + probeNumber(vpn.x / 4.0) + ", " + probeNumber(vpn.y / 4.0) + ", " +
                probeNumber(vpn.z / 4.0) +
                ") from the origin, looking back along -VPN with no roll"));
    }
    {
        // VPN along +x at any length, VUP in the x-y plane above the x axis, at least 30
        // degrees away from it.
        Vector vpn, vup;
        do {
            vpn = vector(a, {4, 0, 0, 0}, {2, 16}, {0, 0}, {0, 0}, 0);
            vup = vector(a, {0, 4, 0, 0}, {-8, 8}, {2, 12}, {0, 0}, 0);
        } while (a.drawn() && !apart(vpn, vup));
        cases.push_back(calcUVNCall("along-x", "looking along -x", vpn, vup,
                                    "looking along the world's -x axis, upright"));
    }
    {
        // VPN of length 1.5 or more, at least 30 degrees away from VUP, which is along z.
        Vector vpn, vup;
        do {
            vpn = vector(a, {4, 8, 8, 0}, {-12, 12}, {-12, 12}, {-12, 12}, 0);
            vup = vector(a, {0, 0, 12, 0}, {0, 0}, {0, 0}, {6, 16}, 0);
        } while (a.drawn() && (vpn.squaredLength() < 36 || !apart(vpn, vup)));
        cases.push_back(calcUVNCall("long-vectors", "start vectors that are not unit length", vpn,
                                    vup, "looking back along -VPN with the world's z axis up"));
    }
    {
        // VPN below the x-z plane, VUP above it with w = 1, at least 30 degrees apart.
        Vector vpn, vup;
        do {
            vpn = vector(a, {-8, -4, 12, 0}, {-12, 12}, {-12, -4}, {-12, 12}, 0);
            vup = vector(a, {4, 4, 0, 4}, {-8, 8}, {4, 12}, {-8, 8}, 4);
        } while (a.drawn() && !apart(vpn, vup));
        cases.push_back(
            calcUVNCall("up-with-w", "an up vector with w = 1, looking up from below", vpn, vup,
                        "looking back along -VPN, upright towards VUP (whose w takes no part)"));
    }
    cases.push_back(
        make("calcUVN-reset", F::calcUVN, "r after turning, moving and dragging", set.moved, 1,
             {A::press("r")},
             {"r (which calls calcUVN with the program's VPN and VUP) to bring back the start view "
              "exactly"}));

    // ---- keySpecial: each key, on a camera turned away from the world's axes --------
    // Each key's effect in words: `turn` and `rest` around the amount, in degrees for a
    // turn and units for a move, one of them per press.
    struct Key {
        const char* id;
        const char* name;
        const char* key;
        std::string turn;  // empty for a key with no effect on the camera
        bool degrees;
        std::string rest;
    };
    const Key keys[] = {
        {"up", "Up arrow", "Up", "the view to turn up", true,
         " about the camera's own x axis (the picture moves up)" + still},
        {"down", "Down arrow", "Down", "the view to turn down", true,
         " about the camera's own x axis (the picture moves down)" + still},
        {"right", "Right arrow", "Right", "the view to turn right", true,
         " about the camera's own y axis (the picture moves left)" + still},
        {"left", "Left arrow", "Left", "the view to turn left", true,
         " about the camera's own y axis (the picture moves right)" + still},
        {"insert", "Insert", "Insert", "the view to roll", true,
         " about the camera's own z axis (the picture turns counter-clockwise)" + still},
        {"page-up", "Page Up", "Prior", "the view to roll", true,
         " the other way about the camera's own z axis (the picture turns clockwise)" + still},
        {"home", "Home", "Home", "the eye to move", false,
         " forward along the line of sight, -n" + unturned},
        {"end", "End", "End", "the eye to move", false, " backward along +n" + unturned},
        {"page-down", "Page Down", "Next", "", false,
         "the camera to stay as it was (Page Down only redraws)"},
    };
    for (const Key& k : keys) {
        const int presses = a.whole(1, 1, 4);
        const std::string amount = k.degrees ? degrees(presses) : units(presses);
        const std::string effect = k.turn.empty() ? k.rest : k.turn + " " + amount + k.rest;
        cases.push_back(make(std::string("keySpecial-") + k.id, F::keySpecial,
                             std::string(k.name) + ", camera turned", set.turned, 0,
                             {A::press(k.key, presses)}, {effect}));
    }
    // Drawn, on the turned camera, so that the answer depends on the draw.
    cases.push_back(
        make("keySpecial-quarter", F::keySpecial,
             std::string("Right arrow 90 times, then Left arrow 90 times") +
                 (a.drawn() ? ", camera turned" : ""),
             a.drawn() ? set.turned : set.startUp, 0, {A::press("Right", 90), A::press("Left", 90)},
             {"the view to turn right by 90 degrees about the camera's own y axis" + still,
              "the view to turn back to the start view" + still}));
    // 180 turns in float: correct solutions land up to 2.3e-6 from the recording per
    // rotation entry, the nearest fault (turns about the world's axis) 0.45.
    cases.back().tolerance.rotation = 1e-3;

    // ---- tumble: left drags, half a degree per pixel, about the origin or the point ahead
    {
        const int pixels = a.whole(10, 6, 30);
        const int steps = a.whole(10, 5, 12);
        cases.push_back(make("tumble-origin-right", F::tumble,
                             "left drag right, tumble about the origin", set.startUp, 0,
                             {A::drag(1, pixels, 0, steps)},
                             {"a turn of " + degrees(tumbleDegrees(pixels)) +
                              " about the world's y axis through the origin: the camera moving on "
                              "a circle about that axis, keeping its distance from it"}));
    }
    {
        const int pixels = a.whole(10, 6, 30);
        const int steps = a.whole(10, 5, 12);
        cases.push_back(make("tumble-origin-down", F::tumble,
                             "left drag down, tumble about the origin, camera turned", set.turned,
                             0, {A::drag(1, 0, pixels, steps)},
                             {"a turn of " + degrees(tumbleDegrees(pixels)) +
                              " about the camera's own x axis through the origin, the origin "
                              "keeping its place in the view"}));
    }
    {
        const int right = a.whole(10, 6, 30);
        const int down = a.whole(10, 6, 30);
        const int steps = a.whole(10, 5, 12);
        cases.push_back(make("tumble-origin-diagonal", F::tumble,
                             "left drag down and right, tumble about the origin, camera turned",
                             set.turned, 0, {A::drag(1, right, down, steps)},
                             {"a turn of " + degrees(tumbleDegrees(right)) +
                              " about the world's y axis and " + degrees(tumbleDegrees(down)) +
                              " about the camera's own x axis, both through the origin, the "
                              "origin keeping its place in the view"}));
    }
    {
        const int pixels = a.whole(10, 6, 30);
        const int steps = a.whole(10, 5, 12);
        cases.push_back(
            make("tumble-ahead-right", F::tumble, "left drag right, tumble about the point ahead",
                 set.turned, 1, {A::drag(1, pixels, 0, steps)},
                 {"a turn of " + degrees(tumbleDegrees(pixels)) +
                  " about the world's y axis through the point 30 units ahead (where "
                  "the marker cube is), that point staying at the centre of the view"}));
    }
    {
        const int pixels = a.whole(10, 6, 30);
        const int steps = a.whole(10, 5, 12);
        cases.push_back(make("tumble-ahead-down", F::tumble,
                             "left drag down, tumble about the point ahead", set.turned, 1,
                             {A::drag(1, 0, pixels, steps)},
                             {"a turn of " + degrees(tumbleDegrees(pixels)) +
                              " about the camera's own x axis through the point 30 units ahead, "
                              "that point staying at the centre of the view"}));
    }

    // ---- motion: right drags pan, middle drags move along the line of sight ----------
    {
        const int pixels = a.whole(20, 10, 40);
        const int steps = a.whole(10, 5, 12);
        cases.push_back(
            make("motion-pan-right", F::motion, "right drag right, camera turned", set.turned, 0,
                 {A::drag(3, pixels, 0, steps)},
                 {"the eye to move " + units(panUnits(pixels)) +
                  " along -u, the picture following the mouse to the right" + unturned}));
    }
    {
        const int pixels = a.whole(20, 10, 40);
        const int steps = a.whole(10, 5, 12);
        cases.push_back(make("motion-pan-down", F::motion, "right drag down, camera turned",
                             set.turned, 0, {A::drag(3, 0, pixels, steps)},
                             {"the eye to move " + units(panUnits(pixels)) +
                              " along +v, the picture following the mouse down" + unturned}));
    }
    {
        const int down = a.whole(10, 5, 15);
        const int right = a.whole(10, 5, 15);
        const int steps = a.whole(10, 5, 12);
        const int across = a.whole(10, 5, 15);  // as many up as right: no move
        const int backSteps = a.whole(10, 5, 12);
        cases.push_back(
            make("motion-zoom", F::motion,
                 "middle drag down and right, then up and right, camera turned", set.turned, 0,
                 {A::drag(2, right, down, steps), A::drag(2, across, -across, backSteps)},
                 {std::to_string(down) + " pixels down and " + std::to_string(right) +
                      " right to move the eye " + units(panUnits(down + right)) +
                      " forward along -n" + unturned,
                  std::to_string(across) + " pixels up and " + std::to_string(across) +
                      " right to leave the eye where it was"}));
    }
    {
        const int pixels = a.whole(20, 10, 40);
        const int steps = a.whole(10, 5, 12);
        cases.push_back(make("motion-zoom-back", F::motion, "middle drag up, camera turned",
                             set.turned, 0, {A::drag(2, 0, -pixels, steps)},
                             {std::to_string(pixels) + " pixels up to move the eye " +
                              units(panUnits(pixels)) + " backward along +n" + unturned}));
    }

    // ---- mixed: each function between changes of the others ---------------------------
    // A function that keeps a camera of its own, or that builds on what it did last time
    // instead of on eye and viewRotation, undoes the changes in between.
    const auto mixed = [&](const std::string& id, F function, const std::string& name,
                           const std::vector<std::pair<F, CameraAction>>& steps,
                           const std::vector<std::string>& afterEach) {
        CameraCase c = make(id, function, name, set.turned, 1, {}, afterEach);
        for (const auto& [by, action] : steps) {
            c.actions.push_back(action);
            c.by.push_back(by);
        }
        return c;
    };
    const std::string fromThere = ", from wherever the camera is now";
    {
        const int turn = a.whole(10, 5, 15);
        const int right = a.eitherSign(10, 6, 14);
        const int down = a.eitherSign(6, 3, 10);
        cases.push_back(mixed(
            "calcUVN-mixed", F::calcUVN, "r, then a turn and a tumble, then r again",
            {{F::calcUVN, A::press("r")},
             {F::keySpecial, A::press("Right", turn)},
             {F::tumble, A::drag(1, right, down)},
             {F::calcUVN, A::press("r")}},
            {"r to bring back the start view", "", "", "r to bring back the start view again"}));
    }
    {
        const int up = a.whole(5, 2, 8);
        const int tumble = a.whole(10, 6, 16);
        const int forward = a.whole(3, 1, 5);
        const int right = a.whole(5, 2, 8);
        cases.push_back(mixed(
            "keySpecial-mixed", F::keySpecial, "Up arrow, a tumble, then Home and Right arrow",
            {{F::keySpecial, A::press("Up", up)},
             {F::tumble, A::drag(1, tumble, 0)},
             {F::keySpecial, A::press("Home", forward)},
             {F::keySpecial, A::press("Right", right)}},
            {"the view to turn up " + degrees(up) + " about the camera's own x axis" + still, "",
             "the eye to move " + units(forward) + " forward along -n" + fromThere + unturned,
             "the view to turn right " + degrees(right) + " about the camera's own y axis" +
                 fromThere + still}));
    }
    {
        const int first = a.whole(10, 6, 16);
        const int turn = a.whole(10, 5, 15);
        const int second = a.whole(10, 6, 16);
        cases.push_back(mixed(
            "tumble-mixed", F::tumble, "a tumble, a turn with the Right arrow, another tumble",
            {{F::tumble, A::drag(1, first, 0)},
             {F::keySpecial, A::press("Right", turn)},
             {F::tumble, A::drag(1, 0, second)}},
            {"a turn of " + degrees(tumbleDegrees(first)) +
                 " about the world's y axis through the point 30 units ahead",
             "",
             "a turn of " + degrees(tumbleDegrees(second)) +
                 " about the camera's own x axis through the point 30 units ahead" + fromThere}));
    }
    {
        const int right = a.whole(20, 10, 30);
        const int tumble = a.whole(10, 6, 16);
        const int down = a.whole(20, 10, 30);
        const int zoomDown = a.whole(10, 5, 15);
        const int zoomRight = a.whole(10, 5, 15);
        cases.push_back(
            mixed("motion-mixed", F::motion, "a pan, a tumble, another pan, then a zoom",
                  {{F::motion, A::drag(3, right, 0)},
                   {F::tumble, A::drag(1, tumble, 0)},
                   {F::motion, A::drag(3, 0, down)},
                   {F::motion, A::drag(2, zoomRight, zoomDown)}},
                  {"the eye to move " + units(panUnits(right)) + " along -u" + unturned, "",
                   "the eye to move " + units(panUnits(down)) + " along +v" + fromThere + unturned,
                   "the eye to move " + units(panUnits(zoomDown + zoomRight)) +
                       " forward along -n" + fromThere + unturned}));
    }
    {
        const int left = a.whole(10, 5, 15);
        const int tumbleX = a.eitherSign(8, 4, 12);
        const int tumbleY = a.eitherSign(4, 2, 8);
        const int panX = a.eitherSign(10, 5, 15);
        const int panY = a.eitherSign(10, 5, 15);
        const int back = a.whole(2, 1, 4);
        CameraCase c = mixed("display-mixed", F::display,
                             "the view after a turn, a tumble, a pan and a step back",
                             {{F::keySpecial, A::press("Left", left)},
                              {F::tumble, A::drag(1, tumbleX, tumbleY)},
                              {F::motion, A::drag(3, panX, panY)},
                              {F::keySpecial, A::press("End", back)}},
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
    {
        // The start view; drawn, turned sideways and up first (as far as the turned camera,
        // so that no axis stays along the world's), so that the answer depends on the draw.
        const std::string side = a.either("Right", "Left");
        const int sideways = a.whole(0, 15, 40);
        const int upwards = a.whole(0, 8, 14);
        const std::string name = a.drawn() ? "start view, turned " + degrees(sideways) + " " +
                                                 (side == "Right" ? "right" : "left") + " and " +
                                                 degrees(upwards) + " up"
                                           : "start view";
        cases.push_back(viewCase(
            "display-start", name,
            a.drawn() ? std::vector<CameraAction>{A::press(side, sideways), A::press("Up", upwards)}
                      : set.startUp));
    }
    cases.push_back(viewCase("display-moved", "camera turned, moved and tumbled", set.moved));
    cases.push_back(
        viewCase("display-rolled", "camera rolled, moved back and turned left", set.rolled));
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
    static const std::vector<CameraCase> cases = [] {
        Amounts fixed;
        return makeCases(fixed);
    }();
    return cases;
}

std::vector<CameraCase> cameraCases(uint32_t seed) {
    Amounts drawn(seed);
    return makeCases(drawn);
}

std::vector<CameraCase> cameraCases(const std::optional<uint32_t>& seed) {
    return seed ? cameraCases(*seed) : cameraCases();
}

std::optional<uint32_t> readSeed(const std::string& text) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long long value = std::stoull(text);
    if (value > UINT32_MAX)
        return std::nullopt;
    return uint32_t(value);
}
