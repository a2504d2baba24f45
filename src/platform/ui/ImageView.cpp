/*
 * Shows a TIEBitmap inside a form as a focusable control by handing each frame to a
 * ui::FramePresenter that writes it into an X window. ViewImpl owns the widget, the bitmap and the
 * presenter. Both the widget's draw() and TImageEnView::Update end in a Present call at the
 * widget's position and size, and the view's Background fills what the bitmap does not cover. When
 * the form reports a target window, Update draws there directly. Otherwise it needs a shown,
 * visible window, and it waits for the unlock while that window is locked.
 */
#include "platform/ui/FltkInternals.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/FramePresenter.h"

namespace qv {

namespace {

struct ViewImpl;

class ViewWidget : public Fl_Widget {
 public:
  explicit ViewWidget(ViewImpl& view) : Fl_Widget(0, 0, 100, 100), FView(view) {}
  void draw() override;

 private:
  ViewImpl& FView;
};

struct ViewImpl : TControl::Impl {
  ViewImpl(TImageEnView* view, TForm* form) : TControl::Impl(view, form) {
    Widget = new ViewWidget(*this);
  }
  bool TakesFocus() const override { return true; }

  // Presents the bitmap now, or at the unlock while the form is locked.
  void PaintNow() override {
    if (const HWND target = Form->TargetWindow()) {
      if (Widget->visible())
        Presenter.Present(fl_display, target, Widget->x(), Widget->y(), Widget->w(), Widget->h(),
                          Bitmap, static_cast<TImageEnView*>(Owner)->Background);
      return;
    }
    Fl_Window* window = Widget->window();
    if (!window || !window->shown() || !Widget->visible_r()) return;
    if (ui::LockedWindow() != 0 && ui::LockedWindow() == fl_xid(window)) {
      ui::DeferPaint(*Owner);
      return;
    }
    Present();
  }

  void Present() {
    Fl_Window* window = Widget->window();
    Presenter.Present(fl_display, fl_xid(window), Widget->x(), Widget->y(), Widget->w(),
                      Widget->h(), Bitmap, static_cast<TImageEnView*>(Owner)->Background);
  }

  TIEBitmap Bitmap;
  ui::FramePresenter Presenter;
};

void ViewWidget::draw() {
  ui::Guard([this] { FView.Present(); });
}

// The cast holds because each TImageEnView constructor creates a ViewImpl.
ViewImpl& ViewOf(std::unique_ptr<TControl::Impl>& impl) { return static_cast<ViewImpl&>(*impl); }

}  // namespace

TImageEnView::TImageEnView(TForm* owner) : TControl(std::make_unique<ViewImpl>(this, owner)) {
  ui::AttachControl(owner, this);
}
TImageEnView::~TImageEnView() = default;

TIEBitmap& TImageEnView::IEBitmap() { return ViewOf(FImpl).Bitmap; }

void TImageEnView::Update() { FImpl->PaintNow(); }

bool TImageEnView::UsesSharedMemory() const {
  return static_cast<const ViewImpl&>(*FImpl).Presenter.UsesSharedMemory();
}

}  // namespace qv
