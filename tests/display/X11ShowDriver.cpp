/*
 * Runs the show on Linux. Each driver owns a private X server of 320 by 200 pixels, a connection
 * to it, and a prepared home where the settings, the photo list and the pictures are written.
 * StartShow launches quorlune /s with its environment pointed at that server and home, then waits
 * up to 60 s for its window. Keys and captures go through the same connection.
 */
#include "X11ShowDriver.h"

#include <filesystem>

namespace qv::test {

std::unique_ptr<ShowDriver> MakeShowDriver() { return std::make_unique<X11ShowDriver>(); }

// server is built before display, which connects by the server's display name; the declaration
// order in the class makes this so.
X11ShowDriver::X11ShowDriver()
    : server(std::make_unique<XServer>(kWidth, kHeight)),
      display(std::make_unique<XDisplay>(server->DisplayName())) {
  // Where the pointer is when the window appears: the window appearing
  // under it gives the first position the show sees.
  display->MovePointer(50, 50);
}

void X11ShowDriver::WriteSettings(const std::map<std::string, std::string>& values) {
  home.WriteSettings(values);
}

void X11ShowDriver::WriteFileList(const std::vector<std::string>& paths) {
  home.WriteFileList(paths);
}

std::string X11ShowDriver::AddPicture(const std::string& name, const TestPicture& picture) {
  const std::string path = home.Root() + "/pictures/" + name;
  std::filesystem::create_directories(home.Root() + "/pictures");
  picture.WriteBmp(path);
  return path;
}

std::string X11ShowDriver::StoredValue(const std::string& name) {
  return home.SettingsValue(name).value_or("");
}

std::string X11ShowDriver::StartShow(
    const std::map<std::string, std::optional<std::string>>& env) {
  show = StartShowWithWindow(
      *display, [&] { return StartProgram(env); }, window, std::chrono::seconds(60));
  return window != 0 ? "" : "no window; output:\n" + show->Output();
}

std::unique_ptr<Process> X11ShowDriver::StartProgram(
    const std::map<std::string, std::optional<std::string>>& env) {
  auto all = home.Environment();
  all["DISPLAY"] = server->DisplayName();
  all["QV_SYSTEM_FOLDER"] = home.Root() + "/system";
  // The caller's variables are set last, so they can replace DISPLAY or QV_SYSTEM_FOLDER.
  for (const auto& [name, value] : env) all[name] = value;
  return std::make_unique<Process>(QV_BUILD_DIR "/bin/quorlune", std::vector<std::string>{"/s"},
                                   all);
}

}  // namespace qv::test
