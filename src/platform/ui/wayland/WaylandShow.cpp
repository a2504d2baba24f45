// The show's form on a Wayland compositor: a surface on every output, drawn
// from the form's picture view (or its label while no picture shows), paced
// by the compositor's frame callbacks, and the seat's input turned into the
// form's events.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "platform/core/System.h"
#include "platform/core/TestSwitches.h"
#include "platform/picture/PictureSource.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/OutputLayout.h"
#include "platform/ui/private/FormParts.h"
#include "platform/ui/private/ItemControls.h"
#include "platform/ui/posix/WakeClock.h"
#include "platform/ui/private/NativeShow.h"
#include "platform/ui/wayland/CaptionRaster.h"
#include "platform/ui/wayland/OutputSurface.h"
#include "platform/ui/wayland/XrgbPicture.h"
#include "platform/ui/wayland/WaylandSession.h"

namespace qv::ui {

namespace {

using wayland::OutputSurface;
using wayland::Session;

std::optional<TShowLayer> gLayer;  // set once the session's display takes the show

// A 60 Hz refresh, until the compositor tells the real one.
constexpr std::int64_t kDefaultRefreshUs = 16667;
// How long before a refresh an unmoved pan is looked at again: time to make
// and commit the frame before the compositor composes that refresh.
constexpr std::int64_t kSampleLeadUs = 4000;

// The outputs that have told their properties, placed in logical units.
std::vector<TOutputPlacement> PlacementsOf(const Session& session) {
  std::vector<TOutputPlacement> placements;
  for (wayland::Output* output : session.ReadyOutputs()) placements.push_back(output->Placement());
  return placements;
}

std::uint32_t Xrgb(const std::uint8_t* rgb) {
  return 0xFF000000u | (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
}

class WaylandShow final : public NativeShow, public wayland::InputSink {
 public:
  WaylandShow(TForm& form, Session& session, TShowLayer layer)
      : FForm(form), FSession(session), FLayer(layer) {
    for (TObject* component : ComponentsOf(form)) {
      if (auto* view = dynamic_cast<TImageEnView*>(component)) FView = view;
      if (auto* label = dynamic_cast<TLabel*>(component)) FLabel = label;
    }
    const char* noLayerShell = TestSwitch(TTestSwitch::NoLayerShell);
    FUseLayerShell = !(noLayerShell && std::strcmp(noLayerShell, "1") == 0);
    FSession.Sink(this);
    FSession.WatchFromLoop();
    Reconcile();
    FStarted = true;
    // Every surface configured before the form counts as shown.
    FSession.Roundtrip();
    FSession.Flush();
  }

  ~WaylandShow() override {
    FSession.Sink(nullptr);
    FSurfaces.clear();
    FSession.Flush();
  }

  // ---- NativeShow

  void FrameChanged() override {
    if (!ContentChanged()) return;
    FDirty = true;
    // A frame the compositor asked for is being made: it goes out after.
    if (FMakingFrame) return;
    if (!AnyFramePending()) DrawAll();
  }

  void ControlsChanged() override {
    FCaptionStale = true;
    FDirty = true;
    if (!FMakingFrame && !AnyFramePending()) DrawAll();
  }

  // The first refresh after now, counted from the last frame the timed
  // output showed (its presentation time, or, where the compositor does not
  // tell it, when it asked for the next frame): a frame drawn now is shown
  // there.
  std::int64_t NextFrameTime() const override {
    // The frame being made keeps the moment it was asked for.
    if (FMakingFrame) return FDueUs;
    const std::int64_t now = TickCountMicroseconds();
    const std::int64_t base = FPresentedUs != 0 ? FPresentedUs : FFrameAskedUs;
    if (base == 0) return now;
    const std::int64_t refresh = RefreshUs();
    const std::int64_t periods = now >= base ? (now - base) / refresh + 1 : 1;
    return base + periods * refresh;
  }

  std::int64_t RefreshUs() const {
    if (FRefreshUs > 0) return FRefreshUs;
    const OutputSurface* timed = Timed();
    if (timed && timed->Of().RefreshMilliHz > 0)
      return std::max<std::int64_t>(1000, 1000000000LL / timed->Of().RefreshMilliHz);
    return kDefaultRefreshUs;
  }

  bool LastFrameTimedByDisplay() const override { return FPresentedUs != 0; }

  // ---- the seat

  void KeyDown(std::uint32_t keysym, bool shift, bool ctrl, bool alt) override {
    std::uint16_t key = VirtualKeyFromKeysym(keysym);
    if (key == 0) return;
    const TShiftState state = (shift ? ssShift : 0) | (ctrl ? ssCtrl : 0) | (alt ? ssAlt : 0);
    TForm* form = &FForm;
    if (form->KeyPreview && form->OnKeyDown) {
      Guard([form, &key, state] { form->OnKeyDown(form, key, state); });
      if (key == 0) return;
    }
    // The focused control: the visible one that takes the focus (the
    // view), else the form.
    TControl* focused = nullptr;
    for (TObject* component : ComponentsOf(FForm)) {
      auto* control = dynamic_cast<TControl*>(component);
      if (control && control->Visible() && control->Internals().TakesFocus()) {
        focused = control;
        break;
      }
    }
    if (focused && focused->OnKeyDown)
      Guard([focused, &key, state] { focused->OnKeyDown(focused, key, state); });
    else if (!focused && !form->KeyPreview && form->OnKeyDown)
      Guard([form, &key, state] { form->OnKeyDown(form, key, state); });
  }

  void PointerAt(wl_surface* surface, double x, double y) override {
    if (!PointInForm(surface, x, y, FPointerX, FPointerY)) return;
    TControl* target = ControlAt(FPointerX, FPointerY);
    if (!target->OnMouseMove) return;
    const int cx = FPointerX - (target == &FForm ? 0 : target->Left());
    const int cy = FPointerY - (target == &FForm ? 0 : target->Top());
    const TShiftState state = FPressed ? ssLeft : 0;
    Guard([target, state, cx, cy] { target->OnMouseMove(target, state, cx, cy); });
  }

  void PointerButton(wl_surface*, bool pressed) override {
    TControl* target = ControlAt(FPointerX, FPointerY);
    if (pressed) {
      FPressed = target;
      return;
    }
    TControl* was = FPressed;
    FPressed = nullptr;
    if (was && was == target) Guard([target] { target->Click(); });
  }

  void OutputsChanged() override { Reconcile(); }

 private:
  std::vector<TOutputPlacement> Placements() const { return PlacementsOf(FSession); }

  // One surface for every output there is, none for one that went, each
  // showing its place in the desktop as it is now; a desktop of another
  // extent than the form's is the owner's to follow.
  void Reconcile() {
    const std::vector<wayland::Output*> ready = FSession.ReadyOutputs();
    FUnit = ShowPixelsPerUnit(Placements());
    std::erase_if(FSurfaces, [&](const std::unique_ptr<OutputSurface>& surface) {
      return std::find(ready.begin(), ready.end(), &surface->Of()) == ready.end();
    });
    for (wayland::Output* output : ready) {
      const bool covered = std::any_of(FSurfaces.begin(), FSurfaces.end(),
                                       [&](const auto& s) { return &s->Of() == output; });
      if (covered) continue;
      OutputSurface::Events events;
      events.Configured = [this](OutputSurface& surface) { FirstFrame(surface); };
      events.FrameDone = [this](OutputSurface& surface) { FrameDone(surface); };
      events.Presented = [this](std::int64_t at, std::int64_t refresh) {
        FPresentedUs = at;
        if (refresh > 0) FRefreshUs = refresh;
      };
      events.Closed = [this] {
        // The compositor took the show's surface away: the show is over.
        Guard([this] { FForm.Close(); });
      };
      FSurfaces.push_back(std::make_unique<OutputSurface>(FSession, *output, FLayer, AreaOf(*output),
                                                          FUseLayerShell, std::move(events)));
    }
    PlaceSurfaces();
    if (FStarted && !ready.empty()) {
      const TRect desktop = DesktopBounds(OutputsInShowPixels(Placements(), FUnit));
      if (desktop.Left != FForm.Left() || desktop.Top != FForm.Top() ||
          desktop.Right - desktop.Left != FForm.ClientWidth() ||
          desktop.Bottom - desktop.Top != FForm.ClientHeight()) {
        RaiseEvent(FForm.OnDesktopChange, &FForm);
        PlaceSurfaces();
      }
      FCaptionStale = true;
      FDirty = true;
      if (!FMakingFrame && !AnyFramePending()) DrawAll();
    }
    FSession.Flush();
  }

  // The output's place in the form: the desktop's pixels from the form's corner.
  TRect AreaOf(const wayland::Output& output) const {
    TRect area = OutputsInShowPixels({output.Placement()}, FUnit).front();
    area.Left -= FForm.Left();
    area.Right -= FForm.Left();
    area.Top -= FForm.Top();
    area.Bottom -= FForm.Top();
    return area;
  }

  void PlaceSurfaces() {
    for (const auto& surface : FSurfaces) surface->Area(AreaOf(surface->Of()));
  }

  bool AnyFramePending() const {
    return std::any_of(FSurfaces.begin(), FSurfaces.end(),
                       [](const auto& s) { return s->FramePending(); });
  }

  // The frame the compositor gets next differs from the one it has.
  // What the view's frame is: a window of a picture, or pixels of its own.
  struct Key {
    std::uint64_t Content = 0;
    bool Window = false;
    int X = -1, Y = -1;
    bool operator==(const Key&) const = default;
  };
  Key FrameKey() {
    const TIEBitmap::Impl& frame = ViewBitmap().Internals();
    return {frame.windowSource ? frame.windowSource->contentId : frame.contentId,
            frame.windowSource != nullptr, frame.windowX, frame.windowY};
  }

  bool ContentChanged() { return !FView || FDirty || FrameKey() != FShownKey; }

  TIEBitmap& ViewBitmap() { return static_cast<ViewImpl&>(FView->Internals()).Bitmap; }

  void FirstFrame(OutputSurface& surface) {
    Guard([&] { surface.Draw(Painter(), &surface == Timed()); });
    FSession.Flush();
  }

  // Frames are timed by the first output's refreshes; the others follow.
  OutputSurface* Timed() const { return FSurfaces.empty() ? nullptr : FSurfaces.front().get(); }

  // The compositor wants the surface's next frame. On the timed output the
  // owner first brings the pan to the moment that frame will be shown.
  void FrameDone(OutputSurface& surface) {
    if (&surface != Timed()) {
      if (FDirty && !AnyFramePending()) DrawAll();
      return;
    }
    FFrameAskedUs = TickCountMicroseconds();
    MakeTimedFrame();
  }

  // A refresh of the timed output: the pan as it stands at that refresh.
  // A compositor asks for frames only after frames, so while a pan is on
  // the outputs and has not moved, its position is looked at again a little
  // before each refresh by a clock of the show's own, and a step is shown
  // at the refresh it falls in, not at the owner's next tick.
  void MakeTimedFrame() {
    FSample.Cancel();
    const std::int64_t due = NextFrameTime();
    if (FPanOnScreen && FView && FView->OnFrameDue) {
      FDueUs = due;
      FMakingFrame = true;
      Guard([this] { FView->OnFrameDue(FView); });
      FMakingFrame = false;
    }
    if (FDirty) {
      // Another output still shows its last frame: its callback draws this one.
      if (!AnyFramePending()) DrawAll();
      return;
    }
    if (FPanOnScreen) FSample.At(due + RefreshUs() - kSampleLeadUs);
  }

  void DrawAll() {
    FSample.Cancel();
    Guard([this] {
      if (FCaptionStale) MakeCaption();
      HoldPicture();
      const OutputSurface::Painter paint = Painter();
      for (const auto& surface : FSurfaces) surface->Draw(paint, surface.get() == Timed());
      FDirty = false;
      if (FView) {
        FShownKey = FrameKey();
        FPanOnScreen = FView->Visible() && FShownKey.Window;
      }
    });
    FSession.Flush();
  }

  // A pan's frame is a window of a prepared picture, kept once more as the
  // compositor's pixels.
  void HoldPicture() {
    const TIEBitmap::Impl* source =
        FView && FView->Visible() ? ViewBitmap().Internals().windowSource : nullptr;
    if (!source || !source->pixels || source->format != TIEPixelFormat::ie24RGB) {
      FXrgb.Drop();
      return;
    }
    // A window that goes on past the last column takes the first ones.
    const int extra = std::min(ViewBitmap().Width(), source->width);
    FXrgb.Hold(source->contentId, source->pixels.get(), source->rowBytes, source->width,
               source->height, extra);
  }

  // The output's part of a pan's frame, row by row from the kept picture;
  // false where the output does not take the show's pixels one to one.
  bool CopyPartOfPicture(std::uint32_t* pixels, int stride, int width, int height,
                         const TRect& area) {
    if (!FXrgb.Held()) return false;
    TIEBitmap& bitmap = ViewBitmap();
    const TIEBitmap::Impl& frame = bitmap.Internals();
    const TIEBitmap::Impl* source = frame.windowSource;
    if (!source || width != area.Right - area.Left || height != area.Bottom - area.Top ||
        area.Left < 0 || area.Top < 0 || area.Right > bitmap.Width() ||
        area.Bottom > bitmap.Height())
      return false;
    int x = frame.windowX + area.Left;
    if (x >= source->width) x -= source->width;
    const int y = frame.windowY + area.Top;
    if (x < 0 || y < 0 || x + width > FXrgb.Width() || y + height > FXrgb.Height()) return false;
    for (int row = 0; row < height; ++row)
      std::memcpy(reinterpret_cast<char*>(pixels) + static_cast<size_t>(stride) * row,
                  FXrgb.Row(y + row) + x, static_cast<size_t>(width) * 4);
    return true;
  }

  // The label's picture over the whole form, made when its text changed.
  void MakeCaption() {
    FCaptionStale = false;
    const int width = std::max(1, FForm.ClientWidth());
    const int height = std::max(1, FForm.ClientHeight());
    FCaption.assign(static_cast<size_t>(width) * 3 * static_cast<size_t>(height), 0);
    FCaptionWidth = width;
    FCaptionHeight = height;
    wayland::CaptionStyle style;
    style.Background = FForm.Color();
    style.Scale = FUnit;
    String text;
    if (FLabel && FLabel->Visible()) {
      style.Font = FLabel->Font();
      style.Alignment = FLabel->Alignment;
      style.Layout = FLabel->Layout;
      text = FLabel->Caption();
    }
    wayland::DrawCaption(FCaption.data(), static_cast<size_t>(width) * 3, width, height, text,
                         style);
  }

  // Fills a buffer with the output's part of the form.
  OutputSurface::Painter Painter() {
    return [this](std::uint32_t* pixels, int stride, int width, int height, const TRect& area) {
      const bool view = FView && FView->Visible() && !ViewBitmap().IsEmpty();
      if (view && CopyPartOfPicture(pixels, stride, width, height, area)) return;
      if (!view && FCaptionStale) MakeCaption();
      const int areaWidth = std::max(1, area.Right - area.Left);
      const int areaHeight = std::max(1, area.Bottom - area.Top);
      // Device pixels to the form's: one to one where the output has the
      // show's resolution, the nearest pixel where it has fewer.
      std::vector<int> columns(static_cast<size_t>(width));
      for (int x = 0; x < width; ++x)
        columns[static_cast<size_t>(x)] =
            area.Left + static_cast<int>(static_cast<std::int64_t>(x) * areaWidth / width);
      for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(pixels) +
                                                     static_cast<size_t>(stride) * y);
        const int formY = area.Top + static_cast<int>(static_cast<std::int64_t>(y) * areaHeight / height);
        if (view)
          ViewRow(formY, columns, out);
        else
          CaptionRow(formY, columns, out);
      }
    };
  }

