// The camera cases (see CameraCases.h) against tarnik: every case passes on the finished
// program, its camera read through the probe build tarnik_probe.
#include "CameraCases.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

class CameraCaseDisplay : public ::testing::TestWithParam<size_t> {
protected:
    VirtualDisplay display;
};

TEST_P(CameraCaseDisplay, PassesOnTarnik) {
    const CameraTestCase& c = cameraTestCases().at(GetParam());
    const std::vector<CameraState> states = cameraStates("tarnik_probe", c.actions);
    ASSERT_EQ(states.size(), c.actions.size() + 1);
    c.expect(states);
}

std::vector<size_t> allCases() {
    std::vector<size_t> indices;
    for (size_t i = 0; i < cameraTestCases().size(); ++i)
        indices.push_back(i);
    return indices;
}

// "keySpecial_RightArrow90TimesThenLeftArrow90Times": the function and the case's name.
std::string caseName(const ::testing::TestParamInfo<size_t>& info) {
    const CameraTestCase& c = cameraTestCases().at(info.param);
    std::string name = functionName(c.function) + "_";
    bool upper = true;
    for (char ch : c.name) {
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(ch))) : ch;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Tarnik, CameraCaseDisplay, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
