/*
 * Runs sway compositors for the host tests inside a temporary root that holds the runtime folder,
 * the configs, the screenshots and an invisible cursor theme. The constructor starts one headless
 * sway, or for removable outputs a nested sway whose outputs are windows of an outer headless
 * sway; it then adds and lays out the remaining outputs over IPC and puts a lasting keyboard
 * (wtype) and a virtual pointer into the seat. Most later actions start a helper (swaymsg, grim,
 * wtype) as the daemon user with the session's environment. End tears everything down in reverse
 * order and deletes the root; both the destructor and a failing constructor call it.
 */
#include "SwaySession.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "HostDaemons.h"
#include "support/Poll.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace qv::test {

namespace fs = std::filesystem;

namespace {

// Looks for an executable of that name in each PATH folder, skipping empty entries; with PATH
// unset it searches /usr/bin:/bin instead.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Keeps names that start with "wayland-" and contain no dot, so "wayland-1" counts but its
// "wayland-1.lock" does not; a missing folder gives an empty set because the error_code overload
// does not throw.
std::set<std::string> WaylandSockets(const std::string& folder) {
  std::set<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename();
    if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) found.insert(name);
  }
  return found;
}

// An unreadable file yields an empty string, which ParsePpm then rejects.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A binary PPM (what grim -t ppm writes): "P6 width height 255" and the pixels.
std::optional<Screenshot> ParsePpm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0, most = 0;
  if (!(in >> magic >> width >> height >> most) || magic != "P6" || most != 255 || width <= 0 ||
      height <= 0)
    return std::nullopt;
  // The pixels start at the very next byte after this single separator.
  in.get();  // the one blank after the header
  const auto start = static_cast<size_t>(in.tellg());
  const size_t size = static_cast<size_t>(width) * height * 3;
  // Rejects a truncated file: for example, a 2 x 2 image needs 12 bytes after the header.
  if (bytes.size() < start + size) return std::nullopt;
  Screenshot shot{width, height, {}};
  shot.Pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                     bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
  return shot;
}

// The rectangle is sway's logical one, so an output of 2560 x 1440 pixels at scale 2 reads 1280 x
// 720.
struct OutputState {
  int X = 0, Y = 0, Width = 0, Height = 0;  // logical
  double Scale = 1;
  bool Active = false;
};