  // A row of the view's frame: straight from the picture the pan shows a
  // window of (going on from its column 0 past its right end), or from the
  // frame's own pixels.
  void ViewRow(int y, const std::vector<int>& columns, std::uint32_t* out) {
    TIEBitmap& bitmap = ViewBitmap();
    const TIEBitmap::Impl& frame = bitmap.Internals();
    const int frameWidth = bitmap.Width();
    if (y < 0 || y >= bitmap.Height()) {
      std::fill(out, out + columns.size(), 0xFF000000u);
      return;
    }
    const std::uint8_t* row = nullptr;
    int offset = 0, sourceWidth = frameWidth;
    const TIEBitmap::Impl* source = frame.windowSource;
    if (source && source->pixels && frame.windowY + y < source->height) {
      row = source->pixels.get() + source->rowBytes * static_cast<size_t>(frame.windowY + y);
      offset = frame.windowX;
      sourceWidth = source->width;
    } else {
      row = bitmap.ScanLine(y);
    }
    for (size_t i = 0; i < columns.size(); ++i) {
      const int x = columns[i];
      if (x < 0 || x >= frameWidth) {
        out[i] = 0xFF000000u;
        continue;
      }
      int sx = offset + x;
      if (sx >= sourceWidth) sx -= sourceWidth;
      out[i] = Xrgb(row + static_cast<size_t>(sx) * 3);
    }
  }

