// The show scenarios' driver on Linux: the program on a private X server
// of its own, over a prepared home (settings hive and photo list), keys
// sent as a user gives them.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ShowFixture.h"
#include "ShowScenarios.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {

class X11ShowDriver : public ShowDriver {
 public:
  // The private screen's size.
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;

  X11ShowDriver();

  int ScreenWidth() const override { return kWidth; }
  int ScreenHeight() const override { return kHeight; }
  bool ReadsWholeFramesQuickly() const override { return true; }
  void WriteSettings(const std::map<std::string, std::string>& values) override;
  void WriteFileList(const std::vector<std::string>& paths) override;
  std::string AddPicture(const std::string& name, const TestPicture& picture) override;
  std::string StoredValue(const std::string& name) override;
  std::string StartShow() override { return StartShow({}); }
  bool ShowRunning() override { return show->Running(); }
  void PressLetter(char letter) override { display->Key(std::string(1, letter)); }
  Screenshot Capture(int x, int y, int width, int height) override {
    return display->Capture(x, y, width, height);
  }

  // The show with more environment variables.
  std::string StartShow(const std::map<std::string, std::optional<std::string>>& env);
  // quorlune /s started, without waiting for anything.
  std::unique_ptr<Process> StartProgram(
      const std::map<std::string, std::optional<std::string>>& env);

  // Ended in the reverse order: the show, then the connection and the server.
  ShowHome home;
  std::unique_ptr<XServer> server;
  std::unique_ptr<XDisplay> display;
  std::unique_ptr<Process> show;
  XWindow window = 0;
};

}  // namespace qv::test
