#include <gtest/gtest.h>

#include "platform/window/frame_pacer.h"
#include "platform/window/sdl_input_translator.h"

namespace tess {
namespace {

TEST(FramePacer, WaitsOutShortFramesAndDoesNotCatchUpAfterLongOnes) {
    FramePacer pacer(50.0);  // 20 ms
    const struct {
        double presentedAt;
        double expectedWait;
    } frames[] = {
        {0.000, 0.000},  // the first frame starts the beat
        {0.005, 0.015},  // finished early: wait for the beat
        {0.041, 0.000},  // one ms late: start at once
        {0.100, 0.000},  // far behind: start now, no rush of short frames
        {0.110, 0.010},
    };
    for (const auto& f : frames)
        EXPECT_NEAR(pacer.WaitAfterFrame(f.presentedAt), f.expectedWait, 1e-9) << f.presentedAt;
    EXPECT_NEAR(pacer.LastFrameSeconds(), 0.020, 1e-9);
    FramePacer off(0.0);
    EXPECT_EQ(off.WaitAfterFrame(1.0), 0.0);
    EXPECT_EQ(off.WaitAfterFrame(1.001), 0.0);
}

TEST(SdlKeys, PhysicalPositionsMapToGameKeys) {
    // USB usage ids, which SDL's scancodes are.
    const struct {
        int scancode;
        KeyCode key;
    } cases[] = {{4, KeyCode::A},        {29, KeyCode::Z},          {30, KeyCode::Alpha1},
                 {39, KeyCode::Alpha0},  {58, KeyCode::F1},         {69, KeyCode::F12},
                 {44, KeyCode::Space},   {225, KeyCode::LeftShift}, {89, KeyCode::Keypad1},
                 {98, KeyCode::Keypad0}, {0, KeyCode::None},        {1000, KeyCode::None}};
    for (const auto& c : cases) EXPECT_EQ(KeyFromScancode(c.scancode), c.key) << c.scancode;
}

TEST(SdlControllers, AxesBecomeUnitValuesWithForwardUp) {
    EXPECT_FLOAT_EQ(ControllerAxisValue(ControllerAxis::LeftX, 32767), 1.0f);
    EXPECT_FLOAT_EQ(ControllerAxisValue(ControllerAxis::LeftX, -32768), -1.0f);
    EXPECT_FLOAT_EQ(ControllerAxisValue(ControllerAxis::LeftY, -32768), 1.0f);  // pushed forward
    EXPECT_FLOAT_EQ(ControllerAxisValue(ControllerAxis::RightY, 32767), -1.0f);
    EXPECT_FLOAT_EQ(ControllerAxisValue(ControllerAxis::RightTrigger, 32767), 1.0f);
    EXPECT_FLOAT_EQ(ControllerAxisValue(ControllerAxis::LeftTrigger, -5), 0.0f);
}

}  // namespace
}  // namespace tess
