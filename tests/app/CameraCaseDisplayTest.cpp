// The camera cases (see CameraCases.h) against tarnik: every case passes on the finished
// program, with the camera state read from the view matrix each frame uploads.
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
    const CameraCase& c = cameraCases().at(GetParam());
    const CheckResult result = runCase(c, "tarnik", traceRunner);
    EXPECT_TRUE(result.pass) << functionName(c.function) << ", " << c.name << ": "
                             << result.sentence;
}

std::vector<size_t> allCases() {
    std::vector<size_t> indices;
    for (size_t i = 0; i < cameraCases().size(); ++i)
        indices.push_back(i);
    return indices;
}

// "keySpecial_RightArrow90TimesThenLeftArrow90Times": the function and the case's name.
std::string caseName(const ::testing::TestParamInfo<size_t>& info) {
    const CameraCase& c = cameraCases().at(info.param);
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
