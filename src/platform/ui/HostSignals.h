// How a screen-saver host ends its saver: SIGTERM (SIGINT from a terminal).
#pragma once

namespace qv {

// From now on SIGTERM and SIGINT end the message loop at its next pass, the
// way the application's terminate request does; should the loop be busy
// (a long picture preparation), the process ends anyway a quarter of a
// second later, so a host is never kept waiting.
void EndOnTerminationSignals();

}  // namespace qv
