// The picture view on Win32: frames from DIB sections (FramePresenter),
// one per Update, held back while the form is locked.
#include "platform/ui/win32/FramePresenter.h"

#include "platform/picture/PictureSource.h"
#include "platform/ui/private/ItemControls.h"

namespace qv {

namespace {

struct Win32View : ui::ViewImpl {
  Win32View(TImageEnView* view, TForm* form) : ui::ViewImpl(view, form) {
    Width = 100;
    Height = 100;
    Bitmap.Internals().defersCopies = true;
    ui::CreateControlWindow(*this, ui::kControlClass, 0);
  }

  // An exposure or a frame: the whole view.
  void Paint(HDC dc) override {
    Presenter.Present(dc, 0, 0, Width, Height, Bitmap,
                      ColorToRGB(static_cast<TImageEnView*>(Owner)->Background));
  }
  void PaintNow() override { ui::PaintControlNow(*this); }

  bool UsesSharedMemory() const override { return Presenter.UsesSharedMemory(); }
  bool UsesServerPicture() const override { return Presenter.UsesServerPicture(); }

  ui::FramePresenter Presenter;
};

}  // namespace

std::unique_ptr<ui::ViewImpl> ui::NewView(TImageEnView* owner, TForm* form) {
  return std::make_unique<Win32View>(owner, form);
}

}  // namespace qv
