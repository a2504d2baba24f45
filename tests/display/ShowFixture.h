// What the show's end-to-end tests prepare and compute on their own: a
// temporary home with a settings hive and a photo list, test pictures whose
// every pixel the test knows, and the frame the screen must show.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Process.h"
#include "ShowPictures.h"
#include "support/XServer.h"

namespace qv::test {

// A temporary world for a program a test starts: every folder variable of
// TestFolderEnvironment (support/TestFolders.h) below one folder that is
// removed at the end; Environment() is what the program is started with.
class ShowHome {
 public:
  ShowHome();
  ~ShowHome();
  ShowHome(const ShowHome&) = delete;
  ShowHome& operator=(const ShowHome&) = delete;

  const std::string& Root() const { return FRoot; }
  std::map<std::string, std::optional<std::string>> Environment() const;

  // The show's settings, as text values (numbers in decimal, "True"/"False"),
  // plus extra hive sections written verbatim after them.
  void WriteSettings(const std::map<std::string, std::string>& values,
                     const std::string& extraSections = "");
  // The photo list, one path per line, CR LF.
  void WriteFileList(const std::vector<std::string>& paths);
  // A text value of the show's settings key as the hive file holds it now.
  std::optional<std::string> SettingsValue(const std::string& name) const;
  std::string HiveFileName() const;

 private:
  std::string FRoot;
};

// Starts a show (start() runs the program) and waits for its window. A
// show that ends at once without a window found another show of this user
// holding the instance guard (a test run beside this one): it is started
// again until the timeout. The window is the process's own, or the one of
// that title (for a program started through another). Returns the process;
// window is 0 on failure.
std::unique_ptr<Process> StartShowWithWindow(
    XDisplay& display, const std::function<std::unique_ptr<Process>()>& start, XWindow& window,
    std::chrono::milliseconds timeout, const std::optional<std::string>& title = std::nullopt);

// Polls for up to 20 s until the area at (x, y) shows a whole unstretched
// frame of a coded picture; the frame's pan position, or -1.
int WaitForWholeFrame(XDisplay& display, const TestPicture& picture, int x, int y, int width,
                      int height);

}  // namespace qv::test
