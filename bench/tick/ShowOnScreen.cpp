/*
 * Starts the show program on an X server and reads its pan position back from the screen.
 * WidePictureShow writes the settings and a one-picture file list into the home, then returns the
 * home's environment with DISPLAY set to the server. StartShowUntilShown launches the program with
 * that environment and polls WideColumnAt until the picture appears. WideColumnAt only gives a
 * column for pixels of the wide test picture.
 */
#include "ShowOnScreen.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "support/Poll.h"

std::map<std::string, std::optional<std::string>> WidePictureShow(
    qv::test::ShowHome& home, const qv::test::XServer& server, const std::string& picturePath,
    int speed) {
  home.WriteSettings({{"Speed", std::to_string(speed)},
                      {"StretchMode", "0"},
                      {"ShowQuindleInfo", "False"},
                      {"UpdateFrequency", "0"},
                      {"DisplayInSequence", "True"}});
  home.WriteFileList({picturePath});
  auto env = home.Environment();
  env["DISPLAY"] = server.DisplayName();
  return env;
}

using namespace std::chrono_literals;

int WideColumnAt(qv::test::XDisplay& display, int x, int y) {
  const auto pixel = display.Capture(x, y, 1, 1).Pixel(0, 0);
  // A pixel whose third channel is 90 carries its column in the first two channels, low byte
  // first: (44, 1, 90) gives 44 + 256 = 300. Any other pixel gives -1.
  return pixel[2] == 90 ? pixel[0] + 256 * pixel[1] : -1;
}

std::unique_ptr<qv::test::Process> StartShowUntilShown(
    qv::test::XDisplay& display, int y,
    const std::map<std::string, std::optional<std::string>>& env) {
  std::unique_ptr<qv::test::Process> running;
  auto start = [&] {
    running = std::make_unique<qv::test::Process>(QV_BUILD_DIR "/bin/quorlune",
                                                  std::vector<std::string>{"/s"}, env);
  };
  start();
  if (qv::test::WaitUntil(
          [&] {
            // A process that has exited is replaced on the next poll, so `running` always holds
            // the latest one, and its output is the one printed on timeout.
            if (!running->Running()) start();
            return WideColumnAt(display, 0, y) >= 0;
          },
          120s, 100ms))
    return running;
  std::printf("the show never showed its picture\n%s", running->Output().c_str());
  return nullptr;
}
