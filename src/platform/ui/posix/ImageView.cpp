
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/core/System.h"
#include "platform/core/TestSwitches.h"
#include "platform/picture/PictureSource.h"
#include "platform/ui/posix/FramePresenter.h"
#include "platform/ui/posix/PresentClock.h"
#include "platform/ui/posix/RefreshRate.h"
#include "platform/ui/posix/WakeClock.h"
#include "platform/ui/private/FormParts.h"
#include "platform/ui/private/ItemControls.h"
#include "platform/ui/private/NativeShow.h"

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

// A frame for a refresh of the display is made this long before the
// refresh (more than a refresh period: the next frame is made while the
// server still holds the one before), so that it reaches the server in time
// on a busy machine, where a late frame would show a refresh after the
// other monitors' frames of the same moment; a frame made later than that
// still aims at the refresh when this much is left.
constexpr std::int64_t kLeadUs = 20000;
constexpr std::int64_t kLeastLeadUs = 1500;

struct FltkView : ui::ViewImpl {
  FltkView(TImageEnView* view, TForm* form) : ui::ViewImpl(view, form) {
    Widget = new ViewWidget(*this);
    Bitmap.Internals().defersCopies = !EveryUpdateAFrame();
  }
  ~FltkView() override { FClock.Settle(); }

  // The bitmap changed: it goes on the screen now, or at the unlock while
  // the form is locked. A pan step (the bitmap standing for a window of a
  // prepared picture) waits for the display's next refresh, where the
  // latest step is shown; everything else, the first frame of a picture
  // among it, goes at once.
  void PaintNow() override {
    if (ui::NativeShow* show = ui::NativeShowOf(Form)) {
      show->FrameChanged();
      return;
    }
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
    if (!panStep || EveryUpdateAFrame()) {
      Present();
      return;
    }
    if (FDueNow) {
      // The same window of the picture as on the screen: nothing to send.
      if (frame.windowX != FShownX || frame.windowY != FShownY) Present();
      return;
    }
    // A frame is coming: it takes the latest step.
    if (FFrameDue) return;
    if (!TimedByDisplay() && TickCountMicroseconds() >= FNextFrameUs) {
      Present();
      return;
    }
    ScheduleNextFrame();
  }

  // The next refresh a frame can reach, and a timeout a little before it.
  void ScheduleNextFrame() {
    const std::int64_t now = TickCountMicroseconds();
    if (TimedByDisplay()) {
      FClock.KeepFresh(now);
      FDue = FClock.NextRefresh(now + kLeastLeadUs);
    }
    else
      FDue = {0, std::max(now, FNextFrameUs)};
    FFrameDue = true;
    WakeAt(std::max<std::int64_t>(now, FDue.Ust - (FDue.Msc ? kLeadUs : 0)));
  }

  // A clock of the view's own, set to a moment of the monotonic clock:
  // the moments here are the display's, not relative ones.
  void WakeAt(std::int64_t us) { FWake.At(us); }
  void CancelWake() { FWake.Cancel(); }

  std::int64_t NextFrameTime() const override {
    if (const ui::NativeShow* show = ui::NativeShowOf(Form)) return show->NextFrameTime();
    if (FDueNow || FFrameDue) return FDue.Ust;
    const std::int64_t now = TickCountMicroseconds();
    if (FClock.Known() && !EveryUpdateAFrame()) return FClock.NextRefresh(now + kLeastLeadUs).Ust;
    return std::max(now, FNextFrameUs);
  }

  // The held-back frame's moment: the owner brings the bitmap up to it,
  // then it goes out. A timeout that fired too late for its refresh aims at
  // the next one the frame can still reach. While a pan is on the screen
  // and the owner follows the refreshes, the next refresh is asked for in
  // turn: each one shows the pan as it stands then, whenever the owner's
  // own timer happens to wake, and one whose pan has not moved sends
  // nothing.
  static void FrameDue(void* self) {
    auto& view = *static_cast<FltkView*>(self);
    view.FFrameDue = false;
    ui::Guard([&] {
      if (view.FDue.Msc != 0) {
        const std::int64_t now = TickCountMicroseconds();
        if (view.FDue.Ust - now < kLeastLeadUs)
          view.FDue = view.FClock.NextRefresh(now + kLeastLeadUs);
      }
      struct Making {
        bool& flag;
        explicit Making(bool& f) : flag(f) { flag = true; }
        ~Making() { flag = false; }
      } making(view.FDueNow);
      auto* owner = static_cast<TImageEnView*>(view.Owner);
      if (!owner->OnFrameDue) {
        view.PaintNow();
        return;
      }
      const std::int64_t due = view.FDue.Ust;
      owner->OnFrameDue(owner);
      // On the view's own pacing a moment that sent nothing still counts as
      // a period's frame, so the next one is asked a period later.
      if (view.FDue.Msc == 0)
        view.FNextFrameUs = std::max(view.FNextFrameUs, due + view.FramePeriod());
      if (!view.FFrameDue && view.FShownPicture != 0 && view.Target() != 0 &&
          view.Widget->visible() && !EveryUpdateAFrame())
        view.ScheduleNextFrame();
    });
  }