  void CaptionRow(int y, const std::vector<int>& columns, std::uint32_t* out) {
    if (y < 0 || y >= FCaptionHeight) {
      std::fill(out, out + columns.size(), 0xFF000000u);
      return;
    }
    const std::uint8_t* row = FCaption.data() + static_cast<size_t>(FCaptionWidth) * 3 * y;
    for (size_t i = 0; i < columns.size(); ++i) {
      const int x = columns[i];
      out[i] = x >= 0 && x < FCaptionWidth ? Xrgb(row + static_cast<size_t>(x) * 3) : 0xFF000000u;
    }
  }

  // A surface-local point in the form's pixels.
  bool PointInForm(wl_surface* surface, double x, double y, int& formX, int& formY) const {
    for (const auto& s : FSurfaces) {
      if (s->Surface() != surface || s->LogicalWidth() <= 0 || s->LogicalHeight() <= 0) continue;
      const TRect& area = s->Area();
      formX = area.Left + static_cast<int>(x * (area.Right - area.Left) / s->LogicalWidth());
      formY = area.Top + static_cast<int>(y * (area.Bottom - area.Top) / s->LogicalHeight());
      return true;
    }
    return false;
  }

  // The topmost visible control under a point of the form, else the form.
  TControl* ControlAt(int x, int y) {
    TControl* found = &FForm;
    for (TObject* component : ComponentsOf(FForm)) {
      auto* control = dynamic_cast<TControl*>(component);
      if (control && control->Visible() && x >= control->Left() &&
          x < control->Left() + control->Width() && y >= control->Top() &&
          y < control->Top() + control->Height())
        found = control;
    }
    return found;
  }

