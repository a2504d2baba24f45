#include "PrivateDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "support/TempEnv.h"

namespace qv::test {

namespace {

std::unique_ptr<TempEnv> gHome;
std::unique_ptr<XServer> gServer;
std::unique_ptr<XDisplay> gDisplay;

class PrivateDisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // A temporary home: nothing the library or its fonts write lands in the user's.
    gHome = std::make_unique<TempEnv>();
    // No cursor theme: the server's own cursor font draws the pointer
    // shapes, the same on every machine.
    gHome->SetVariable("XCURSOR_PATH", gHome->Root() + "/no-cursor-themes");
    const char* noShm = std::getenv("QV_TEST_NO_SERVER_SHM");
    gServer = std::make_unique<XServer>(kScreenWidth, kScreenHeight,
                                        !(noShm && std::strcmp(noShm, "1") == 0));
    setenv("DISPLAY", gServer->DisplayName().c_str(), 1);
    gDisplay = std::make_unique<XDisplay>(gServer->DisplayName());
  }
  void TearDown() override {
    gDisplay.reset();
    gServer.reset();
    gHome.reset();
  }
};

const auto* gRegistered = ::testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment);

}  // namespace

XServer& PrivateServer() { return *gServer; }
XDisplay& TestDisplay() { return *gDisplay; }

}  // namespace qv::test
