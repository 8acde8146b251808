// check_exercise's own parts (kit/check/) without a program run: the pictures' label font,
// and the texts of the result files, which kit/grade, kit/classpage.py and hosted
// autograders read.
#include "LabelFont.h"
#include "ResultFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The font pixels `text` lights at scale 1 in a picture of its size, as rows of '#' and '.'.
std::vector<std::string> drawn(const std::string& text) {
    Image picture(int(text.size()) * 6, 9);
    label(picture, 0, 0, text, 1);
    std::vector<std::string> rows(9);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            rows[size_t(y)] += picture.at(x, y) == Pixel{255, 255, 255} ? '#' : '.';
    return rows;
}

bool anyLit(const std::vector<std::string>& rows, size_t first, size_t last) {
    for (size_t row = first; row <= last; ++row)
        if (rows[row].find('#') != std::string::npos)
            return true;
    return false;
}

}  // namespace

// Every lower-case letter is drawn as one, not as its capital: the body of each stands in
// rows 2 to 6; only the ascenders (and the dots of i and j) reach rows 0 and 1, only the
// descenders rows 7 and 8, which no capital reaches. No two letters look alike.
TEST(CheckLabels, EveryLowerCaseLetterIsDrawnAsOne) {
    const std::string above = "bdfhijklt", below = "gjpqy";
    std::set<std::vector<std::string>> shapes;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        SCOPED_TRACE(std::string("the letter ") + letter);
        const std::vector<std::string> rows = drawn(std::string(1, letter));
        EXPECT_TRUE(anyLit(rows, 2, 6));
        EXPECT_EQ(anyLit(rows, 0, 1), above.find(letter) != std::string::npos);
        EXPECT_EQ(anyLit(rows, 7, 8), below.find(letter) != std::string::npos);
        EXPECT_TRUE(shapes.insert(rows).second) << "it looks like an earlier letter";
    }
}

// A label is its letters side by side, a space as a gap; a character the font has no glyph
// for is refused, not drawn as something else.
TEST(CheckLabels, LabelsAreTheirLettersInARow) {
    const std::vector<std::string> word = drawn("p q"), p = drawn("p"), q = drawn("q");
    for (size_t row = 0; row < 9; ++row) {
        EXPECT_EQ(word[row].substr(0, 6), p[row]);
        EXPECT_EQ(word[row].substr(6, 6), std::string(6, '.'));
        EXPECT_EQ(word[row].substr(12, 6), q[row]);
    }
    Image picture(60, 20);
    EXPECT_THROW(label(picture, 0, 0, "P"), std::out_of_range);
    EXPECT_THROW(label(picture, 0, 0, "#"), std::out_of_range);
}

// The numbers of the cameras' panel: each digit and sign is a glyph of its own, none like a
// letter, standing no lower than row 6 (no descender); a label in a colour is drawn in it.
TEST(CheckLabels, DigitsAndSignsAreGlyphsOfTheirOwn) {
    std::set<std::vector<std::string>> shapes;
    for (char letter = 'a'; letter <= 'z'; ++letter)
        shapes.insert(drawn(std::string(1, letter)));
    for (char sign : std::string("0123456789-.:")) {
        SCOPED_TRACE(std::string("the sign ") + sign);
        const std::vector<std::string> rows = drawn(std::string(1, sign));
        EXPECT_TRUE(anyLit(rows, 0, 6));
        EXPECT_FALSE(anyLit(rows, 7, 8));
        EXPECT_TRUE(shapes.insert(rows).second) << "it looks like an earlier glyph";
    }
    const Pixel red{255, 60, 60};
    Image picture(12, 18);
    label(picture, 0, 0, "8", 2, red);
    EXPECT_EQ(picture.at(2, 0), red);  // the top bar of the 8
}

namespace {

CameraCase cameraCase(const char* id, CameraFunction function, const char* name) {
    CameraCase c;
    c.id = id;
    c.function = function;
    c.name = name;
    return c;
}

// A check of three cases: one passes, one fails with words that need escaping, one is
// undecided; keySpecial is wrong, tumble not started.
struct Sample {
    std::vector<CameraCase> cases = {
        cameraCase("keySpecial-up", CameraFunction::keySpecial, "Up arrow, camera turned"),
        cameraCase("keySpecial-left", CameraFunction::keySpecial, "Left \"arrow\" <&>"),
        cameraCase("tumble-mixed", CameraFunction::tumble, "a tumble, then a turn"),
    };
    CheckOutcome outcome;

