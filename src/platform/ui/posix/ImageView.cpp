#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/core/System.h"
#include "platform/core/TestSwitches.h"
#include "platform/picture/PictureSource.h"
#include "platform/ui/posix/FramePresenter.h"
#include "platform/ui/posix/RefreshRate.h"
#include "platform/ui/private/FormParts.h"
#include "platform/ui/private/ItemControls.h"

namespace qv {

namespace {

struct FltkView;

class ViewWidget : public Fl_Widget {
 public:
  explicit ViewWidget(FltkView& view) : Fl_Widget(0, 0, 100, 100), FView(view) {}
  void draw() override;

 private:
  FltkView& FView;
};

// Today's way of presenting, kept for the benchmarks that measure against
// it: every refresh of the view is a whole frame, copied and sent at once.
// Like every switch that exists for measuring, it is a test switch, which
// an installed program does not have.
bool EveryUpdateAFrame() {
  static const bool everyUpdate = [] {
    const char* value = TestSwitch(TTestSwitch::FrameEveryUpdate);
    return value && std::strcmp(value, "1") == 0;
  }();
  return everyUpdate;
}

using FrameClock = std::chrono::steady_clock;

struct FltkView : ui::ViewImpl {
  FltkView(TImageEnView* view, TForm* form) : ui::ViewImpl(view, form) {
    Widget = new ViewWidget(*this);
    Bitmap.Internals().defersCopies = !EveryUpdateAFrame();
  }
  ~FltkView() override { Fl::remove_timeout(FrameDue, this); }

  // The bitmap changed: it goes on the screen now, or at the unlock while
  // the form is locked. A pan step (the bitmap standing for a window of a
  // prepared picture) waits for the next refresh of the display, where the
  // latest step is shown; everything else, the first frame of a picture
  // among it, goes at once.
  void PaintNow() override {
    // A host's window (the form is never shown) takes the frames as the
    // form's own window would, paced alike.
    if (Form->TargetWindow() != 0) {
      if (!Widget->visible()) return;
    } else {
      Fl_Window* window = Widget->window();
      if (!window || !window->shown() || !Widget->visible_r()) return;
      if (ui::LockedWindow() != 0 && ui::LockedWindow() == fl_xid(window)) {
        ui::DeferPaint(*Owner);
        return;
      }
    }
    const TIEBitmap::Impl& frame = Bitmap.Internals();
    // Nothing changed since the last frame (a narrow picture standing still).
    if (!frame.windowSource && frame.contentId == FShownContent && !EveryUpdateAFrame()) return;
    const bool panStep = frame.windowSource && frame.windowSource->contentId == FShownPicture;
    const auto now = FrameClock::now();
    if (!panStep || EveryUpdateAFrame() || now >= FNextFrame) {
      Present();
      return;
    }
    if (!FFrameDue) {
      FFrameDue = true;
      Fl::add_timeout(std::chrono::duration<double>(FNextFrame - now).count(), FrameDue, this);
    }
  }

  static void FrameDue(void* self) {
    auto& view = *static_cast<FltkView*>(self);
    view.FFrameDue = false;
    ui::Guard([&] { view.PaintNow(); });
  }

  void Present() {
    const HWND target = Form->TargetWindow();
    Fl_Window* window = Widget->window();
    if (target == 0 && (!window || !window->shown())) return;
    if (FFrameDue) {
      Fl::remove_timeout(FrameDue, this);
      FFrameDue = false;
    }
    if (FFramePeriod.count() == 0)
      FFramePeriod = std::chrono::duration_cast<FrameClock::duration>(
          std::chrono::duration<double>(1.0 / ui::RefreshRate(fl_display)));
    Presenter.Present(fl_display, target != 0 ? target : fl_xid(window), Widget->x(), Widget->y(),
                      Widget->w(),
                      Widget->h(), Bitmap, static_cast<TImageEnView*>(Owner)->Background);
    const TIEBitmap::Impl& frame = Bitmap.Internals();
    FShownPicture = frame.windowSource ? frame.windowSource->contentId : 0;
    FShownContent = frame.windowSource ? 0 : frame.contentId;
    // One period after the last frame was due, so a timeout that fires a
    // little late does not push every later frame back; never sooner than
    // most of a period from now.
    const auto now = FrameClock::now();
    FNextFrame = std::max(FNextFrame + FFramePeriod, now + FFramePeriod * 9 / 10);
  }

  bool UsesSharedMemory() const override { return Presenter.UsesSharedMemory(); }
  bool UsesServerPicture() const override { return Presenter.UsesServerPicture(); }

  ui::FramePresenter Presenter;
  // Pacing: the picture whose window the screen shows (its content id; 0 =
  // another kind of frame), when the next frame may go, and whether a
  // timeout waits for that moment. An exposure presents in any case.
  std::uint64_t FShownPicture = 0;
  std::uint64_t FShownContent = 0;  // the bitmap's content id for other frames
  FrameClock::time_point FNextFrame{};
  FrameClock::duration FFramePeriod{0};
  bool FFrameDue = false;
};

void ViewWidget::draw() {
  // An exposure: the whole view again, at once.
  ui::Guard([this] { FView.Present(); });
}

}  // namespace

std::unique_ptr<ui::ViewImpl> ui::NewView(TImageEnView* owner, TForm* form) {
  return std::make_unique<FltkView>(owner, form);
}

}  // namespace qv
