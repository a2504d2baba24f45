/*
 * Drives the show scenarios on a headless sway, or on nothing when the sway's tools are missing.
 * The constructor starts the session, rests the pointer inside the first output and samples the
 * colour at that output's centre as the empty desktop's. Every later check compares shots with
 * that colour. StartShow launches the program through the session and polls until no output shows
 * the colour on a grid of points. The destructor ends the show before the session.
 */
#include "WaylandShowDriver.h"

#include <filesystem>
#include <thread>

#include "HostDaemons.h"
#include "support/InstanceGuard.h"
#include "support/Poll.h"

namespace qv::test {

std::unique_ptr<ShowDriver> MakeShowDriver() { return std::make_unique<WaylandShowDriver>(); }

// outputs must hold at least one output, since front() gives the screen size before anything else
// runs.
WaylandShowDriver::WaylandShowDriver(std::vector<SwayOutput> outputs, SwaySession::Options options)
    : FMissing(SwaySession::MissingTools()),
      FScreenW(outputs.front().Width),
      FScreenH(outputs.front().Height) {
  // With tools missing, session stays null, so nothing that reaches session may be called then.
  if (!FMissing.empty()) return;
  session = std::make_unique<SwaySession>(std::move(outputs), options);
  // The pointer rests inside the first output when the show appears.
  session->SetPointer(50, 50);
  const auto shot = session->Shoot(session->OutputName(0));
  // When grim fails, FEmpty stays black.
  if (shot) FEmpty = shot->Pixel(shot->Width / 2, shot->Height / 2);
}

WaylandShowDriver::~WaylandShowDriver() {
  // The show before the compositor: a show that outlived its compositor
  // would end on its own, but later than the test.
  if (show && show->Running()) {
    show->Kill(SIGTERM);
    show->WaitForExit(5s);
  }
  show.reset();
  session.reset();
}

void WaylandShowDriver::WriteSettings(const std::map<std::string, std::string>& values) {
  home.WriteSettings(values);
}

void WaylandShowDriver::WriteFileList(const std::vector<std::string>& paths) {
  home.WriteFileList(paths);
}

std::string WaylandShowDriver::AddPicture(const std::string& name, const TestPicture& picture) {
  const std::string path = home.Root() + "/pictures/" + name;
  std::filesystem::create_directories(home.Root() + "/pictures");
  picture.WriteBmp(path);
  return path;
}

std::string WaylandShowDriver::StoredValue(const std::string& name) {
  return home.SettingsValue(name).value_or("");
}

Screenshot WaylandShowDriver::Capture(int x, int y, int width, int height) {
  // A failed or mis-sized shot becomes black at the size asked for: 320 x 200 gives 192000 zero
  // bytes.
  if (auto shot = session->ShootArea(x, y, width, height); shot && shot->Width == width)
    return *shot;
  return Screenshot{width, height,
                    std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 3, 0)};
}

bool WaylandShowDriver::CoversEveryOutput() const {
  for (size_t i = 0; i < session->OutputCount(); ++i) {
    const auto shot = session->Shoot(session->OutputName(i));
    if (!shot) return false;
    // Forty-nine interior points, seven per axis. On a 320-pixel width x runs 39, 79, … 279, so
    // the edges are never sampled.
    for (int y = 1; y < 8; ++y)
      for (int x = 1; x < 8; ++x)
        if (shot->Pixel(x * (shot->Width - 1) / 8, y * (shot->Height - 1) / 8) == FEmpty)
          return false;
  }
  return true;
}

std::string WaylandShowDriver::StartShow(
    const std::vector<std::string>& args,
    const std::map<std::string, std::optional<std::string>>& env) {
  // The home is handed over before launch, because the program runs as the compositor's user.
  GiveToDaemonUser(home.Root());
  auto all = home.Environment();
  all["QV_SYSTEM_FOLDER"] = home.Root() + "/system";
  all["XSCREENSAVER_WINDOW"] = std::nullopt;
  for (const auto& [name, value] : env) all[name] = value;
  std::vector<std::string> line{QV_BUILD_DIR "/bin/quorlune"};
  line.insert(line.end(), args.begin(), args.end());
  const auto deadline = std::chrono::steady_clock::now() + 60s * TimeoutScale();
  while (std::chrono::steady_clock::now() < deadline) {
    show = session->Start(line, all);
    bool shown = false;
    while (!shown && show->Running() && std::chrono::steady_clock::now() < deadline) {
      shown = CoversEveryOutput();
      if (!shown) std::this_thread::sleep_for(20ms);
    }
    if (shown) return "";
    // A show that ended at once with success met another show holding the
    // instance guard: started again once that one has let it go.
    if (show->Running() || show->ExitCode() != 0) break;
    WaitUntil([] { return !InstanceGuardHeld(); }, 10s);
  }
  return "the show covers no output; its output:\n" + show->Output() + "\nsway:\n" +
         session->Log();
}

bool WaylandShowDriver::ShowsEmptyDesktop() const {
  const auto shot = session->Shoot(session->OutputName(0));
  return shot && shot->Pixel(shot->Width / 2, shot->Height / 2) == FEmpty;
}

bool WaylandShowDriver::Ended(std::chrono::milliseconds timeout) {
  // This needs a show started by StartShow.
  return show->WaitForExit(timeout).has_value();
}

}  // namespace qv::test
