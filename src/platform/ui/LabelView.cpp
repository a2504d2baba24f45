// The label and the picture view as every system has them; their painting
// is the system's (posix/ and win32/ Label.cpp, ImageView.cpp).
#include "platform/ui/private/ItemControls.h"

namespace qv {

namespace {

constexpr auto LabelOf = ui::ImplAs<ui::LabelImpl>;
constexpr auto ViewOf = ui::ImplAs<ui::ViewImpl>;

}  // namespace

TLabel::TLabel(TForm* owner) : TControl(ui::NewLabel(this, owner)) {
  ui::AttachControl(owner, this);
}
TLabel::~TLabel() = default;

String TLabel::Caption() const { return LabelOf(FImpl).Text; }
void TLabel::Caption(const String& text) {
  LabelOf(FImpl).Text = text;
  FImpl->Invalidate();
}
void TLabel::Repaint() { FImpl->PaintNow(); }

TImageEnView::TImageEnView(TForm* owner) : TControl(ui::NewView(this, owner)) {
  ui::AttachControl(owner, this);
}
TImageEnView::~TImageEnView() = default;

TIEBitmap& TImageEnView::IEBitmap() { return ViewOf(FImpl).Bitmap; }
void TImageEnView::Update() { FImpl->PaintNow(); }
std::int64_t TImageEnView::NextFrameTime() const { return ViewOf(FImpl).NextFrameTime(); }
bool TImageEnView::TimedByDisplay() const { return ViewOf(FImpl).LastFrameTimedByDisplay(); }
bool TImageEnView::UsesSharedMemory() const { return ViewOf(FImpl).UsesSharedMemory(); }
bool TImageEnView::UsesServerPicture() const { return ViewOf(FImpl).UsesServerPicture(); }

}  // namespace qv
