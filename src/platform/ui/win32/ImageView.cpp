// The picture view on Win32: frames from DIB sections (FramePresenter),
// one per Update, held back while the form is locked.
#include "platform/ui/win32/FramePresenter.h"

#include "platform/picture/PictureSource.h"

namespace qv {

namespace {

struct ViewImpl : TControl::Impl {
  ViewImpl(TImageEnView* view, TForm* form) : TControl::Impl(view, form) {
    Width = 100;
    Height = 100;
    Bitmap.Internals().defersCopies = true;
    ui::CreateControlWindow(*this, ui::kControlClass, 0);
  }
  bool TakesFocus() const override { return true; }

  // An exposure or a frame: the whole view.
  void Paint(HDC dc) override {
    Presenter.Present(dc, 0, 0, Width, Height, Bitmap,
                      ColorToRGB(static_cast<TImageEnView*>(Owner)->Background));
  }
  void PaintNow() override { ui::PaintControlNow(*this); }

  TIEBitmap Bitmap;
  ui::FramePresenter Presenter;
};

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

bool TImageEnView::UsesServerPicture() const {
  return static_cast<const ViewImpl&>(*FImpl).Presenter.UsesServerPicture();
}

}  // namespace qv