// The outputs of swaymsg -t get_outputs by name: sway prints one object per
// output with its keys in a fixed order ("rect" first, then "name", ...).
std::map<std::string, OutputState> ParseOutputs(const std::string& json) {
  std::map<std::string, OutputState> outputs;
  static const std::regex rect(
      R"re("rect": \{\s*"x": (-?\d+),\s*"y": (-?\d+),\s*"width": (\d+),\s*"height": (\d+))re");
  static const std::regex name(R"re("name": "([^"]+)")re");
  static const std::regex active(R"re("active": (true|false))re");
  static const std::regex scale(R"re("scale": ([0-9.]+))re");
  size_t at = 0;
  for (;;) {
    // Cuts the text at each output marker; each piece runs to the next marker or to the end, so
    // every regex below sees only one output's keys.
    const size_t begin = json.find("\"type\": \"output\"", at);
    if (begin == std::string::npos) break;
    const size_t end = json.find("\"type\": \"output\"", begin + 1);
    const std::string part = json.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    at = begin + 1;
    std::smatch m;
    OutputState state;
    // The rect is applied first because assigning the whole state resets Scale to 1 and Active to
    // false. A piece with no name is dropped, and a repeated name keeps the last one.
    if (std::regex_search(part, m, rect))
      state = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    if (std::regex_search(part, m, scale)) state.Scale = std::stod(m[1]);
    if (std::regex_search(part, m, active)) state.Active = m[1] == "true";
    if (std::regex_search(part, m, name)) outputs[m[1]] = state;
  }
  return outputs;
}

// Least significant byte first: 0x10000 becomes the bytes 00 00 01 00.
void PutLE32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A cursor theme of one invisible pointer (an Xcursor file of one
// transparent pixel): a software cursor lands in the compositor's
// screenshots, and hiding it by timeout would take the pointer's focus
// away from the client under it.
void WriteInvisibleCursorTheme(const std::string& folder) {
  // Every word below is written as a little-endian 32-bit value; kSize matches the size 24 that
  // Begin gives the seat's cursor theme.
  constexpr std::uint32_t kImage = 0xfffd0002, kSize = 24;
  std::string file = "Xcur";
  for (std::uint32_t word : {16u, 0x10000u, 1u, kImage, kSize, 28u,        // header, table
                             36u, kImage, kSize, 1u, 1u, 1u, 0u, 0u, 0u,  // image chunk
                             0u})                                          // its pixel
    PutLE32(file, word);
  // The same file goes under two cursor names, so the theme resolves whichever of the two is asked
  // for.
  fs::create_directories(folder + "/invisible/cursors");
  for (const char* name : {"left_ptr", "default"})
    std::ofstream(folder + "/invisible/cursors/" + name, std::ios::binary) << file;
}

}  // namespace

// One sway process and the sockets it made.
struct SwaySession::Sway {
  // WaylandDisplay is a socket name inside the runtime folder; IpcSocket is a full path.
  std::unique_ptr<qv::test::Process> Program;
  std::string WaylandDisplay, IpcSocket;
  ~Sway() {
    // SIGTERM first, so that sway ends its own children (Xwayland).
    if (Program && Program->Running()) {
      // Waits up to 5 s so that sway can take its children down before Program is released.
      Program->Kill(SIGTERM);
      Program->WaitForExit(5s);
    }
  }
};

// A pointer device of the test's own in the seat, through the
// compositor's virtual pointer protocol (sway has no pointer otherwise, and
// a seat without one gives its clients none).
class SwaySession::SeatPointer {
 public:
  // Connects by the socket's full path rather than by a display name, and throws if the connection
  // or the virtual pointer manager is missing.
  explicit SeatPointer(const std::string& socketPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address and the size minus one keep sun_path terminated even if the path is cut
    // short.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      if (fd >= 0) close(fd);
      throw std::runtime_error("cannot connect to " + socketPath);
    }
    FDisplay = wl_display_connect_to_fd(fd);
    if (!FDisplay) throw std::runtime_error("no Wayland connection to " + socketPath);
    wl_registry* registry = wl_display_get_registry(FDisplay);
    // Binds version 1 of the manager when the compositor advertises it; removed globals are
    // ignored.
    static const wl_registry_listener listener = {
        [](void* data, wl_registry* registry, uint32_t id, const char* interface, uint32_t) {
          if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
            static_cast<SeatPointer*>(data)->FManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, id, &zwlr_virtual_pointer_manager_v1_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, this);
    // This roundtrip delivers the globals, so FManager is set before it is checked; the second
    // roundtrip lets the compositor create the pointer before the constructor returns.
    wl_display_roundtrip(FDisplay);
    wl_registry_destroy(registry);
    if (!FManager) throw std::runtime_error("the compositor has no virtual pointers");
    FPointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(FManager, nullptr);
    wl_display_roundtrip(FDisplay);
  }
  // The final roundtrip makes sure the destroy requests reach the compositor before the connection
  // closes.
  ~SeatPointer() {
    if (FPointer) zwlr_virtual_pointer_v1_destroy(FPointer);
    if (FManager) zwlr_virtual_pointer_manager_v1_destroy(FManager);
    wl_display_roundtrip(FDisplay);
    wl_display_disconnect(FDisplay);
  }
  // Moves the pointer by a relative distance in pixels, using a timestamp that rises by one per
  // call; frame ends the event, and the roundtrip returns only after the compositor has handled
  // it.
  void Move(int dx, int dy) {
    zwlr_virtual_pointer_v1_motion(FPointer, ++FTime, wl_fixed_from_int(dx), wl_fixed_from_int(dy));
    zwlr_virtual_pointer_v1_frame(FPointer);
    wl_display_roundtrip(FDisplay);
  }

 private:
  wl_display* FDisplay = nullptr;
  zwlr_virtual_pointer_manager_v1* FManager = nullptr;
  zwlr_virtual_pointer_v1* FPointer = nullptr;
  uint32_t FTime = 0;
};

// Returns an empty string when all four tools are found, otherwise something like "grim, wtype not
// installed".
std::string SwaySession::MissingTools() {
  std::string missing;
  for (const char* tool : {"sway", "swaymsg", "grim", "wtype"})
    if (!OnPath(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
  return missing.empty() ? "" : missing + " not installed";
}

SwaySession::SwaySession(std::vector<SwayOutput> outputs) : SwaySession(std::move(outputs), Options{}) {}

SwaySession::SwaySession(std::vector<SwayOutput> outputs, Options options) : FOptions(options) {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-sway-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
  FRoot = pattern;
  // Mode 0711 lets the daemon user pass through the root to reach its contents.
  chmod(FRoot.c_str(), 0711);
  FRuntimeDir = FRoot + "/run";
  mkdir(FRuntimeDir.c_str(), 0700);
  mkdir((FRoot + "/shots").c_str(), 0700);
  WriteInvisibleCursorTheme(FRoot + "/cursors");
  // A throwing constructor never runs the destructor, so End has to stop any sway already started
  // and remove the root here.
  try {
    Begin(std::move(outputs));
  } catch (...) {
    End();
    throw;
  }
}

SwaySession::~SwaySession() { End(); }

// Closes the pointer connection and the keyboard before the compositor, and the inner sway before
// the outer host it draws into. Clearing FRoot makes a second call harmless.
void SwaySession::End() {
  FPointer.reset();
  FKeyboard.reset();
  FSway.reset();
  FHost.reset();
  std::error_code ignored;
  if (!FRoot.empty()) fs::remove_all(FRoot, ignored);
  FRoot.clear();
}

std::unique_ptr<SwaySession::Sway> SwaySession::StartSway(
    const std::string& config, const std::string& tag,
    const std::map<std::string, std::optional<std::string>>& env) {
  const std::string configFile = FRoot + "/" + tag + ".config";
  std::ofstream(configFile) << config;
  // Called on every start, so files written since the last start belong to the daemon user too.
  GiveToDaemonUser(FRoot);
  auto all = env;
  all["XDG_RUNTIME_DIR"] = FRuntimeDir;
  all["XCURSOR_PATH"] = FRoot + "/cursors";
  all["XCURSOR_THEME"] = "invisible";
  all["WLR_RENDERER"] = "pixman";
  // Unsetting DISPLAY, SWAYSOCK and I3SOCK stops sway from attaching to the test machine's own
  // session; try_emplace drops WAYLAND_DISPLAY only when the caller did not set it, which keeps
  // the nested sway pointed at its host.
  all["WLR_LIBINPUT_NO_DEVICES"] = "1";
  all["DISPLAY"] = std::nullopt;
  all["SWAYSOCK"] = std::nullopt;
  all["I3SOCK"] = std::nullopt;
  all.try_emplace("WAYLAND_DISPLAY", std::nullopt);
  // Taking this snapshot before the start lets the wait pick out the socket the new sway creates.
  const std::set<std::string> before = WaylandSockets(FRuntimeDir);
  auto sway = std::make_unique<Sway>();
  sway->Program = StartAsDaemonUser({"sway", "-c", configFile}, all);
  // setpriv runs sway in its own process, whose id names the IPC socket.
  const uid_t user = getuid() == 0 ? kDaemonUser : getuid();
  sway->IpcSocket = FRuntimeDir + "/sway-ipc." + std::to_string(user) + "." +
                    std::to_string(sway->Program->Pid()) + ".sock";
  // Startup counts as done only once a new Wayland socket and the IPC socket both exist; if
  // several new sockets show up, the last one in set order wins.
  const bool up = WaitUntil(
      [&] {
        if (!sway->Program->Running()) return false;
        for (const std::string& name : WaylandSockets(FRuntimeDir))
          if (!before.count(name)) sway->WaylandDisplay = name;
        return !sway->WaylandDisplay.empty() && fs::exists(sway->IpcSocket);
      },
      20s, 20ms);
  if (!up)
    throw std::runtime_error("sway did not start:\n" + sway->Program->Output());
  return sway;
}

void SwaySession::Begin(std::vector<SwayOutput> outputs) {
  if (outputs.empty()) throw std::runtime_error("a session needs an output");
  std::ostringstream config;
  // Xwayland's display name is what sway gives the programs it starts.
  config << "xwayland " << (FOptions.Xwayland ? "enable" : "disable") << "\n"
         << "default_border none\n"
         << "seat seat0 xcursor_theme invisible 24\n"
         << "exec sh -c 'echo \"$DISPLAY\" > " << FRoot << "/x-display.new && mv " << FRoot
         << "/x-display.new " << FRoot << "/x-display'\n";
  // std::to_string of the scale prints six decimals, for example "output HEADLESS-1 resolution
  // 1920x1080 position 0 0 scale 1.000000".
  auto outputLine = [](const std::string& name, const SwayOutput& o) {
    return "output " + name + " resolution " + std::to_string(o.Width) + "x" +
           std::to_string(o.Height) + " position " + std::to_string(o.X) + " " +
           std::to_string(o.Y) + " scale " + std::to_string(o.Scale);
  };
  if (FOptions.RemovableOutputs) {
    // The outputs are floating windows of an outer sway, each its own size.
    int width = 64, height = 64;
    // The host output is 64 plus the sum of the widths wide, and at least 64 more than the tallest
    // output high: two 1280 x 720 outputs give 2624 x 784.
    for (const SwayOutput& o : outputs) width += o.Width, height = std::max(height, o.Height + 64);
    std::ostringstream host;
    host << "xwayland disable\n"
         << "output HEADLESS-1 resolution " << width << "x" << height << " position 0 0\n"
         << "for_window [app_id=\"wlroots\"] floating enable, border none\n";
    FHost = StartSway(host.str(), "host", {{"WLR_BACKENDS", "headless"}});
    for (size_t i = 0; i < outputs.size(); ++i) {
      FNames.push_back("WL-" + std::to_string(i + 1));
      config << outputLine(FNames.back(), outputs[i]) << "\n";
    }
    // The inner sway opens one window per output on the host's display, and those windows are
    // named WL-1, WL-2 and so on.
    FSway = StartSway(config.str(), "sway",
                      {{"WLR_BACKENDS", "wayland"},
                       {"WLR_WL_OUTPUTS", std::to_string(outputs.size())},
                       {"WAYLAND_DISPLAY", FHost->WaylandDisplay}});
  } else {
    FNames.push_back("HEADLESS-1");
    config << outputLine(FNames.back(), outputs.front()) << "\n";
    FSway = StartSway(config.str(), "sway", {{"WLR_BACKENDS", "headless"}});
  }
  FWaylandDisplay = FSway->WaylandDisplay;
  FIpcSocket = FSway->IpcSocket;
  // Further headless outputs are made and laid out while sway runs.
  for (size_t i = FNames.size(); i < outputs.size(); ++i) {
    std::string answer;
    if (!Command({"create_output"}, &answer))
      throw std::runtime_error("create_output failed: " + answer);
    FNames.push_back("HEADLESS-" + std::to_string(i + 1));
    const std::string line = outputLine(FNames.back(), outputs[i]);
    std::vector<std::string> words;
    std::istringstream split(line);
    // The config line is split into words so that swaymsg receives it as separate arguments.
    for (std::string word; split >> word;) words.push_back(word);
    if (!Command(words, &answer)) throw std::runtime_error(line + ": " + answer);
  }
  if (!WaitUntil([&] { return LaidOut(outputs); }, 20s, 50ms)) {
    std::string answer;
    Command({"-t", "get_outputs"}, &answer);
    throw std::runtime_error("the outputs are not as asked:\n" + answer + "\n" + Log());
  }

  // A keyboard and a pointer in the seat all along, as on a real desktop:
  // wtype's own keyboard comes and goes with each wtype, too late for a
  // client that binds its keyboard when the seat gains one.
  FKeyboard = Start({"wtype", "-s", "86400000"});
  FPointer = std::make_unique<SeatPointer>(FRuntimeDir + "/" + FWaylandDisplay);
  const bool ready = WaitUntil(
      [&] {
        std::string seats;
        // A capability value of 3 is the wl_seat pointer bit plus the keyboard bit.
        return Command({"-t", "get_seats"}, &seats) &&
               seats.find("\"capabilities\": 3") != std::string::npos;
      },
      10s, 50ms);
  if (!ready) throw std::runtime_error("the seat has no keyboard and pointer\n" + FKeyboard->Output());
}

// Sizes are compared in logical units, pixel size divided by scale: 2560 x 1440 at scale 2 must
// read 1280 x 720 at scale 2, and the output must also be active at the requested position.
bool SwaySession::LaidOut(const std::vector<SwayOutput>& outputs) const {
  std::string answer;
  if (!Command({"-t", "get_outputs"}, &answer)) return false;
  const auto states = ParseOutputs(answer);
  for (size_t i = 0; i < outputs.size(); ++i) {
    const auto found = states.find(FNames[i]);
    if (found == states.end()) return false;
    const OutputState& s = found->second;
    const SwayOutput& o = outputs[i];
    if (!s.Active || s.X != o.X || s.Y != o.Y || s.Width != o.Width / o.Scale ||
        s.Height != o.Height / o.Scale || s.Scale != o.Scale)
      return false;
  }
  return true;
}

// Returns an empty string when Xwayland is disabled, or when the exec line has not written the
// file within 10 s.
std::string SwaySession::XDisplayName() const {
  if (!FOptions.Xwayland) return "";
  std::string name;
  WaitUntil(
      [&] {
        std::getline(std::ifstream(FRoot + "/x-display"), name);
        return !name.empty();
      },
      10s);
  return name;
}

// Scans /proc for a live process whose first argument names Xwayland and that has the display, for
// example ":1", as a whole NUL-delimited argument of its own.
bool SwaySession::XwaylandRunning() const {
  const std::string display = XDisplayName();
  if (display.empty()) return false;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string command = ReadProcessFile(entry.path() / "cmdline");
    // "Xwayland :N -rootless ...", as wlroots starts it.
    const std::string program = command.substr(0, command.find('\0'));
    if (fs::path(program).filename() == "Xwayland" &&
        command.find(std::string(1, '\0') + display + '\0') != std::string::npos &&
        Alive(std::stoi(entry.path().filename().string())))
      return true;
  }
  return false;
}

// This is the inner sway's output; it is empty before that sway exists.
std::string SwaySession::Log() const { return FSway ? FSway->Program->Output() : ""; }

// Clients connect to the inner sway; unsetting DISPLAY and WAYLAND_SOCKET keeps them off any X
// server and any inherited socket.
std::map<std::string, std::optional<std::string>> SwaySession::Environment() const {
  return {{"XDG_RUNTIME_DIR", FRuntimeDir},
          {"WAYLAND_DISPLAY", FWaylandDisplay},
          {"SWAYSOCK", FIpcSocket},
          {"DISPLAY", std::nullopt},
          {"WAYLAND_SOCKET", std::nullopt}};
}

// Entries in env override the session's own; a nullopt value removes the variable.
std::unique_ptr<Process> SwaySession::Start(
    std::vector<std::string> args, const std::map<std::string, std::optional<std::string>>& env) const {
  auto all = Environment();
  for (const auto& [name, value] : env) all[name] = value;
  return StartAsDaemonUser(std::move(args), all);
}

// Succeeds only when swaymsg exits with 0 within 10 s; the output is handed back even on failure,
// for error messages.
bool SwaySession::Command(const std::vector<std::string>& args, std::string* output) const {
  std::vector<std::string> line{"swaymsg", "-s", FIpcSocket};
  line.insert(line.end(), args.begin(), args.end());
  auto run = Start(line);
  const bool ok = run->WaitForExit(10s) == 0;
  if (output) *output = run->Output();
  return ok;
}

// Each shot gets its own numbered file, which is deleted after reading. An empty output name
// captures the whole layout; a grim failure or an unreadable PPM gives nullopt.
std::optional<Screenshot> SwaySession::Shoot(const std::string& output) const {
  const std::string file = FRoot + "/shots/" + std::to_string(++FShots) + ".ppm";
  std::vector<std::string> args{"grim", "-t", "ppm"};
  if (!output.empty()) args.insert(args.end(), {"-o", output});
  args.push_back(file);
  auto grim = Start(args);
  const bool ok = grim->WaitForExit(10s) == 0;
  std::optional<Screenshot> shot = ok ? ParsePpm(ReadAll(file)) : std::nullopt;
  unlink(file.c_str());
  return shot;
}

std::optional<Screenshot> SwaySession::ShootArea(int x, int y, int width, int height) const {
  const std::string file = FRoot + "/shots/" + std::to_string(++FShots) + ".ppm";
  // The geometry uses layout coordinates in grim's "x,y WxH" form, for example "20,30 160x120".
  auto grim = Start({"grim", "-t", "ppm", "-g",
                     std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) +
                         "x" + std::to_string(height),
                     file});
  const bool ok = grim->WaitForExit(10s) == 0;
  std::optional<Screenshot> shot = ok ? ParsePpm(ReadAll(file)) : std::nullopt;
  unlink(file.c_str());
  return shot;
}

// Each key is sent as its own -k argument, in order; the call succeeds only if wtype exits with 0
// within 10 s.
bool SwaySession::Type(const std::vector<std::string>& keys) const {
  std::vector<std::string> args{"wtype"};
  for (const std::string& key : keys) args.insert(args.end(), {"-k", key});
  return Start(args)->WaitForExit(10s) == 0;
}

// SetPointer places the cursor at layout coordinates through sway's seat command, and MovePointer
// moves it by a relative amount the same way.
bool SwaySession::SetPointer(int x, int y) const {
  return Command({"seat", "seat0", "cursor", "set", std::to_string(x), std::to_string(y)});
}

bool SwaySession::MovePointer(int dx, int dy) const {
  return Command({"seat", "seat0", "cursor", "move", std::to_string(dx), std::to_string(dy)});
}

// The release is not sent if the press fails.
bool SwaySession::Click() const {
  return Command({"seat", "seat0", "cursor", "press", "button1"}) &&
         Command({"seat", "seat0", "cursor", "release", "button1"});
}

// Unlike MovePointer, this sends motion from the test's own virtual pointer device rather than
// through an IPC command.
void SwaySession::NudgePointer(int dx, int dy) { FPointer->Move(dx, dy); }

// Only works with removable outputs: it kills the host window titled after the output, then waits
// up to 10 s for the inner sway to stop listing that output.
bool SwaySession::RemoveOutput(const std::string& name) const {
  if (!FHost) return false;
  auto run = StartAsDaemonUser({"swaymsg", "-s", FHost->IpcSocket, "[title=\"wlroots - " + name + "\"] kill"},
                               {{"XDG_RUNTIME_DIR", FRuntimeDir}});
  if (run->WaitForExit(10s) != 0) return false;
  return WaitUntil(
      [&] {
        std::string answer;
        return Command({"-t", "get_outputs"}, &answer) && !ParseOutputs(answer).count(name);
      },
      10s, 50ms);
}

}  // namespace qv::test
