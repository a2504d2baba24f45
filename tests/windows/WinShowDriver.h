// The show scenarios' driver under Wine: quorlune.scr started as Windows'
// screen-saver host starts it, the settings in Wine's registry through the
// system's reg tool, the photo list in the local application-data folder,
// keys pressed with SendInput and the screen read back through GDI.
#pragma once
#include "ScreenSaverProcess.h"
#include "ShowScenarios.h"
#include "WinTestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv::wintest {

class WinShowDriver : public qv::test::ShowDriver {
 public:
  WinShowDriver();
  // Ends the show and removes the settings and the list.
  ~WinShowDriver() override;

  int ScreenWidth() const override { return FWidth; }
  int ScreenHeight() const override { return FHeight; }
  // A whole screen takes longer than a tick to read back under Wine.
  bool ReadsWholeFramesQuickly() const override { return false; }
  void WriteSettings(const std::map<std::string, std::string>& values) override;
  void WriteFileList(const std::vector<std::string>& paths) override;
  std::string AddPicture(const std::string& name, const qv::test::TestPicture& picture) override;
  std::string StoredValue(const std::string& name) override;
  std::string StartShow() override;
  bool ShowRunning() override { return show->Running(); }
  void PressLetter(char letter) override;
  qv::test::Screenshot Capture(int x, int y, int width, int height) override;

  std::unique_ptr<ScreenSaverProcess> show;
  HWND window = nullptr;

 private:
  int FWidth = 0, FHeight = 0;
  TScratchFolder FFolder;
  std::string FListFile;
};

}  // namespace qv::wintest
