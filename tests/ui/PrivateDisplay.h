// A private X server for one test program, started before FLTK opens its
// display (FLTK keeps one display per process). 640 x 480 pixels; without
// the shared-memory extension when QV_TEST_NO_SERVER_SHM=1. HOME and the
// XDG folders point into a temporary folder meanwhile.
#pragma once
#include "support/XServer.h"

namespace qv::test {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

XServer& PrivateServer();
// A test-side connection to the private server.
XDisplay& TestDisplay();

}  // namespace qv::test
