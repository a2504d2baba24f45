// A headless sway of a test's own, for the native Wayland show: its
// outputs as the test lays them out, a keyboard and a pointer in its seat
// (as a real desktop has; without them clients get no wl_keyboard or
// wl_pointer), screenshots (grim), typed keys (wtype), pointer moves
// (swaymsg), and programs started as the compositor's user. Under root
// everything runs as the daemons' user (sway refuses root). Everything it
// starts ends with it, on every way out of the test.
#pragma once
#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/Screenshot.h"

namespace qv::test {

struct SwayOutput {
  int Width = 0, Height = 0;  // the mode, in pixels
  int X = 0, Y = 0;           // the position in the layout
  int Scale = 1;
};

class SwaySession {
 public:
  struct Options {
    // An X server for X11 clients beside the Wayland ones.
    bool Xwayland = false;
    // Outputs that can be taken away while a client runs (RemoveOutput).
    // This sway cannot disable a headless output, so the outputs are then
    // windows of an outer headless sway, and closing one unplugs it.
    bool RemovableOutputs = false;
  };

  // What the session needs and this machine lacks ("" when nothing).
  static std::string MissingTools();

  // Starts sway with these outputs (named by OutputName, in order) and
  // waits until they are laid out as asked; throws std::runtime_error
  // when it cannot.
  explicit SwaySession(std::vector<SwayOutput> outputs);
  SwaySession(std::vector<SwayOutput> outputs, Options options);
  ~SwaySession();
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;

  size_t OutputCount() const { return FNames.size(); }
  const std::string& OutputName(size_t index) const { return FNames.at(index); }
  const std::string& WaylandDisplay() const { return FWaylandDisplay; }
  const std::string& IpcSocket() const { return FIpcSocket; }
  const std::string& RuntimeDir() const { return FRuntimeDir; }
  // Xwayland's display name (":N"); empty without Xwayland.
  std::string XDisplayName() const;
  // Whether the session's Xwayland runs: sway starts it for the first X11
  // client only.
  bool XwaylandRunning() const;
  // The sway's log so far.
  std::string Log() const;

  // The variables a client of this session needs (no DISPLAY unless
  // Xwayland is asked for in env).
  std::map<std::string, std::optional<std::string>> Environment() const;
  // Starts args as the compositor's user, with the session's environment
  // and env on top of the test's own.
  std::unique_ptr<Process> Start(std::vector<std::string> args,
                                 const std::map<std::string, std::optional<std::string>>& env = {}) const;

  // Runs one swaymsg command (or "-t get_outputs" with message type);
  // true when swaymsg succeeded. Its answer goes into output.
  bool Command(const std::vector<std::string>& args, std::string* output = nullptr) const;

  // grim's shot of one output (its pixels at its scale), or of the whole
  // layout when output is empty; nullopt when grim failed.
  std::optional<Screenshot> Shoot(const std::string& output = "") const;
  // A shot of an area of the layout (logical coordinates).
  std::optional<Screenshot> ShootArea(int x, int y, int width, int height) const;

  // Keys typed by wtype, each a key name as wtype -k takes it.
  bool Type(const std::vector<std::string>& keys) const;
  // The seat's cursor: set to a place in the layout, or moved by (dx, dy),
  // or a click of the left button (swaymsg seat seat0 cursor ...).
  bool SetPointer(int x, int y) const;
  bool MovePointer(int dx, int dy) const;
  bool Click() const;
  // A move by the seat's pointer device itself: input the compositor
  // counts as activity (the cursor commands above are not).
  void NudgePointer(int dx, int dy);

  // Unplugs an output (only with RemovableOutputs).
  bool RemoveOutput(const std::string& name) const;

 private:
  struct Sway;
  class SeatPointer;
  void Begin(std::vector<SwayOutput> outputs);
  // Ends what the session started, the outer sway last, and removes its folder.
  void End();
  std::unique_ptr<Sway> StartSway(const std::string& config, const std::string& tag,
                                  const std::map<std::string, std::optional<std::string>>& env);
  bool LaidOut(const std::vector<SwayOutput>& outputs) const;

  Options FOptions;
  std::string FRoot;  // the session's folder: config, runtime folder, shots
  std::string FRuntimeDir;
  std::unique_ptr<Sway> FHost;  // the outer sway of removable outputs
  std::unique_ptr<Sway> FSway;
  std::string FWaylandDisplay, FIpcSocket;
  std::vector<std::string> FNames;
  std::unique_ptr<Process> FKeyboard;  // a wtype holding a keyboard in the seat
  std::unique_ptr<SeatPointer> FPointer;
  mutable int FShots = 0;
};

}  // namespace qv::test
