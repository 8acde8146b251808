#include "Cases.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <utility>

namespace {

using A = CameraAction;
using F = CameraFunction;

// The amounts of the cases: their fixed values, or values drawn from a seed.
//
// Every amount is stated once, with its fixed value and the range a seed draws it from.
// Each case draws from a stream of its own, seeded from the run's seed and the case's id
// (a set-up that several cases share from one of its name), so that adding, removing or
// moving a case changes no other case. The generator is std::mt19937, seeded through
// std::seed_seq, both of whose numbers the standard fixes, and the mapping of its numbers
// to a range is this class's own (the library's distributions differ between libraries),
// so a seed gives the same cases on every machine. That holds only if the draws of a
// stream come in one order: one draw per statement, never two among the arguments of one
// call, whose order of evaluation C++ leaves open.
class Amounts {
public:
    Amounts() = default;  // the fixed values
    Amounts(uint32_t seed, const std::string& stream) : drawn_(true) {
        std::seed_seq words = {seed, nameNumber(stream)};
        random_.seed(words);
    }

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
    // A stream's name as a number: FNV-1a, the same on every machine.
    static uint32_t nameNumber(const std::string& name) {
        uint32_t number = 2166136261u;
        for (unsigned char c : name) {
            number ^= c;
            number *= 16777619u;
        }
        return number;
    }