  Drawable Target() const {
    const HWND target = Form->TargetWindow();
    if (target != 0) return target;
    Fl_Window* window = Widget->window();
    return window && window->shown() ? fl_xid(window) : 0;
  }

  // Frames go to the display's refreshes: the server has the Present
  // extension and has told the first refresh of the target.
  bool TimedByDisplay() {
    const Drawable target = Target();
    return target != 0 && !EveryUpdateAFrame() && FClock.Follow(fl_display, target) &&
           FClock.Known();
  }

  void Present() {
    const Drawable target = Target();
    if (target == 0) return;
    if (FFrameDue) {
      CancelWake();
      FFrameDue = false;
    }
    const auto background = static_cast<TImageEnView*>(Owner)->Background;
    bool given = false;
    // Every frame, not only a pan step, goes by the refreshes once they are
    // used, so that none overtakes a frame already given to a refresh.
    if (TimedByDisplay()) {
      const ui::Refresh refresh =
          FDueNow && FDue.Msc != 0 ? FDue : FClock.NextRefresh(TickCountMicroseconds());
      given = Presenter.PresentAtRefresh(fl_display, target, Widget->x(), Widget->y(), Widget->w(),
                                         Widget->h(), Bitmap, background, refresh.Msc);
      if (given) FClock.Given(refresh.Msc);
      // Every frame pixmap is still the server's: drawn at once, this frame
      // would show before the older ones given to refreshes to come. It
      // waits for the next refresh instead.
      if (!given && FClock.Outstanding()) {
        if (!FFrameDue) ScheduleNextFrame();
        return;
      }
    }
    FLastTimed = given;
    if (!given)
      Presenter.Present(fl_display, target, Widget->x(), Widget->y(), Widget->w(), Widget->h(),
                        Bitmap, background);
    const TIEBitmap::Impl& frame = Bitmap.Internals();
    FShownPicture = frame.windowSource ? frame.windowSource->contentId : 0;
    FShownX = frame.windowX;
    FShownY = frame.windowY;
    FShownContent = frame.windowSource ? 0 : frame.contentId;
    // One period after the last frame was due, so a timeout that fires a
    // little late does not push every later frame back; never sooner than
    // most of a period from now.
    const std::int64_t now = TickCountMicroseconds();
    FNextFrameUs = std::max(FNextFrameUs + FramePeriod(), now + FramePeriod() * 9 / 10);
  }

  bool LastFrameTimedByDisplay() const override {
    if (const ui::NativeShow* show = ui::NativeShowOf(Form)) return show->LastFrameTimedByDisplay();
    return FLastTimed;
  }

  // The monitors' refresh period, from RandR once.
  std::int64_t FramePeriod() {
    if (FFramePeriodUs == 0)
      FFramePeriodUs = static_cast<std::int64_t>(1e6 / ui::RefreshRate(fl_display));
    return FFramePeriodUs;
  }
  bool UsesSharedMemory() const override { return Presenter.UsesSharedMemory(); }
  bool UsesServerPicture() const override { return Presenter.UsesServerPicture(); }

  ui::FramePresenter Presenter;
  ui::PresentClock FClock;
  // Pacing: the picture whose window the screen shows (its content id; 0 =
  // another kind of frame), when the next frame may go without the
  // display's clock, and the held-back frame's refresh (Msc 0 without the
  // display's clock) while a timeout waits for it. An exposure presents in
  // any case.
  std::uint64_t FShownPicture = 0;
  std::uint64_t FShownContent = 0;  // the bitmap's content id for other frames
  std::int64_t FNextFrameUs = 0;
  std::int64_t FFramePeriodUs = 0;
  ui::Refresh FDue;
  bool FFrameDue = false;
  int FShownX = 0, FShownY = 0;  // the window of the picture on the screen
  bool FDueNow = false;  // the owner is making the held-back frame
  ui::WakeClock FWake{[this] { FrameDue(this); }};
  bool FLastTimed = false;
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