    Sample() {
        outcome.name = "ada";
        outcome.seed = 7;
        outcome.seconds = 3.04;
        for (const CameraCase& c : cases) {
            CaseResult r;
            r.cameraCase = &c;
            r.expected = "the view to turn";
            r.seen = "no turn";
            r.seconds = 1.25;
            outcome.cases.push_back(r);
        }
        outcome.cases[0].pass = true;
        outcome.cases[0].starterPasses = true;
        outcome.cases[1].seen = "a turn about \"x\"\n";
        outcome.cases[2].undecided = true;
        outcome.functions = {{CameraFunction::keySpecial, FunctionStatus::Wrong, 1, 2},
                             {CameraFunction::tumble, FunctionStatus::NotStarted, 0, 1}};
    }
};

}  // namespace

// The result files keep their texts to the byte: kit/grade, kit/classpage.py and hosted
// autograders read them. A JSON string escapes quotes and control characters; JUnit's
// attributes escape what XML needs; an undecided case is a skipped test.
TEST(CheckResultFiles, EachFormatKeepsItsText) {
    const Sample sample;
    EXPECT_EQ(jsonResult(sample.outcome), R"({
  "program": "ada",
  "kit_version": ")" TARNIK_VERSION R"(",
  "seed": 7,
  "built": true,
  "functions": [
    {"name": "keySpecial", "status": "wrong", "points": 1, "max_points": 2},
    {"name": "tumble", "status": "not started", "points": 0, "max_points": 1}
  ],
  "cases": [
    {"function": "keySpecial", "id": "keySpecial-up", "name": "Up arrow, camera turned", "result": "pass",
     "expected": "the view to turn",
     "seen": "no turn", "seconds": 1.2, "starter_passes": true},
    {"function": "keySpecial", "id": "keySpecial-left", "name": "Left \"arrow\" <&>", "result": "fail",
     "expected": "the view to turn",
     "seen": "a turn about \"x\"\u000a", "seconds": 1.2, "starter_passes": false},
    {"function": "tumble", "id": "tumble-mixed", "name": "a tumble, then a turn", "result": "undecided",
     "expected": "the view to turn",
     "seen": "no turn", "seconds": 1.2, "starter_passes": false}
  ],
  "totals": {"points": 1, "max_points": 3, "cases_passed": 1, "cases": 3},
  "seconds": 3.0
}
)");
    EXPECT_EQ(junitResult(sample.outcome), R"(<?xml version="1.0" encoding="UTF-8"?>
<testsuites name="camera exercise: ada" tests="3" failures="1" skipped="1" time="3.0">
  <testsuite name="keySpecial" tests="2" failures="1" skipped="0">
    <properties>
      <property name="status" value="wrong"/>
      <property name="points" value="1"/>
      <property name="max_points" value="2"/>
    </properties>
    <testcase classname="keySpecial" name="Up arrow, camera turned" time="1.2"/>
    <testcase classname="keySpecial" name="Left &quot;arrow&quot; &lt;&amp;&gt;" time="1.2">
      <failure message="expected the view to turn; seen a turn about &quot;x&quot;
"/>
    </testcase>
  </testsuite>
  <testsuite name="tumble" tests="1" failures="0" skipped="1">
    <properties>
      <property name="status" value="not started"/>
      <property name="points" value="0"/>
      <property name="max_points" value="1"/>
    </properties>
    <testcase classname="tumble" name="a tumble, then a turn" time="1.2">
      <skipped message="expected the view to turn; seen no turn"/>
    </testcase>
  </testsuite>
</testsuites>
)");
    EXPECT_EQ(autograderResults(sample.outcome), R"({"tests": [
  {"name": "keySpecial", "score": 1, "max_score": 2,
   "output": "wrong: 1 of 2 cases pass\u000a\u000aLeft \"arrow\" <&>\u000a  expected the view to turn\u000a  seen a turn about \"x\"\u000a"},
  {"name": "tumble", "score": 0, "max_score": 1,
   "output": "not started: no case passes that the starter's empty function does not pass too"}
]}
)");
}
