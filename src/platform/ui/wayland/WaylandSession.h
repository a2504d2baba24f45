// The connection to the Wayland compositor for the show: the globals the
// show binds, the outputs and their layout, and the seat's keyboard and
// pointer. One per process, opened on first need; its events are read by
// the posix half's loop.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/OutputLayout.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_keyboard;
struct wl_pointer;
struct wl_output;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct xdg_wm_base;
struct wp_presentation;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace qv::ui::wayland {

class KeyboardMap;

class Session;

struct Output {
  Session* Owner = nullptr;
  std::uint32_t Name = 0;  // the registry's name of the global
  wl_output* Handle = nullptr;
  zxdg_output_v1* Described = nullptr;
  // From wl_output: the position (logical), the current mode (pixels) and
  // the integer scale; from xdg_output: the logical position and size.
  int X = 0, Y = 0, ModeWidth = 0, ModeHeight = 0, Scale = 1;
  int RefreshMilliHz = 0;  // of the current mode; 0 = not told
  bool HasLogical = false;
  int LogicalX = 0, LogicalY = 0, LogicalWidth = 0, LogicalHeight = 0;
  bool Done = false;  // every property has arrived once
  // The logical placement, from xdg_output where offered.
  TOutputPlacement Placement() const;
};

// What the show hears of the seat. Pointer positions are surface-local,
// in logical units.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void KeyDown(std::uint32_t keysym, bool shift, bool ctrl, bool alt) = 0;
  virtual void PointerAt(wl_surface* surface, double x, double y) = 0;
  virtual void PointerButton(wl_surface* surface, bool pressed) = 0;
  virtual void OutputsChanged() = 0;
};

class Session {
 public:
  // The process's session; nullptr when there is no compositor to reach.
  static Session* Get();
  ~Session();

  wl_display* Display = nullptr;
  wl_compositor* Compositor = nullptr;
  wl_shm* Shm = nullptr;
  wl_seat* Seat = nullptr;
  zwlr_layer_shell_v1* LayerShell = nullptr;
  xdg_wm_base* WmBase = nullptr;
  wp_presentation* Presentation = nullptr;
  bool PresentationMonotonic = false;  // its clock is CLOCK_MONOTONIC
  wp_viewporter* Viewporter = nullptr;
  wp_fractional_scale_manager_v1* FractionalScale = nullptr;
  zxdg_output_manager_v1* OutputManager = nullptr;
  std::vector<std::unique_ptr<Output>> Outputs;

  // The outputs that have told their properties, in the compositor's order.
  std::vector<Output*> ReadyOutputs() const;
  // Waits for the compositor to answer everything asked so far.
  void Roundtrip();
  // Sends what is queued (after a commit).
  void Flush();
  // Where keys, pointer and output changes go (nullptr: nowhere).
  void Sink(InputSink* sink) { FSink = sink; }
  // Reads the compositor's events as the loop finds them; a connection
  // that breaks ends the application.
  void WatchFromLoop();

  // Called by the listeners.
  void Bind(wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version);
  void Unbind(std::uint32_t name);
  void SeatCapabilities(std::uint32_t capabilities);
  void OutputDone(Output& output);
  InputSink* CurrentSink() const { return FSink; }
  KeyboardMap& Keys() { return *FKeys; }
  wl_pointer* Pointer = nullptr;
  wl_keyboard* Keyboard = nullptr;
  wl_surface* PointerSurface = nullptr;  // the surface the pointer is over

 private:
  Session() = default;
  bool Connect();
  wl_registry* FRegistry = nullptr;
  InputSink* FSink = nullptr;
  std::unique_ptr<KeyboardMap> FKeys;
  bool FWatched = false;
};

}  // namespace qv::ui::wayland