    bool drawn_ = false;
    std::mt19937 random_;
};

// The fixed values, or a stream of `seed` named `stream`.
Amounts amounts(const std::optional<uint32_t>& seed, const std::string& stream) {
    return seed ? Amounts(*seed, stream) : Amounts();
}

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

// Shared by several cases, each set-up draws from a stream of its own.
SetUps setUps(const std::optional<uint32_t>& seed) {
    SetUps s;
    {
        Amounts a = amounts(seed, "set-up turned");
        const std::string side = a.either("Right", "Left");
        const int sideways = a.whole(30, 20, 40);
        const std::string upDown = a.either("Up", "Down");
        const int upwards = a.whole(20, 8, 14);
        s.turned = {A::press(side, sideways), A::press(upDown, upwards)};
    }
    {
        Amounts a = amounts(seed, "set-up moved");
        const std::string side = a.either("Right", "Left");
        const int sideways = a.whole(15, 15, 25);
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
        Amounts a = amounts(seed, "set-up rolled");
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

// A start vector: its fixed value, or each coordinate drawn from its range (in quarters)
// and w as given.
struct VectorDraw {
    Vector fixed;
    std::array<int, 2> x, y, z;
    int w = 0;

    Vector operator()(Amounts& a) const {
        Vector v;
        v.x = a.whole(fixed.x, x[0], x[1]);
        v.y = a.whole(fixed.y, y[0], y[1]);
        v.z = a.whole(fixed.z, z[0], z[1]);
        v.w = a.drawn() ? w : fixed.w;
        return v;
    }
};

// A direct call of calcUVN on viewRotation = identity.
CameraCase calcUVNCall(const std::string& name, const Vector& vpn, const Vector& vup,
                       const std::string& words) {
    CameraCase c;
    c.name = name;
    c.start = std::string("viewRotation") + Identity + " calcUVN " + vpn.text() + " " + vup.text();
    c.expected = {"calcUVN to set viewRotation to the rows u, v, n of a camera " + words +
                  " (each with w = 0) and row 3 (0, 0, 0, 1)"};
    return c;
}

// A case on the camera that `setup` leaves, with the words of each action.
CameraCase make(const std::string& name, const std::vector<CameraAction>& setup, int t,
                const std::vector<CameraAction>& actions,
                const std::vector<std::string>& afterEach) {
    CameraCase c;
    c.name = name;
    c.setup = setup;
    c.t = t;
    c.actions = actions;
    c.expected = {""};
    c.expected.insert(c.expected.end(), afterEach.begin(), afterEach.end());
    return c;
}

const char* const ViewWords =
    "the world drawn through the camera: the view matrix that moves the eye to the origin and "
    "then turns the camera's axes u, v, n onto x, y, z";

CameraCase viewCase(const std::string& name, const std::vector<CameraAction>& setup, int t) {
    CameraCase c = make(name, setup, t, {}, {});
    c.view = true;
    c.expected = {ViewWords};
    return c;
}

// The tumble point of a case that has no left drag: `fixed` in the fixed cases, drawn
// otherwise, so that it tells nothing of the case.
int anyT(Amounts& a, int fixed) { return a.whole(fixed, 0, 1); }

// Half a degree of tumble per pixel, a twentieth of a unit of pan or zoom (app/App.h).
double tumbleDegrees(int pixels) { return pixels * 0.5; }
double panUnits(int pixels) { return pixels / 20.0; }

// Plain text, ready before any constructor runs: cameraCases() may be called from another
// file's static initialisation.
const char* const Still = ", the eye staying where it is";
const char* const Unturned = ", the view not turning";

// The camera keys and their effect in words: `turn` and `rest` around the amount, in
// degrees for a turn and units for a move, one of them per press.
struct Key {
    const char* id;
    const char* name;
    const char* key;
    std::string turn;  // empty for a key with no effect on the camera
    bool degrees;
    std::string rest;

    std::string words(int presses) const {
        if (turn.empty())
            return rest;
        return turn + " " + (degrees ? ::degrees(presses) : units(presses)) + rest;
    }
};

const std::vector<Key>& keys() {
    static const std::vector<Key> all = {
        {"up", "Up arrow", "Up", "the view to turn up", true,
         std::string(" about the camera's own x axis (the picture moves up)") + Still},
        {"down", "Down arrow", "Down", "the view to turn down", true,
         std::string(" about the camera's own x axis (the picture moves down)") + Still},
        {"right", "Right arrow", "Right", "the view to turn right", true,
         std::string(" about the camera's own y axis (the picture moves left)") + Still},
        {"left", "Left arrow", "Left", "the view to turn left", true,
         std::string(" about the camera's own y axis (the picture moves right)") + Still},
        {"insert", "Insert", "Insert", "the view to roll", true,
         std::string(" about the camera's own z axis (the picture turns counter-clockwise)") +
             Still},
        {"page-up", "Page Up", "Prior", "the view to roll", true,
         std::string(" the other way about the camera's own z axis (the picture turns clockwise)") +
             Still},
        {"home", "Home", "Home", "the eye to move", false,
         std::string(" forward along the line of sight, -n") + Unturned},
        {"end", "End", "End", "the eye to move", false,
         std::string(" backward along +n") + Unturned},
        {"page-down", "Page Down", "Next", "", false,
         "the camera to stay as it was (Page Down only redraws)"},
    };
    return all;
}

const Key& keyNamed(const std::string& key) {
    for (const Key& k : keys())
        if (k.key == key)
            return k;
    throw std::logic_error("no camera key " + key);
}

// "to the right", "up", "to the right and down": where a drag by (dx, dy) pixels goes.
std::string dragWay(int dx, int dy) {
    const std::string across = dx > 0 ? "to the right" : dx < 0 ? "to the left" : "";
    const std::string upDown = dy > 0 ? "down" : dy < 0 ? "up" : "";
    return across.empty() ? upDown : upDown.empty() ? across : across + " and " + upDown;
}

// What a left drag by (dx, dy) pixels should do: a turn about the world's y axis for dx, a
// turn about the camera's own x axis for dy, through the origin (t = 0) or the point 30
// units ahead (t = 1), and which way each turns. A drag to the right turns the world
// counter-clockwise seen from above, a drag down turns the camera as the Up arrow does;
// either way the near side of the world follows the mouse.
std::string tumbleWords(int dx, int dy, int t) {
    const std::string through = t == 0 ? "the origin" : "the point 30 units ahead";
    const std::string world = std::string("the world turning ") +
                              (dx > 0 ? "counter-clockwise" : "clockwise") + " seen from above";
    const std::string camera = dy > 0 ? "turning up" : "turning down";
    const std::string follows = "the near side of the world following the mouse " + dragWay(dx, dy);
    if (dy == 0)
        return "a turn of " + degrees(tumbleDegrees(std::abs(dx))) +
               " about the world's y axis through " + through + ", " + world + " (" + follows + ")";
    if (dx == 0)
        return "a turn of " + degrees(tumbleDegrees(std::abs(dy))) +
               " about the camera's own x axis through " + through + " (" + camera + ": " +
               follows + ")";
    return "a turn of " + degrees(tumbleDegrees(std::abs(dx))) + " about the world's y axis, " +
           world + ", and of " + degrees(tumbleDegrees(std::abs(dy))) +
           " about the camera's own x axis, " + camera + ", both through " + through + " (" +
           follows + ")";
}

// What a right drag by (dx, dy) pixels should do: move the eye along -u for a drag to the
// right, along +v for one down, so that the picture follows the mouse.
std::string panWords(int dx, int dy) {
    std::string words = "the eye to move ";
    if (dx != 0)
        words += units(panUnits(std::abs(dx))) + " along " + (dx > 0 ? "-u" : "+u");
    if (dx != 0 && dy != 0)
        words += " and ";
    if (dy != 0)
        words += units(panUnits(std::abs(dy))) + " along " + (dy > 0 ? "+v" : "-v");
    return words + ", the picture following the mouse " + dragWay(dx, dy) + Unturned;
}

// What a middle drag by (dx, dy) pixels should do: move the eye forward along -n by a
// twentieth of a unit for each pixel down or right, backward for each up or left.
std::string zoomWords(int dx, int dy) {
    std::string drag;
    if (dy == 0) {
        drag = std::to_string(std::abs(dx)) + " pixels " + (dx > 0 ? "right" : "left");
    } else {
        drag = std::to_string(std::abs(dy)) + " pixels " + (dy > 0 ? "down" : "up");
        if (dx != 0)
            drag += " and " + std::to_string(std::abs(dx)) + (dx > 0 ? " right" : " left");
    }
    const int forward = dx + dy;
    if (forward == 0)
        return drag + " to leave the eye where it was";
    return drag + " to move the eye " + units(panUnits(std::abs(forward))) +
           (forward > 0 ? " forward along -n" : " backward along +n") + Unturned;
}

// What a drag with `button` by (dx, dy) pixels should do: a tumble about the point that `t`
// selects (left), a zoom (middle) or a pan (right).
std::string dragWords(int button, int dx, int dy, int t) {
    if (button == 1)
        return tumbleWords(dx, dy, t);
    return button == 2 ? zoomWords(dx, dy) : panWords(dx, dy);
}

// ---- The steps of the mixed cases --------------------------------------------------------
// A mixed case interleaves its function's steps with other functions' ones. What each step
// should do is said in words as in the single cases; `name` names it for the case's name.
struct Step {
    F by;
    CameraAction action;
    std::string words;
    std::string name;
};

const char* const ResetWords =
    "r (which calls calcUVN with the program's VPN and VUP) to bring back the start view";

Step resetStep() { return {F::calcUVN, A::press("r"), ResetWords, "r"}; }
Step keyStep(const std::string& key, int presses) {
    const Key& k = keyNamed(key);
    return {F::keySpecial, A::press(key, presses), k.words(presses), k.name};
}
Step tumbleStep(int dx, int dy, int steps, int t) {
    return {F::tumble, A::drag(1, dx, dy, steps), tumbleWords(dx, dy, t),
            t == 0 ? "a tumble about the origin" : "a tumble about the point ahead"};
}
Step panStep(int dx, int dy, int steps) {
    return {F::motion, A::drag(3, dx, dy, steps), panWords(dx, dy), "a pan"};
}
Step zoomStep(int dx, int dy, int steps) {
    return {F::motion, A::drag(2, dx, dy, steps), zoomWords(dx, dy), "a zoom"};
}

// A drag's (dx, dy): along x, along y or both, each from lo to hi pixels either way.
std::array<int, 2> dragBy(Amounts& a, int lo, int hi) {
    const int way = a.whole(0, 0, 2);  // 0 across, 1 up or down, 2 both
    const int dx = a.eitherSign(0, lo, hi);
    const int dy = a.eitherSign(0, lo, hi);
    return {way == 1 ? 0 : dx, way == 0 ? 0 : dy};
}

// The keys a drawn step presses: every camera key but Page Down, which changes nothing.
const char* const StepKeys[] = {"Up", "Down", "Right", "Left", "Insert", "Prior", "Home", "End"};

// A step of `by` drawn from `a`, on a program whose tumble point is `t`. The first step of a
// case is one of the inputs a single case of that function sends from the turned camera with
// that tumble point, within the same ranges, so that a case does not show itself mixed
// before its second input; later steps go any way.
Step drawnStep(Amounts& a, F by, int t, bool first) {
    switch (by) {
        case F::calcUVN:
            return resetStep();
        case F::keySpecial: {
            const Key& k = keyNamed(StepKeys[size_t(a.whole(0, 0, int(std::size(StepKeys)) - 1))]);
            const int presses = first       ? a.whole(0, 1, 4)
                                : k.degrees ? a.whole(0, 2, 15)
                                            : a.whole(0, 1, 5);
            return keyStep(k.key, presses);
        }
        case F::tumble: {
            const int steps = a.whole(0, 5, 12);
            if (first) {
                // About the origin down or down and right, about the point ahead right or down.
                const bool down = a.whole(0, 0, 1) == 1;
                const int across = a.whole(0, 6, 30);
                const int upDown = a.whole(0, 6, 30);
                if (t == 0)
                    return tumbleStep(down ? 0 : across, upDown, steps, t);
                return tumbleStep(down ? 0 : across, down ? upDown : 0, steps, t);
            }
            const std::array<int, 2> d = dragBy(a, 4, 16);
            return tumbleStep(d[0], d[1], steps, t);
        }
        case F::motion: {
            const bool zoom = a.whole(0, 0, 1) == 1;
            const int steps = a.whole(0, 5, 12);
            if (first) {
                // A pan right or down, a zoom down and right or up.
                const bool other = a.whole(0, 0, 1) == 1;
                if (zoom) {
                    const int right = a.whole(0, 5, 15);
                    const int down = a.whole(0, 5, 15);
                    const int up = a.whole(0, 10, 40);
                    return other ? zoomStep(0, -up, steps) : zoomStep(right, down, steps);
                }
                const int pixels = a.whole(0, 10, 40);
                return other ? panStep(0, pixels, steps) : panStep(pixels, 0, steps);
            }
            if (zoom) {
                // Down and right both forward, up and left both backward: never a drag that
                // leaves the eye where it was.
                const int down = a.eitherSign(0, 4, 20);
                const int right = a.whole(0, 0, 10);
                return zoomStep(down > 0 ? right : -right, down, steps);
            }
            const std::array<int, 2> d = dragBy(a, 8, 30);
            return panStep(d[0], d[1], steps);
        }
        case F::display:
            break;
    }
    throw std::logic_error("display has no step of its own");
}

// "A, B, then C" / "A, B and C".
std::string listed(const std::vector<Step>& steps, const std::string& last) {
    std::string text;
    for (size_t i = 0; i < steps.size(); ++i)
        text += (i == 0 ? "" : i + 1 == steps.size() ? last : ", ") + steps[i].name;
    return text;
}

CameraCase mixedCase(F function, const std::string& name, const std::vector<CameraAction>& setup,
                     int t, const std::vector<Step>& steps) {
    CameraCase c = make(name, setup, t, {}, {});
    for (const Step& step : steps) {
        c.actions.push_back(step.action);
        c.by.push_back(step.by);
        c.expected.push_back(step.words);
    }
    if (function == F::display) {
        // Display's part of each step is the frame after it: the view of the camera as the
        // step left it.
        c.view = true;
        c.expected[0] = ViewWords;
        for (size_t i = 1; i < c.expected.size(); ++i)
            c.expected[i] += "; and then " + std::string(ViewWords);
    }
    return c;
}

// The mixed case of `function`, drawn from `a` whole: its structure as well as its amounts,
// so that no fixed pattern of inputs or tumble point marks it. The tumble point is 0 or 1
// (r sets it to 0). Two or three steps of its own and one or two of the other functions,
// each of any of them, in an order of the draw that has a step of its own just after one of
// theirs (which a function keeping a camera of its own gets wrong); calcUVN's: two r, never
// first nor one just after the other, among two or three of the others'. Display's part of a
// step is the frame after it, so its three to five steps are all the others'.
CameraCase drawnMixedCase(F function, Amounts& a, const std::vector<CameraAction>& setup) {
    const int t = a.whole(0, 0, 1);
    std::vector<F> others;
    for (F f : {F::calcUVN, F::keySpecial, F::tumble, F::motion})
        if (f != function)
            others.push_back(f);
    // Whose each step is.
    enum Whose { Own, Other };
    std::vector<Whose> whose;
    if (function == F::display) {
        whose.assign(size_t(a.whole(0, 3, 5)), Other);
    } else {
        // calcUVN's own step is r, never the first step, and r just after r tells nothing
        // new: two of its own, between two or three of the others'.
        const int ownSteps = function == F::calcUVN ? 2 : a.whole(0, 2, 3);
        const int otherSteps = function == F::calcUVN ? a.whole(0, 2, 3) : a.whole(0, 1, 2);
        whose.assign(size_t(ownSteps), Own);
        whose.insert(whose.end(), size_t(otherSteps), Other);
        const auto fits = [&] {
            bool ownAfterOther = false, ownAfterOwn = false;
            for (size_t i = 1; i < whose.size(); ++i) {
                ownAfterOther = ownAfterOther || (whose[i] == Own && whose[i - 1] == Other);
                ownAfterOwn = ownAfterOwn || (whose[i] == Own && whose[i - 1] == Own);
            }
            return ownAfterOther &&
                   !(function == F::calcUVN && (ownAfterOwn || whose.front() == Own));
        };
        do {
            for (size_t i = whose.size() - 1; i > 0; --i) {  // Fisher-Yates
                const size_t j = size_t(a.whole(0, 0, int(i)));
                std::swap(whose[i], whose[j]);
            }
        } while (!fits());
    }
    std::vector<Step> steps;
    int tumblePoint = t;
    for (Whose w : whose) {
        // Never r first (no single case sends it to the turned camera), nor just after r.
        std::vector<F> pool;
        for (F f : others)
            if (f != F::calcUVN || (!steps.empty() && steps.back().by != F::calcUVN))
                pool.push_back(f);
        const F by = w == Own ? function : pool[size_t(a.whole(0, 0, int(pool.size()) - 1))];
        steps.push_back(drawnStep(a, by, tumblePoint, steps.empty()));
        if (by == F::calcUVN)
            tumblePoint = 0;  // r
    }
    const std::string name = function == F::display
                                 ? "the view after each of " + listed(steps, " and ")
                                 : listed(steps, ", then ");
    return mixedCase(function, name, setup, t, steps);
}

// ---- The kinds of case ------------------------------------------------------------------
// A case is made from the amounts of its own stream, the shared set-ups and its function;
// its id and function are its table's to give (makeCases).
using Make = std::function<CameraCase(Amounts& a, const SetUps& set, F function)>;

// One case of a table: its id, which also names the stream it draws from, and how it is made.
struct Entry {
    std::string id;
    Make make;
};

// A set-up of SetUps, by name: &SetUps::turned.
using SetUp = std::vector<CameraAction> SetUps::*;

// A direct call of calcUVN with start vectors of one kind: VPN and VUP drawn, again and
// again until they are at least 30 degrees apart and VPN is long enough.
struct DirectCall {
    std::string name;
    std::string words;  // the camera, after "a camera "
    VectorDraw vpn, vup;
    long shortest = 0;  // the least squared length of VPN, in sixteenths of a unit
};

Make directCall(const DirectCall& call) {
    return [call](Amounts& a, const SetUps&, F) {
        Vector vpn, vup;
        do {
            vpn = call.vpn(a);
            vup = call.vup(a);
        } while (a.drawn() && (vpn.squaredLength() < call.shortest || !apart(vpn, vup)));
        return calcUVNCall(call.name, vpn, vup, call.words);
    };
}

// Presses of one key on the turned camera: one to four of them.
Make keyCase(const std::string& key) {
    return [key](Amounts& a, const SetUps& set, F) {
        const Key& k = keyNamed(key);
        const int presses = a.whole(1, 1, 4);
        const int t = anyT(a, 0);
        return make(std::string(k.name) + ", camera turned", set.turned, t,
                    {A::press(k.key, presses)}, {k.words(presses)});
    };
}

const int AnyT = -1;  // a tumble point that a case leaves open

// One drag on the camera that `setup` leaves, about the tumble point `t` (or AnyT): `fixed`,
// or with a seed's pixels from the range `pixels` each way it goes and 5 to 12 motion
// steps. `more` follows the drag's own words.
Make dragCase(const std::string& name, SetUp setup, int t, const CameraAction& fixed,
              const std::array<int, 2>& pixels, const std::string& more = "") {
    return [=](Amounts& a, const SetUps& set, F) {
        const auto drawn = [&](int fixedPixels) {
            if (fixedPixels == 0)
                return 0;
            const int length = a.whole(std::abs(fixedPixels), pixels[0], pixels[1]);
            return fixedPixels > 0 ? length : -length;
        };
        const int dx = drawn(fixed.dx);
        const int dy = drawn(fixed.dy);
        const int steps = a.whole(fixed.steps, 5, 12);
        const int tumblePoint = t == AnyT ? anyT(a, 0) : t;
        return make(name, set.*setup, tumblePoint, {A::drag(fixed.button, dx, dy, steps)},
                    {dragWords(fixed.button, dx, dy, tumblePoint) + more});
    };
}

// The view matrix of the camera that `setup` leaves.
Make viewOf(const std::string& name, SetUp setup) {
    return [name, setup](Amounts& a, const SetUps& set, F) {
        return viewCase(name, set.*setup, anyT(a, 0));
    };
}

// The mixed case of a function: its steps between changes of the others, which a function
// that keeps a camera of its own, or that builds on what it did last time instead of on eye
// and viewRotation, undoes. In the fixed cases these steps on the turned camera (r sets the
// tumble point to 0); a seed draws the case whole (drawnMixedCase).
Make mixed(const std::string& name, int t, const std::vector<Step>& steps) {
    return [name, t, steps](Amounts& a, const SetUps& set, F function) {
        if (a.drawn())
            return drawnMixedCase(function, a, set.turned);
        return mixedCase(function, name, set.turned, t, steps);
    };
}

// ---- The cases of each function -----------------------------------------------------------
// Each case is one entry of its function's table, shown in the table's order. A case draws
// from its own stream only, so that adding, removing or moving an entry changes no other
// case of any seed.

// The program's start vectors; drawn, a VPN near the program's, so that the answer is not
// the one every program starts with.
CameraCase programVectors(Amounts& a, const SetUps&, F) {
    const Vector vpn = VectorDraw{{0, 2, 4, 0}, {-2, 2}, {1, 3}, {3, 5}}(a);
    const Vector vup = {0, 4, 0, 4};
    return calcUVNCall(
        a.drawn() ? "start vectors near the program's" : "the program's start vectors", vpn, vup,
        "at VPN (" + probeNumber(vpn.x / 4.0) + ", " + probeNumber(vpn.y / 4.0) + ", " +
            probeNumber(vpn.z / 4.0) + ") from the origin, looking back along -VPN with no roll");
}

CameraCase resetAfterAll(Amounts& a, const SetUps& set, F) {
    return make("r after turning, moving and dragging", set.moved, anyT(a, 1), {A::press("r")},
                {"r (which calls calcUVN with the program's VPN and VUP) to bring back the start "
                 "view exactly"});
}

const std::vector<Entry>& calcUVNCases() {
    static const std::vector<Entry> all = {
        {"calcUVN-program", programVectors},
        // VPN along +x at any length, VUP in the x-y plane above the x axis.
        {"calcUVN-along-x", directCall({"looking along -x",
                                        "looking along the world's -x axis, upright",
                                        {{4, 0, 0, 0}, {2, 16}, {0, 0}, {0, 0}},
                                        {{0, 4, 0, 0}, {-8, 8}, {2, 12}, {0, 0}}})},
        // VPN of length 1.5 or more, VUP along z.
        {"calcUVN-long-vectors", directCall({"start vectors that are not unit length",
                                             "looking back along -VPN with the world's z axis up",
                                             {{4, 8, 8, 0}, {-12, 12}, {-12, 12}, {-12, 12}},
                                             {{0, 0, 12, 0}, {0, 0}, {0, 0}, {6, 16}},
                                             36})},
        // VPN below the x-z plane, VUP above it with w = 1.
        {"calcUVN-up-with-w",
         directCall({"an up vector with w = 1, looking up from below",
                     "looking back along -VPN, upright towards VUP (whose w takes no part)",
                     {{-8, -4, 12, 0}, {-12, 12}, {-12, -4}, {-12, 12}},
                     {{4, 4, 0, 4}, {-8, 8}, {4, 12}, {-8, 8}, 4}})},
        {"calcUVN-reset", resetAfterAll},
        {"calcUVN-mixed",
         mixed("r, then a turn and a tumble, then r again", 1,
               {resetStep(), keyStep("Right", 10), tumbleStep(10, 6, 10, 0), resetStep()})},
    };
    return all;
}

// Right arrow 90 times and back; drawn, on the turned camera, so that the answer depends on
// the draw.
CameraCase quarterTurns(Amounts& a, const SetUps& set, F) {
    const int t = anyT(a, 0);
    CameraCase c = make(
        std::string("Right arrow 90 times, then Left arrow 90 times") +
            (a.drawn() ? ", camera turned" : ""),
        a.drawn() ? set.turned : set.startUp, t, {A::press("Right", 90), A::press("Left", 90)},
        {std::string("the view to turn right by 90 degrees about the camera's own y axis") + Still,
         std::string("the view to turn back to the start view") + Still});
    // 180 turns in float: correct solutions land up to 2.3e-6 from the recording per
    // rotation entry, the nearest fault (turns about the world's axis) 0.45.
    c.tolerance.rotation = 1e-3;
    return c;
}

// Each key, on a camera turned away from the world's axes.
const std::vector<Entry>& keySpecialCases() {
    static const std::vector<Entry> all = {
        {"keySpecial-up", keyCase("Up")},
        {"keySpecial-down", keyCase("Down")},
        {"keySpecial-right", keyCase("Right")},
        {"keySpecial-left", keyCase("Left")},
        {"keySpecial-insert", keyCase("Insert")},
        {"keySpecial-page-up", keyCase("Prior")},
        {"keySpecial-home", keyCase("Home")},
        {"keySpecial-end", keyCase("End")},
        {"keySpecial-page-down", keyCase("Next")},
        {"keySpecial-quarter", quarterTurns},
        {"keySpecial-mixed", mixed("Up arrow, a tumble, then Home and Right arrow", 1,
                                   {keyStep("Up", 5), tumbleStep(10, 0, 10, 1), keyStep("Home", 3),
                                    keyStep("Right", 5)})},
    };
    return all;
}

// Left drags, half a degree per pixel, about the origin (t = 0) or the point ahead (t = 1).
const std::vector<Entry>& tumbleCases() {
    static const std::vector<Entry> all = {
        {"tumble-origin-right",
         dragCase("left drag right, tumble about the origin", &SetUps::startUp, 0,
                  A::drag(1, 10, 0), {6, 30},
                  ": the camera moving on a circle about that axis, keeping its distance from it")},
        {"tumble-origin-down",
         dragCase("left drag down, tumble about the origin, camera turned", &SetUps::turned, 0,
                  A::drag(1, 0, 10), {6, 30}, ", the origin keeping its place in the view")},
        {"tumble-origin-diagonal",
         dragCase("left drag down and right, tumble about the origin, camera turned",
                  &SetUps::turned, 0, A::drag(1, 10, 10), {6, 30},
                  ", the origin keeping its place in the view")},
        {"tumble-ahead-right",
         dragCase("left drag right, tumble about the point ahead", &SetUps::turned, 1,
                  A::drag(1, 10, 0), {6, 30},
                  ", that point (where the marker cube is) staying at the centre of the view")},
        {"tumble-ahead-down",
         dragCase("left drag down, tumble about the point ahead", &SetUps::turned, 1,
                  A::drag(1, 0, 10), {6, 30}, ", that point staying at the centre of the view")},
        {"tumble-mixed",
         mixed("a tumble, a turn with the Right arrow, another tumble", 1,
               {tumbleStep(10, 0, 10, 1), keyStep("Right", 10), tumbleStep(0, 10, 10, 1)})},
    };
    return all;
}

// A middle drag down and right, then one as far up as right, which leaves the eye in place.
CameraCase zoomAndBack(Amounts& a, const SetUps& set, F) {
    const int down = a.whole(10, 5, 15);
    const int right = a.whole(10, 5, 15);
    const int steps = a.whole(10, 5, 12);
    const int across = a.whole(10, 5, 15);
    const int backSteps = a.whole(10, 5, 12);
    const int t = anyT(a, 0);
    return make("middle drag down and right, then up and right, camera turned", set.turned, t,
                {A::drag(2, right, down, steps), A::drag(2, across, -across, backSteps)},
                {zoomWords(right, down), zoomWords(across, -across)});
}

// Right drags pan, middle drags move along the line of sight.
const std::vector<Entry>& motionCases() {
    static const std::vector<Entry> all = {
        {"motion-pan-right", dragCase("right drag right, camera turned", &SetUps::turned, AnyT,
                                      A::drag(3, 20, 0), {10, 40})},
        {"motion-pan-down", dragCase("right drag down, camera turned", &SetUps::turned, AnyT,
                                     A::drag(3, 0, 20), {10, 40})},
        {"motion-zoom", zoomAndBack},
        {"motion-zoom-back", dragCase("middle drag up, camera turned", &SetUps::turned, AnyT,
                                      A::drag(2, 0, -20), {10, 40})},
        {"motion-mixed", mixed("a pan, a tumble, another pan, then a zoom", 1,
                               {panStep(20, 0, 10), tumbleStep(10, 0, 10, 1), panStep(0, 20, 10),
                                zoomStep(10, 10, 10)})},
    };
    return all;
}

// The start view; drawn, turned sideways and up first (as far as the turned camera, so that
// no axis stays along the world's), so that the answer depends on the draw.
CameraCase startView(Amounts& a, const SetUps& set, F) {
    const std::string side = a.either("Right", "Left");
    const int sideways = a.whole(0, 15, 40);
    const int upwards = a.whole(0, 8, 14);
    const int t = anyT(a, 0);
    if (!a.drawn())
        return viewCase("start view", set.startUp, t);
    return viewCase("start view, turned " + degrees(sideways) + " " +
                        (side == "Right" ? "right" : "left") + " and " + degrees(upwards) + " up",
                    {A::press(side, sideways), A::press("Up", upwards)}, t);
}

// The uploaded view matrix follows the camera.
const std::vector<Entry>& displayCases() {
    static const std::vector<Entry> all = {
        {"display-mixed", mixed("the view after a turn, a tumble, a pan and a step back", 1,
                                {keyStep("Left", 10), tumbleStep(8, 4, 10, 1), panStep(10, 10, 10),
                                 keyStep("End", 2)})},
        {"display-start", startView},
        {"display-moved", viewOf("camera turned, moved and tumbled", &SetUps::moved)},
        {"display-rolled", viewOf("camera rolled, moved back and turned left", &SetUps::rolled)},
    };
    return all;
}

// Each camera function's table.
const std::vector<Entry>& casesOf(F function) {
    using Table = const std::vector<Entry>& (*)();
    static const std::map<F, Table> tables = {
        {F::calcUVN, calcUVNCases}, {F::keySpecial, keySpecialCases}, {F::tumble, tumbleCases},
        {F::motion, motionCases},   {F::display, displayCases},
    };
    const auto table = tables.find(function);
    if (table == tables.end())
        throw std::logic_error("no cases of the camera function " + functionName(function));
    return table->second();
}

// Every table in the order of cameraFunctions(), each case from a stream of its own.
std::vector<CameraCase> makeCases(const std::optional<uint32_t>& seed) {
    const SetUps set = setUps(seed);
    std::vector<CameraCase> cases;
    for (F function : cameraFunctions()) {
        for (const Entry& entry : casesOf(function)) {
            Amounts a = amounts(seed, entry.id);
            CameraCase c = entry.make(a, set, function);
            c.id = entry.id;
            c.function = function;
            cases.push_back(c);
        }
    }
    return cases;
}

}  // namespace

std::string CameraCase::probeStart(const std::string& recordedStart) const {
    if (!start.empty())
        return start;
    return recordedStart + " t " + std::to_string(t);
}

const std::vector<CameraCase>& cameraCases() {
    static const std::vector<CameraCase> cases = makeCases(std::nullopt);
    return cases;
}

std::vector<CameraCase> cameraCases(uint32_t seed) { return makeCases(seed); }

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
