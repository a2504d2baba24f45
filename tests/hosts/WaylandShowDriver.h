// The show scenarios' driver on a headless sway: the program as a native
// Wayland client (no DISPLAY), over a prepared home owned by the
// compositor's user, keys typed by wtype, the screen read back by grim.
// The Wayland tests of their own start it over other layouts and with
// other arguments.
#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ShowFixture.h"
#include "ShowScenarios.h"
#include "SwaySession.h"
#include "support/Process.h"

namespace qv::test {

class WaylandShowDriver : public ShowDriver {
 public:
  // The scenarios' one output.
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;

  // Starts no sway where its tools are missing (Unavailable says which).
  explicit WaylandShowDriver(std::vector<SwayOutput> outputs = {{kWidth, kHeight}},
                             SwaySession::Options options = {});
  ~WaylandShowDriver() override;

  int ScreenWidth() const override { return FScreenW; }
  int ScreenHeight() const override { return FScreenH; }
  bool ReadsWholeFramesQuickly() const override { return true; }
  std::string Unavailable() const override { return FMissing; }
  void WriteSettings(const std::map<std::string, std::string>& values) override;
  void WriteFileList(const std::vector<std::string>& paths) override;
  std::string AddPicture(const std::string& name, const TestPicture& picture) override;
  std::string StoredValue(const std::string& name) override;
  std::string StartShow() override { return StartShow({"/s"}); }
  bool ShowRunning() override { return show && show->Running(); }
  void PressLetter(char letter) override { session->Type({std::string(1, letter)}); }
  // The first output's area (a black one when grim fails).
  Screenshot Capture(int x, int y, int width, int height) override;

  // The program with these arguments and more environment, waited for
  // until every output shows it: "" then, else what went wrong.
  std::string StartShow(const std::vector<std::string>& args,
                        const std::map<std::string, std::optional<std::string>>& env = {});
  // Whether every output is covered by the show (none shows the empty
  // desktop's colour on a grid of points).
  bool CoversEveryOutput() const;
  // Whether the first output shows the empty desktop (no show on it).
  bool ShowsEmptyDesktop() const;
  // Waits for the show's end; true when it ended within timeout.
  bool Ended(std::chrono::milliseconds timeout);

  // Ended in the reverse order: the show, the compositor, the home.
  ShowHome home;
  std::unique_ptr<SwaySession> session;
  std::unique_ptr<Process> show;

 private:
  std::string FMissing;
  int FScreenW, FScreenH;
  // The colour of the empty desktop.
  std::array<std::uint8_t, 3> FEmpty{};
};

}  // namespace qv::test