  TForm& FForm;
  Session& FSession;
  TShowLayer FLayer;
  TImageEnView* FView = nullptr;
  TLabel* FLabel = nullptr;
  bool FUseLayerShell = true;
  bool FStarted = false;  // the form's first surfaces are made
  double FUnit = 1;
  std::vector<std::unique_ptr<OutputSurface>> FSurfaces;
  wayland::XrgbPicture FXrgb;  // the picture a pan shows, in the compositor's pixels
  // Pacing: a frame differs from the shown one; the owner is making the
  // frame the compositor asked for; a pan is on the outputs.
  bool FDirty = true;
  bool FMakingFrame = false;
  bool FPanOnScreen = false;
  Key FShownKey;
  std::int64_t FPresentedUs = 0;  // the timed output's last frame shown
  std::int64_t FRefreshUs = 0;
  std::int64_t FFrameAskedUs = 0;  // the timed output's last frame callback
  std::int64_t FDueUs = 0;         // the moment of the frame being made
  WakeClock FSample{[this] { MakeTimedFrame(); }};
  // The label's picture.
  std::vector<std::uint8_t> FCaption;
  int FCaptionWidth = 0, FCaptionHeight = 0;
  bool FCaptionStale = true;
  // The pointer, in the form's pixels, and the control a button went down on.
  int FPointerX = 0, FPointerY = 0;
  TControl* FPressed = nullptr;
};

std::map<const TForm*, std::unique_ptr<WaylandShow>>& Shows() {
  static std::map<const TForm*, std::unique_ptr<WaylandShow>> shows;
  return shows;
}

}  // namespace

