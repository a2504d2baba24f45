/*
 * Implements the shared show scenarios' driver on Windows: settings are written, read and deleted
 * by running the reg tool, pictures go into a scratch folder, the photo list into the local
 * application-data folder, and StartShow launches the screen saver with /s and polls for its
 * window. The destructor ends the show before removing the settings key and the list.
 */
#include "WinShowDriver.h"

#include <shlobj.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "ScreenCapture.h"
#include "support/Poll.h"

namespace qv::test {

std::unique_ptr<ShowDriver> MakeShowDriver() { return std::make_unique<wintest::WinShowDriver>(); }

}  // namespace qv::test

namespace qv::wintest {

namespace {

constexpr const char* kSettingsKey = "HKCU\\Software\\Quindle\\Vorlune Screen Saver";

std::string LocalAppDataFolder() {
  char path[MAX_PATH] = {};
  SHGetSpecialFolderPathA(nullptr, path, CSIDL_LOCAL_APPDATA, TRUE);
  return path;
}

}  // namespace

// The virtual screen spans all monitors.
WinShowDriver::WinShowDriver()
    : FWidth(GetSystemMetrics(SM_CXVIRTUALSCREEN)),
      FHeight(GetSystemMetrics(SM_CYVIRTUALSCREEN)),
      FListFile(LocalAppDataFolder() + "\\Quindle\\Vorlune Screen Saver\\FileList.txt") {
  // Where the pointer is when the window appears.
  SetCursorPos(FWidth / 2, FHeight / 2);
}

WinShowDriver::~WinShowDriver() {
  // The process is ended first, so it is gone before the settings and list it reads are removed.
  show.reset();
  RunCommand(std::string("reg delete \"") + kSettingsKey + "\" /f");
  std::error_code ignored;
  std::filesystem::remove(FListFile, ignored);
}

void WinShowDriver::WriteSettings(const std::map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) {
    // One reg call per value; /f overwrites without a prompt, and a failing call ends the loop
    // through the assertion.
    const auto result = RunCommand(std::string("reg add \"") + kSettingsKey + "\" /v " + name +
                                   " /t REG_SZ /d " + value + " /f");
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
  }
}

void WinShowDriver::WriteFileList(const std::vector<std::string>& paths) {
  std::filesystem::create_directories(std::filesystem::path(FListFile).parent_path());
  std::ofstream out(FListFile, std::ios::binary | std::ios::trunc);
  // CRLF line ends, written in binary so they are not translated again.
  for (const auto& path : paths) out << path << "\r\n";
}

std::string WinShowDriver::AddPicture(const std::string& name,
                                      const qv::test::TestPicture& picture) {
  const std::string path = FFolder.Path() + name;
  picture.WriteBmp(path);
  return path;
}

// As the system's reg tool reads it.
std::string WinShowDriver::StoredValue(const std::string& name) {
  const auto result = RunCommand(std::string("reg query \"") + kSettingsKey + "\" /v " + name);
  const auto at = result.Output.find("REG_SZ");
  if (at == std::string::npos) return "";
  // reg query prints a line such as Interval    REG_SZ    7; the six letters of REG_SZ and the
  // blanks after them are skipped and the value ends at the line break, giving 7.
  std::string value = result.Output.substr(at + 6);
  value.erase(0, value.find_first_not_of(" \t"));
  return value.substr(0, value.find_first_of("\r\n"));
}

std::string WinShowDriver::StartShow() {
  show = std::make_unique<ScreenSaverProcess>("/s");
  // Polls up to 60 seconds, storing the window found on each try; returns an empty string on
  // success.
  const bool shown = test::WaitUntil([&] { return (window = show->VisibleWindow()) != nullptr; },
                               std::chrono::seconds(60));
  return shown ? "" : "no window";
}

// A letter's virtual key is its capital.
void WinShowDriver::PressLetter(char letter) {
  // The cast keeps a negative char from reaching toupper; 'q' becomes 'Q'.
  PressKey(static_cast<WORD>(std::toupper(static_cast<unsigned char>(letter))));
}

qv::test::Screenshot WinShowDriver::Capture(int x, int y, int width, int height) {
  return CaptureScreen(x, y, width, height);
}

}  // namespace qv::wintest
