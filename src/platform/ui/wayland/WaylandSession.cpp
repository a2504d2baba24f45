/*
 * Connects to the compositor once per process and binds the globals the registry announces. It
 * tracks each wl_output's position, current mode and scale, plus the logical position and size
 * where xdg_output is offered. Listeners get either the Session or an Output as data and forward
 * to Session members, which report key presses, pointer positions, buttons and output changes to
 * the current InputSink. Connect makes two roundtrips: the first collects the globals, and the
 * second gathers the properties asked for as a result. WatchFromLoop then hands the display
 * descriptor to FLTK's loop, which dispatches events as they arrive and flushes queued requests.
 */
#include "platform/ui/wayland/WaylandSession.h"

#include <FL/Fl.H>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/ui/Forms.h"
#include "platform/ui/wayland/KeyboardMap.h"
#include "presentation-time-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "platform/ui/wayland/LayerShellProtocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace qv::ui::wayland {

namespace {

// Used by the registry, seat, keyboard, pointer and presentation listeners, whose data is the
// Session; the output listeners get their Output instead.
Session& Of(void* data) { return *static_cast<Session*>(data); }

// ---- outputs

void OutputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                    const char*, const char*, int32_t) {
  // This position is used only when no xdg_output logical position has arrived.
  auto& output = *static_cast<Output*>(data);
  output.X = x;
  output.Y = y;
}
void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height,
                int32_t refresh) {
  auto& output = *static_cast<Output*>(data);
  // Only the current mode is kept; the other modes the output lists are ignored.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  output.ModeWidth = width;
  output.ModeHeight = height;
  output.RefreshMilliHz = refresh;
}
void OutputScale(void* data, wl_output*, int32_t factor) {
  // A factor below 1 is raised to 1, which also keeps the divisions in Placement off zero.
  static_cast<Output*>(data)->Scale = std::max(1, factor);
}
void OutputDoneEvent(void* data, wl_output*);
const wl_output_listener kOutputListener = {.geometry = OutputGeometry,
                                            .mode = OutputMode,
                                            .done = OutputDoneEvent,
                                            .scale = OutputScale,
                                            .name = nullptr,
                                            .description = nullptr};

void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto& output = *static_cast<Output*>(data);
  output.LogicalX = x;
  output.LogicalY = y;
  // Placement uses the logical values only once this flag is set and the logical size is positive
  // too.
  output.HasLogical = true;
}
void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  auto& output = *static_cast<Output*>(data);
  output.LogicalWidth = width;
  output.LogicalHeight = height;
}
// xdg_output's own done is not waited on; wl_output's done alone marks the output as ready.
void DescribedDone(void*, zxdg_output_v1*) {}
void DescribedName(void*, zxdg_output_v1*, const char*) {}
void DescribedDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kDescribedListener = {LogicalPosition, LogicalSize, DescribedDone,
                                                    DescribedName, DescribedDescription};

// ---- the seat

void KeyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) Of(data).Keys().Load(fd, size);
  // The descriptor received with the keymap is closed whatever its format, after Load has read
  // from it.
  close(fd);
}
void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void KeyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  Session& session = Of(data);
  // Releases are ignored and keys are dropped while there is no sink. Repeat settings are ignored,
  // so a held key reports once.
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !session.CurrentSink()) return;
  KeyboardMap& keys = session.Keys();
  const std::uint32_t symbol = keys.Symbol(key);
  // A key that maps to symbol 0 is dropped.
  if (symbol != 0) session.CurrentSink()->KeyDown(symbol, keys.Shift(), keys.Ctrl(), keys.Alt());
}
void KeyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                       uint32_t locked, uint32_t group) {
  // The modifier state goes into KeyboardMap, so Shift, Ctrl and Alt in later KeyboardKey calls
  // reflect it.
  Of(data).Keys().Modifiers(depressed, latched, locked, group);
}
void KeyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                                KeyboardKey,    KeyboardModifiers, KeyboardRepeat};

void PointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface,
                  wl_fixed_t x, wl_fixed_t y) {
  // No pointer over the show.
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
  // The surface is kept because motion and button events do not name it.
  Of(data).PointerSurface = surface;
  if (InputSink* sink = Of(data).CurrentSink())
    sink->PointerAt(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
  Of(data).PointerSurface = nullptr;
}
void PointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  // Motion that arrives while no surface is entered is dropped.
  if (InputSink* sink = Of(data).CurrentSink())
    if (Of(data).PointerSurface)
      sink->PointerAt(Of(data).PointerSurface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  // Every button is treated alike, and only the pressed or released state is passed on, with
  // PointerSurface being null after a leave.
  if (InputSink* sink = Of(data).CurrentSink())
    sink->PointerButton(Of(data).PointerSurface, state == WL_POINTER_BUTTON_STATE_PRESSED);
}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
// The seat is bound at version 4: the later pointer events never come.
const wl_pointer_listener kPointerListener = {.enter = PointerEnter,
                                              .leave = PointerLeave,
                                              .motion = PointerMotion,
                                              .button = PointerButton,
                                              .axis = PointerAxis,
                                              .frame = nullptr,
                                              .axis_source = nullptr,
                                              .axis_stop = nullptr,
                                              .axis_discrete = nullptr,
                                              .axis_value120 = nullptr};

void SeatCapabilitiesEvent(void* data, wl_seat*, uint32_t capabilities) {
  Of(data).SeatCapabilities(capabilities);
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {SeatCapabilitiesEvent, SeatName};

// ---- the rest

void WmBasePing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
// Answering each ping with a pong keeps the compositor from treating the client as unresponsive.
const xdg_wm_base_listener kWmBaseListener = {WmBasePing};

void PresentationClock(void* data, wp_presentation*, uint32_t clock) {
  // Presentation feedback is only requested in Draw when this is true.
  Of(data).PresentationMonotonic = clock == CLOCK_MONOTONIC;
}
const wp_presentation_listener kPresentationListener = {PresentationClock};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
  Of(data).Bind(registry, name, interface, version);
}
void GlobalRemove(void* data, wl_registry*, uint32_t name) { Of(data).Unbind(name); }
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

template <typename T>
T* BindAs(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
          uint32_t wanted) {
  // Binds at the lower of the offered version and the wanted one; a compositor offering wl_seat at
  // version 9 gets version 4.
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void DescribeOutput(Session& session, Output& output) {
  // An output is described at most once, and only after the manager is bound; Connect calls this
  // again for outputs announced before the manager.
  if (output.Described || !session.OutputManager) return;
  output.Described = zxdg_output_manager_v1_get_xdg_output(session.OutputManager, output.Handle);
  zxdg_output_v1_add_listener(output.Described, &kDescribedListener, &output);
}

void OutputDoneEvent(void* data, wl_output*) {
  auto& output = *static_cast<Output*>(data);
  // Done stays set after the first done. Each later done, sent after a change, also tells the sink
  // that the outputs changed.
  output.Done = true;
  output.Owner->OutputDone(output);
}

}  // namespace

TOutputPlacement Output::Placement() const {
  TOutputPlacement placement;
  // With an xdg_output logical size, the scale is the mode's longer side over the logical longer
  // side: a 3840 by 2160 mode at 2560 by 1440 gives 1.5. The result never drops below 1, and
  // without a mode the integer scale is used.
  if (HasLogical && LogicalWidth > 0 && LogicalHeight > 0) {
    placement = {LogicalX, LogicalY, LogicalWidth, LogicalHeight, 1};
    // The mode's pixels over the logical size: the output's real scale,
    // fractional ones included.
    placement.Scale = ModeWidth > 0 ? std::max(1.0, static_cast<double>(std::max(ModeWidth, ModeHeight)) /
                                                        std::max(LogicalWidth, LogicalHeight))
                                    : Scale;
  } else {
    // Without logical values, the size is the mode divided by the integer scale: 3840 by 2160 at
    // Scale 2 gives 1920 by 1080. The division is integer, so 1366 at Scale 2 gives 683 and a
    // remainder is dropped.
    placement = {X, Y, ModeWidth / Scale, ModeHeight / Scale, static_cast<double>(Scale)};
  }
  return placement;
}

Session* Session::Get() {
  // A function-local static is initialized once, even across threads, so Connect is tried only
  // once. A failed Session is deleted by the unique_ptr, and later calls return the same nullptr
  // without retrying.
  static Session* session = [] {
    std::unique_ptr<Session> made(new Session());
    return made->Connect() ? made.release() : nullptr;
  }();
  return session;
}

Session::~Session() {
  if (Display) wl_display_disconnect(Display);
}

bool Session::Connect() {
  Display = wl_display_connect(nullptr);
  if (!Display) return false;
  FKeys = std::make_unique<KeyboardMap>();
  FRegistry = wl_display_get_registry(Display);
  wl_registry_add_listener(FRegistry, &kRegistryListener, this);
  // The first roundtrip delivers the registry's globals, running Bind for each of them.
  Roundtrip();
  // Outputs announced before the output manager are described now.
  for (auto& output : Outputs) DescribeOutput(*this, *output);
  // The second roundtrip receives what binding asked for: output geometry, mode, scale and done,
  // xdg_output values, seat capabilities and the presentation clock.
  Roundtrip();
  // Without a compositor, shared memory and at least one of the two shells, no surface could be
  // shown, so the connection is dropped and Get yields nullptr.
  if (!Compositor || !Shm || (!LayerShell && !WmBase)) {
    wl_display_disconnect(Display);
    Display = nullptr;
    return false;
  }
  return true;
}

void Session::Bind(wl_registry* registry, std::uint32_t name, const char* interface,
                   std::uint32_t version) {
  const std::string kind = interface;
  // Globals are matched by interface name. A name that is not listed here is ignored.
  if (kind == wl_compositor_interface.name) {
    Compositor = BindAs<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (kind == wl_shm_interface.name) {
    Shm = BindAs<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (kind == wl_seat_interface.name && !Seat) {
    Seat = BindAs<wl_seat>(registry, name, &wl_seat_interface, version, 4);
    wl_seat_add_listener(Seat, &kSeatListener, this);
  } else if (kind == wl_output_interface.name) {
    auto output = std::make_unique<Output>();
    output->Owner = this;
    output->Name = name;
    // At version 2 the output sends done and scale but no name or description, which is why those
    // entries are null in its listener.
    output->Handle = BindAs<wl_output>(registry, name, &wl_output_interface, version, 2);
    wl_output_add_listener(output->Handle, &kOutputListener, output.get());
    // The output is described now if the manager is already bound; otherwise Connect describes it
    // later.
    DescribeOutput(*this, *output);
    Outputs.push_back(std::move(output));
  } else if (kind == zwlr_layer_shell_v1_interface.name) {
    LayerShell = BindAs<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                             version, 3);
  } else if (kind == xdg_wm_base_interface.name) {
    WmBase = BindAs<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
    xdg_wm_base_add_listener(WmBase, &kWmBaseListener, this);
  } else if (kind == wp_presentation_interface.name) {
    Presentation =
        BindAs<wp_presentation>(registry, name, &wp_presentation_interface, version, 1);
    wp_presentation_add_listener(Presentation, &kPresentationListener, this);
  } else if (kind == wp_viewporter_interface.name) {
    Viewporter = BindAs<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (kind == wp_fractional_scale_manager_v1_interface.name) {
    FractionalScale = BindAs<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (kind == zxdg_output_manager_v1_interface.name) {
    OutputManager = BindAs<zxdg_output_manager_v1>(registry, name,
                                                   &zxdg_output_manager_v1_interface, version, 2);
  }
}

void Session::Unbind(std::uint32_t name) {
  auto gone = std::find_if(Outputs.begin(), Outputs.end(),
                           [name](const auto& output) { return output->Name == name; });
  // Only outputs are handled here; the removal of any other global is ignored.
  if (gone == Outputs.end()) return;
  // The show lets go of the output's surface first.
  std::unique_ptr<Output> output = std::move(*gone);
  Outputs.erase(gone);
  if (FSink) FSink->OutputsChanged();
  if (output->Described) zxdg_output_v1_destroy(output->Described);
  wl_output_destroy(output->Handle);
}

void Session::OutputDone(Output&) {
  if (FSink) FSink->OutputsChanged();
}

std::vector<Output*> Session::ReadyOutputs() const {
  std::vector<Output*> ready;
  for (const auto& output : Outputs)
    if (output->Done && output->ModeWidth > 0 && output->ModeHeight > 0) ready.push_back(output.get());
  return ready;
}

void Session::SeatCapabilities(std::uint32_t capabilities) {
  const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  // Devices follow the capability bits: a device is made when its bit appears and destroyed when
  // it goes, and the same bits sent again change nothing.
  if (keyboard && !Keyboard) {
    Keyboard = wl_seat_get_keyboard(Seat);
    wl_keyboard_add_listener(Keyboard, &kKeyboardListener, this);
  } else if (!keyboard && Keyboard) {
    wl_keyboard_destroy(Keyboard);
    Keyboard = nullptr;
  }
  if (pointer && !Pointer) {
    Pointer = wl_seat_get_pointer(Seat);
    wl_pointer_add_listener(Pointer, &kPointerListener, this);
  } else if (!pointer && Pointer) {
    wl_pointer_destroy(Pointer);
    Pointer = nullptr;
  }
}

void Session::Roundtrip() {
  // A negative result means the connection failed, which is reported as an exception.
  if (wl_display_roundtrip(Display) < 0) throw Exception("The Wayland compositor went away");
}

void Session::Flush() { wl_display_flush(Display); }

void Session::WatchFromLoop() {
  // The flag lets repeated calls register the descriptor only once.
  if (FWatched) return;
  FWatched = true;
  Fl::add_fd(
      wl_display_get_fd(Display), FL_READ,
      [](int fd, void* self) {
        auto& session = *static_cast<Session*>(self);
        // Dispatch reads and runs the pending events. The flush afterwards sends requests the
        // handlers queued, such as acks and pongs.
        if (wl_display_dispatch(session.Display) < 0) {
          // The compositor is gone: so is the show.
          Fl::remove_fd(fd);
          if (Application) Application->Terminate();
          return;
        }
        session.Flush();
      },
      this);
}

}  // namespace qv::ui::wayland
