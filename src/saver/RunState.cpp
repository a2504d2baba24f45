/*
 * Defines the run-state globals with their values before the command line is read.
 */
#include "saver/RunState.h"

namespace qv {

TSaverMode SaverMode = smConfigure;
HWND ParentWindow = 0;
bool HostedMode = false;
// Every field starts at -1, meaning no host option given.
THostSettings HostSettings;
bool HostedPreview = false;

}  // namespace qv
