// The test switches of TestSwitches.h, read from the environment. Built into
// qv_platform_core only with QV_TEST_SWITCHES; even then they count only
// for a program started from the build tree's bin folder.
#include <cstdlib>

#include "platform/core/System.h"
#include "platform/core/TestSwitches.h"

namespace qv {

const char* TestSwitch(TTestSwitch which) {
  const char* name = nullptr;
  switch (which) {
    case TTestSwitch::SystemFolder: name = "QV_SYSTEM_FOLDER"; break;
    case TTestSwitch::ClockOffsetMs: name = "QV_CLOCK_OFFSET_MS"; break;
    case TTestSwitch::FrameEveryUpdate: name = "QV_FRAME_EVERY_UPDATE"; break;
    case TTestSwitch::NoPresent: name = "QV_NO_PRESENT"; break;
    case TTestSwitch::NoLayerShell: name = "QV_NO_LAYER_SHELL"; break;
    case TTestSwitch::NoXShm: name = "QV_NO_XSHM"; break;
  }
  const char* value = name ? std::getenv(name) : nullptr;
  return value && *value && RunningFromBuildTree() ? value : nullptr;
}

}  // namespace qv
