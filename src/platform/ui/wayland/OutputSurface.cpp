/*
 * Creates one Wayland surface on one output and turns the compositor's events on it into calls on
 * OutputSurface, which passes them on through the Events callbacks. When it is asked for and
 * offered, the constructor gives the surface a layer-shell role; otherwise it makes an xdg
 * toplevel set fullscreen. It then commits the empty surface so the compositor answers with a
 * configure. Configure fixes the logical size and fires Configured once; only after that does Draw
 * paint a free ShmBuffers buffer, attach and commit it, and ask for a frame callback and, when
 * timed, presentation feedback. Each listener gets this object as its data, and the destructor
 * destroys every such Wayland object before the surface.
 */
#include "platform/ui/wayland/OutputSurface.h"

#include <wayland-client.h>

#include <algorithm>
#include <cmath>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/ui/OutputLayout.h"
#include "platform/ui/wayland/WaylandSession.h"
#include "presentation-time-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "platform/ui/wayland/LayerShellProtocol.h"
#include "xdg-shell-client-protocol.h"

namespace qv::ui::wayland {

namespace {

// Every listener in this file is registered with the OutputSurface as its data, so the void
// pointer is cast straight back to it.
OutputSurface& Of(void* data) { return *static_cast<OutputSurface*>(data); }

void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                    uint32_t height) {
  // The configure is acknowledged before its size is used. The layer shell sends 0 for a dimension
  // it leaves to the client, and Configure turns that 0 into the output's size.
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  Of(data).Configure(serial, static_cast<int>(width), static_cast<int>(height));
}
void LayerClosed(void* data, zwlr_layer_surface_v1*) {
  if (Of(data).Listeners().Closed) Of(data).Listeners().Closed();
}
const zwlr_layer_surface_v1_listener kLayerListener = {LayerConfigure, LayerClosed};

void XdgConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  // The xdg_surface configure carries no size. For a toplevel, Configure ignores these zeros and
  // uses what ToplevelSize stored from the toplevel configure sent just before it.
  Of(data).Configure(serial, 0, 0);
}
const xdg_surface_listener kXdgSurfaceListener = {XdgConfigure};

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  // The size is only stored here and takes effect at the xdg_surface configure that closes the
  // sequence; 0 means the compositor leaves that dimension to the client.
  Of(data).ToplevelSize(width, height);
}
void ToplevelClose(void* data, xdg_toplevel*) {
  if (Of(data).Listeners().Closed) Of(data).Listeners().Closed();
}
// The later toplevel events stay null because xdg_wm_base is bound at version 2 at most, and the
// toplevel made from it never receives them.
const xdg_toplevel_listener kToplevelListener = {.configure = ToplevelConfigure,
                                                 .close = ToplevelClose,
                                                 .configure_bounds = nullptr,
                                                 .wm_capabilities = nullptr};

void FrameDoneEvent(void* data, wl_callback* callback, uint32_t) {
  // A frame callback fires once. It is destroyed here, and Frame clears FFrame so that the next
  // Draw asks for a new one.
  wl_callback_destroy(callback);
  Of(data).Frame();
}
const wl_callback_listener kFrameListener = {FrameDoneEvent};

void PreferredScaleEvent(void* data, wp_fractional_scale_v1*, uint32_t scale) {
  // The scale arrives in 120ths, so 180 means 1.5. It is only stored and is used at the next Draw.
  Of(data).PreferredScale(scale);
}
const wp_fractional_scale_v1_listener kFractionalListener = {PreferredScaleEvent};

// Presentation feedback: the moment the frame reached the output.
void FeedbackSyncOutput(void*, struct wp_presentation_feedback*, wl_output*) {}
void FeedbackPresented(void* data, struct wp_presentation_feedback* feedback, uint32_t secHi,
                       uint32_t secLo, uint32_t nsec, uint32_t refresh, uint32_t, uint32_t,
                       uint32_t) {
  auto* surface = static_cast<OutputSurface*>(data);
  // A feedback ends with either presented or discarded, so in both cases it leaves FFeedbacks and
  // is destroyed, here before the listener runs.
  surface->FeedbackEnded(feedback);
  // The seconds come split into 32-bit halves; secHi 1 and secLo 5 give 4294967301 seconds.
  const std::int64_t seconds = (static_cast<std::int64_t>(secHi) << 32) | secLo;
  // The result is in microseconds: 2 s and 500000 ns give 2000500. The refresh period, sent in
  // nanoseconds, is passed on the same way, so 16666666 becomes 16666.
  if (surface->Listeners().Presented)
    surface->Listeners().Presented(seconds * 1000000 + nsec / 1000, refresh / 1000);
}
void FeedbackDiscarded(void* data, struct wp_presentation_feedback* feedback) {
  static_cast<OutputSurface*>(data)->FeedbackEnded(feedback);
}
const wp_presentation_feedback_listener kFeedbackListener = {FeedbackSyncOutput, FeedbackPresented,
                                                             FeedbackDiscarded};

}  // namespace