bool NativeShowChosen() { return gLayer.has_value(); }

std::vector<TRect> NativeMonitorRects() {
  Session* session = gLayer ? Session::Get() : nullptr;
  if (!session) return {};
  const std::vector<TOutputPlacement> placements = PlacementsOf(*session);
  return OutputsInShowPixels(placements, ShowPixelsPerUnit(placements));
}

void ShowNatively(TForm& form) {
  Session* session = Session::Get();
  if (!session || !gLayer) throw Exception("The Wayland compositor went away");
  if (Shows().count(&form)) return;
  Shows()[&form] = std::make_unique<WaylandShow>(form, *session, *gLayer);
}

void HideNatively(TForm& form) { Shows().erase(&form); }

NativeShow* NativeShowOf(const TForm* form) {
  if (!gLayer || !form) return nullptr;
  auto found = Shows().find(form);
  return found == Shows().end() ? nullptr : found->second.get();
}

void ReportBelowNativeShow(const String& text) {
  std::fprintf(stderr, "quorlune: %s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace qv::ui

namespace qv {

bool UseSessionDisplayForShow(TShowLayer layer) {
  const char* wanted = std::getenv("QUORLUNE_DISPLAY");
  const std::string choice = wanted ? wanted : "";
  if (choice == "x11") return false;
  const char* socket = std::getenv("WAYLAND_DISPLAY");
  const bool insisted = choice == "wayland";
  if (!insisted && (!socket || !*socket)) return false;
  if (!ui::wayland::Session::Get()) {
    if (insisted || !std::getenv("DISPLAY"))
      throw Exception(String("Cannot connect to the Wayland display \"") + (socket ? socket : "") +
                      "\" (or it offers no layer shell and no windows)");
    return false;
  }
  ui::gLayer = layer;
  return true;
}

}  // namespace qv
