// The show's surface on one output: a layer surface of the layer shell
// covering the output (above every window, or under them all), or, where
// the compositor has no layer shell, a fullscreen toplevel on it. It is
// drawn at the output's pixel resolution from the show's picture.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Types.h"
#include "platform/ui/Forms.h"
#include "platform/ui/wayland/ShmBuffers.h"

struct wl_surface;
struct wl_callback;
struct wp_presentation_feedback;
struct zwlr_layer_surface_v1;
struct xdg_surface;
struct xdg_toplevel;
struct wp_viewport;
struct wp_fractional_scale_v1;

namespace qv::ui::wayland {

class Session;
struct Output;

class OutputSurface {
 public:
  // Fills a buffer: its pixels (XRGB, stride bytes a row), its size, and the
  // output's rectangle in the show's pixels.
  using Painter = std::function<void(std::uint32_t* pixels, int stride, int width, int height,
                                     const TRect& area)>;
  struct Events {
    std::function<void(OutputSurface&)> Configured;  // first size known
    std::function<void(OutputSurface&)> FrameDone;   // the compositor wants the next frame
    std::function<void(std::int64_t presentedUs, std::int64_t refreshUs)> Presented;
    std::function<void()> Closed;  // the compositor took the surface away
  };

  OutputSurface(Session& session, Output& output, TShowLayer layer, const TRect& area,
                bool useLayerShell, Events events);
  ~OutputSurface();
  OutputSurface(const OutputSurface&) = delete;
  OutputSurface& operator=(const OutputSurface&) = delete;

  Output& Of() const { return FOutput; }
  wl_surface* Surface() const { return FSurface; }
  const TRect& Area() const { return FArea; }
  // Where the output lies in the form, after the layout or the form changed.
  void Area(const TRect& area) { FArea = area; }
  bool Configured() const { return FConfigured; }
  int LogicalWidth() const { return FLogicalWidth; }
  int LogicalHeight() const { return FLogicalHeight; }
  // A frame asked of the compositor and not yet answered.
  bool FramePending() const { return FFrame != nullptr; }
  // Draws and commits a frame; false when every buffer is still the
  // compositor's (the frame waits for the next FrameDone). With timed,
  // the compositor reports when the frame is shown.
  bool Draw(const Painter& paint, bool timed);

  // Listener entry points.
  void Configure(std::uint32_t serial, int width, int height);
  void ToplevelSize(int width, int height);
  void Frame();
  void PreferredScale(std::uint32_t scale120);
  void FeedbackEnded(struct wp_presentation_feedback* feedback);
  Events& Listeners() { return FEvents; }

 private:
  Session& FSession;
  Output& FOutput;
  TRect FArea;
  Events FEvents;
  wl_surface* FSurface = nullptr;
  zwlr_layer_surface_v1* FLayer = nullptr;
  xdg_surface* FXdgSurface = nullptr;
  xdg_toplevel* FToplevel = nullptr;
  wp_viewport* FViewport = nullptr;
  wp_fractional_scale_v1* FFractional = nullptr;
  wl_callback* FFrame = nullptr;
  // Presentation feedback asked for and not yet answered.
  static constexpr std::size_t kMostFeedbacks = 4;
  std::vector<struct wp_presentation_feedback*> FFeedbacks;
  ShmBuffers FBuffers;
  bool FConfigured = false;
  int FLogicalWidth = 0, FLogicalHeight = 0;
  int FPendingWidth = 0, FPendingHeight = 0;  // a toplevel's size before its configure
  std::uint32_t FScale120 = 0;                // the fractional scale, 0 = none told
};

}  // namespace qv::ui::wayland