OutputSurface::OutputSurface(Session& session, Output& output, TShowLayer layer,
                             const TRect& area, bool useLayerShell, Events events)
    : FSession(session), FOutput(output), FArea(area), FEvents(std::move(events)) {
  FSurface = wl_compositor_create_surface(session.Compositor);
  if (session.Viewporter) FViewport = wp_viewporter_get_viewport(session.Viewporter, FSurface);
  // Fractional scaling is only applied through the viewport, so the fractional-scale object is
  // only made when both the manager and a viewport exist.
  if (session.FractionalScale && FViewport) {
    FFractional =
        wp_fractional_scale_manager_v1_get_fractional_scale(session.FractionalScale, FSurface);
    wp_fractional_scale_v1_add_listener(FFractional, &kFractionalListener, this);
  }
  if (layer == TShowLayer::slBackground) {
    // Under every window, and no input: what lies above it has the input.
    wl_region* none = wl_compositor_create_region(session.Compositor);
    wl_surface_set_input_region(FSurface, none);
    // Setting an empty input region lets pointer and touch input pass through the surface. The
    // region may be destroyed at once, because the surface state keeps its own copy.
    wl_region_destroy(none);
  }
  if (useLayerShell && session.LayerShell) {
    // slTop goes on the overlay layer and every other layer goes on the background layer. The
    // surface is tied to this output alone.
    FLayer = zwlr_layer_shell_v1_get_layer_surface(
        session.LayerShell, FSurface, output.Handle,
        layer == TShowLayer::slTop ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY
                                   : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
        "quorlune");
    // Anchoring to all four edges without setting a size leaves the compositor to configure the
    // surface at the output's full size.
    zwlr_layer_surface_v1_set_anchor(
        FLayer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Over panels too, not beside them.
    zwlr_layer_surface_v1_set_exclusive_zone(FLayer, -1);
    // The keys come to the show whatever had them (1: exclusive).
    zwlr_layer_surface_v1_set_keyboard_interactivity(FLayer, layer == TShowLayer::slTop ? 1 : 0);
    zwlr_layer_surface_v1_add_listener(FLayer, &kLayerListener, this);
  } else if (session.WmBase) {
    // This branch is taken without a layer shell, or when one is not wanted. If neither global is
    // bound, the surface gets no role and no configure, so Draw keeps returning false.
    FXdgSurface = xdg_wm_base_get_xdg_surface(session.WmBase, FSurface);
    xdg_surface_add_listener(FXdgSurface, &kXdgSurfaceListener, this);
    FToplevel = xdg_surface_get_toplevel(FXdgSurface);
    xdg_toplevel_add_listener(FToplevel, &kToplevelListener, this);
    xdg_toplevel_set_app_id(FToplevel, "quorlune");
    xdg_toplevel_set_title(FToplevel, "Quindle Vorlune Screen Saver");
    xdg_toplevel_set_fullscreen(FToplevel, output.Handle);
  }
  // This first commit carries no buffer; it is what asks the compositor for the first configure,
  // and for both roles a buffer must not be attached before that configure is acknowledged.
  wl_surface_commit(FSurface);
}

OutputSurface::~OutputSurface() {
  // Pending callbacks and feedbacks are destroyed first so that their listeners can no longer
  // reach this object. The role objects then go before the wl_surface they belong to.
  if (FFrame) wl_callback_destroy(FFrame);
  for (struct wp_presentation_feedback* feedback : FFeedbacks)
    wp_presentation_feedback_destroy(feedback);
  if (FFractional) wp_fractional_scale_v1_destroy(FFractional);
  if (FViewport) wp_viewport_destroy(FViewport);
  if (FLayer) zwlr_layer_surface_v1_destroy(FLayer);
  if (FToplevel) xdg_toplevel_destroy(FToplevel);
  if (FXdgSurface) xdg_surface_destroy(FXdgSurface);
  wl_surface_destroy(FSurface);
}

void OutputSurface::ToplevelSize(int width, int height) {
  FPendingWidth = width;
  FPendingHeight = height;
}

void OutputSurface::Configure(std::uint32_t, int width, int height) {
  // For a toplevel, the arguments are replaced by what ToplevelSize stored.
  if (FToplevel) {
    width = FPendingWidth;
    height = FPendingHeight;
  }
  // A size left to us: the output's own.
  const TOutputPlacement placement = FOutput.Placement();
  // A zero or negative dimension takes the output's logical size. For example, a 0 by 0 configure
  // on an output placed at 1920 by 1080 gives a 1920 by 1080 surface.
  FLogicalWidth = width > 0 ? width : placement.Width;
  FLogicalHeight = height > 0 ? height : placement.Height;
  // Only the first configure fires Configured; later ones just change the size that the next Draw
  // uses.
  const bool first = !FConfigured;
  FConfigured = true;
  if (first && FEvents.Configured) FEvents.Configured(*this);
}

void OutputSurface::Frame() {
  FFrame = nullptr;
  if (FEvents.FrameDone) FEvents.FrameDone(*this);
}

void OutputSurface::FeedbackEnded(struct wp_presentation_feedback* feedback) {
  std::erase(FFeedbacks, feedback);
  wp_presentation_feedback_destroy(feedback);
}

void OutputSurface::PreferredScale(std::uint32_t scale120) { FScale120 = scale120; }

bool OutputSurface::Draw(const Painter& paint, bool timed) {
  // Nothing is drawn before the first configure or while either size is not positive.
  if (!FConfigured || FLogicalWidth <= 0 || FLogicalHeight <= 0) return false;
  // Device pixels: by the fractional scale through the viewport where the
  // compositor tells one, else by the output's whole scale.
  const bool fractional = FScale120 != 0 && FViewport;
  // A preferred scale of 150 gives 1.25. Without one, an output with Scale 2 gives 2, and a Scale
  // below 1 counts as 1.
  const double scale = fractional ? FScale120 / 120.0 : std::max(1, FOutput.Scale);
  const int width = DevicePixels(FLogicalWidth, scale);
  const int height = DevicePixels(FLogicalHeight, scale);
  // A device size that differs from the last one makes ShmBuffers drop its pool and make a new
  // one.
  ShmBuffers::Buffer* buffer = FBuffers.Free(FSession.Shm, width, height);
  if (!buffer) return false;
  paint(buffer->Pixels, FBuffers.Stride(), width, height, FArea);
  wl_surface_attach(FSurface, buffer->Handle, 0, 0);
  // Busy is set once the buffer is attached so that Free does not hand it out again before the
  // compositor's release event clears it.
  buffer->Busy = true;
  // With a fractional scale, the buffer goes at scale 1 and the viewport scales it down: at 1.25,
  // a 2400 by 1350 buffer is shown as 1920 by 1080. Otherwise the integer buffer scale does the
  // work, and -1, -1 unsets any earlier viewport destination.
  if (fractional) {
    wl_surface_set_buffer_scale(FSurface, 1);
    wp_viewport_set_destination(FViewport, FLogicalWidth, FLogicalHeight);
  } else {
    wl_surface_set_buffer_scale(FSurface, std::max(1, FOutput.Scale));
    if (FViewport) wp_viewport_set_destination(FViewport, -1, -1);
  }
  // Damage is given in buffer coordinates, so it uses the device size rather than the logical one.
  wl_surface_damage_buffer(FSurface, 0, 0, width, height);
  // At most one frame callback is kept outstanding; a Draw made before it fires adds no second
  // one.
  if (!FFrame) {
    FFrame = wl_surface_frame(FSurface);
    wl_callback_add_listener(FFrame, &kFrameListener, this);
  }
  // A compositor that never answers (sway 1.7 for layer surfaces) is
  // asked no more than a few times.
  if (timed && FSession.Presentation && FSession.PresentationMonotonic &&
      FFeedbacks.size() < kMostFeedbacks) {
    // Feedback is only asked for when the presentation clock is CLOCK_MONOTONIC, so the reported
    // times are on that clock.
    struct wp_presentation_feedback* feedback =
        wp_presentation_feedback(FSession.Presentation, FSurface);
    wp_presentation_feedback_add_listener(feedback, &kFeedbackListener, this);
    FFeedbacks.push_back(feedback);
  }
  // The commit applies the attach, buffer scale, viewport destination, damage, frame callback and
  // feedback request together.
  wl_surface_commit(FSurface);
  return true;
}

}  // namespace qv::ui::wayland
