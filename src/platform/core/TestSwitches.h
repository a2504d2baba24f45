// Switches through which the tests and benchmarks steer a real program from
// its environment. Only a program built with them has them: the program in
// the build tree that the tests run, with the CMake option QV_TEST_SWITCHES
// (on when the tests are built). The program that is installed or packaged
// is always linked without them (TestSwitchesOff.cpp) and has no code that
// reads them.
#pragma once

namespace qv {

enum class TTestSwitch {
  SystemFolder,      // QV_SYSTEM_FOLDER: where the password libraries are loaded from
  ClockOffsetMs,     // QV_CLOCK_OFFSET_MS: milliseconds added to the wall clock
  FrameEveryUpdate,  // QV_FRAME_EVERY_UPDATE=1: every refresh a whole frame
  NoXShm,            // QV_NO_XSHM=1: frames without X shared memory
  NoPresent,         // QV_NO_PRESENT=1: frames timed without the X Present extension
  NoLayerShell,      // QV_NO_LAYER_SHELL=1: the Wayland show in toplevels, as without a layer shell
};

// The switch's text; nullptr when it is not set, or in a program without
// test switches.
const char* TestSwitch(TTestSwitch which);

}  // namespace qv
