/*
 * Sets up a temporary home folder for an end-to-end show test, writes the settings hive and photo
 * list there, reads settings back, and drives the started program through the X display. ShowHome
 * makes a unique folder on construction and removes it on destruction. Every writer and
 * SettingsValue use paths below that root, so they only work while the object lives.
 * StartShowWithWindow starts the program, and starts it again while it ends cleanly without a
 * window. WaitForWholeFrame polls screenshots until one matches the computed frame exactly.
 */
#include "ShowFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/InstanceGuard.h"
#include "support/Poll.h"
#include "support/TestFolders.h"

namespace qv::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* SettingsKey = "HKEY_CURRENT_USER\\Software\\Quindle\\Vorlune Screen Saver";

// Creates missing parent folders and truncates any old file; a failed flush throws, so a test
// never runs on a half-written file.
void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened yields an empty string, which makes SettingsValue return nullopt.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ShowHome::ShowHome() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the trailing XXXXXX in place, so
  // afterwards pattern holds the created folder's path.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-show-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
  FRoot = pattern;
  MakeTestFolders(FRoot);
}

ShowHome::~ShowHome() {
  std::error_code ignored;
  // Errors are swallowed so that the destructor never throws.
  fs::remove_all(FRoot, ignored);
}

std::map<std::string, std::optional<std::string>> ShowHome::Environment() const {
  std::map<std::string, std::optional<std::string>> env;
  // Plain folder strings become the optional-valued map that the tests extend and pass to Process.
  for (const auto& [name, folder] : TestFolderEnvironment(FRoot)) env[name] = folder;
  return env;
}

std::string ShowHome::HiveFileName() const { return FRoot + "/config/quindle/user.reg"; }

void ShowHome::WriteSettings(const std::map<std::string, std::string>& values,
                             const std::string& extraSections) {
  // REGEDIT4 text with CR LF line ends; for example {"Speed", "1"} gives the line "Speed"="1"
  // under the settings key.
  std::string text = "REGEDIT4\r\n\r\n[" + std::string(SettingsKey) + "]\r\n";
  for (const auto& [name, value] : values) text += "\"" + name + "\"=\"" + value + "\"\r\n";
  // The blank line closes the key's section, and extraSections follows it as given.
  text += "\r\n" + extraSections;
  WriteText(HiveFileName(), text);
}

void ShowHome::WriteFileList(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += path + "\r\n";
  WriteText(FRoot + "/data/Quindle/Vorlune Screen Saver/FileList.txt", text);
}

std::optional<std::string> ShowHome::SettingsValue(const std::string& name) const {
  std::istringstream hive(ReadText(HiveFileName()));
  std::string line;
  bool inKey = false;
  const std::string prefix = "\"" + name + "\"=\"";
  while (std::getline(hive, line)) {
    // getline splits only on LF, so the CR of each CR LF line is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      // Each section header switches matching on or off, so a name in another section is ignored;
      // the first match inside the key wins.
      inKey = line == "[" + std::string(SettingsKey) + "]";
    } else if (inKey && line.rfind(prefix, 0) == 0 && line.size() > prefix.size()) {
      // For the name Speed, the prefix "Speed"=" is 9 characters, and the line "Speed"="1000" is
      // 14, so substr(9, 4) gives 1000; the last character is dropped as the closing quote without
      // being checked.
      return line.substr(prefix.size(), line.size() - prefix.size() - 1);
    }
  }
  return std::nullopt;
}

std::unique_ptr<Process> StartShowWithWindow(XDisplay& display,
                                             const std::function<std::unique_ptr<Process>()>& start,
                                             XWindow& window, std::chrono::milliseconds timeout,
                                             const std::optional<std::string>& title) {
  window = 0;
  // One deadline covers every restart, scaled by TimeoutScale, so retries cannot stretch the total
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout * TimeoutScale();
  for (;;) {
    std::unique_ptr<Process> process = start();
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline) {
      // A title search finds a window owned by a different process than the one started, such as
      // one started under a tracer; otherwise windows are matched by pid.
      const auto found = title ? display.FindWindows({.Title = title})
                               : display.FindWindows({.Pid = process->Pid()});
      if (!found.empty()) {
        window = found.front();
        return process;
      }
      if (!process->Running()) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Only an exit with code 0 while time is left leads to a retry. A process still running at the
    // deadline, or one that failed, is returned with window still 0.
    if (!ended || process->ExitCode() != 0 || std::chrono::steady_clock::now() >= deadline)
      return process;
    // Started again once the other instance has let its guard go.
    WaitUntil([] { return !InstanceGuardHeld(); }, std::chrono::seconds(10));
  }
}

int WaitForWholeFrame(XDisplay& display, const TestPicture& picture, int x, int y, int width,
                      int height) {
  // Stays -1 if WaitUntil gives up after 20 s.
  int position = -1;
  WaitUntil(
      [&] {
        const Screenshot shot = display.Capture(x, y, width, height);
        // The middle row's leftmost pixel names the picture and the pan column; black or another
        // picture's id means the frame is not there yet.
        const auto column = DecodeColumn(shot.Pixel(0, height / 2));
        if (!column || column->Id != picture.Id) return false;
        // Any nonzero difference rejects the shot, because margin 0 compares every pixel.
        if (MaxDifference(shot, ExpectedFrame(picture, Stretch::None, width, height, column->X)))
          return false;
        position = column->X;
        return true;
      },
      std::chrono::seconds(20), std::chrono::milliseconds(50));
  return position;
}

}  // namespace qv::test
