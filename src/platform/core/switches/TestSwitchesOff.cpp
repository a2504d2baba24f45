// A program without test switches (TestSwitches.h): what is installed and
// packaged. Linked into the program as its own object, it takes the place
// of the switches that qv_platform_core may carry for the tests.
#include "platform/core/TestSwitches.h"

namespace qv {

const char* TestSwitch(TTestSwitch) { return nullptr; }

}  // namespace qv
