#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/ui/StdCtrls.h"
// After the form library's headers: Xlib's macros stay out of them.
#include "platform/ui/posix/FltkCanvas.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/FormParts.h"
#include "platform/ui/PagePlacement.h"

namespace qv {

namespace {

// The tabs' height, a system metric: more pixels on a desktop of more dots
// per inch.
int TabHeight() { return ScaledToScreen(20); }

// ---- check box

struct CheckImpl : TControl::Impl {
  CheckImpl(TCheckBox* owner, TForm* form) : TControl::Impl(owner, form) {
    auto* button = new Fl_Check_Button(0, 0, 97, 17);
    button->callback([](Fl_Widget* w, void*) {
      auto* control = static_cast<TControl*>(w->user_data());
      if (control) ui::Guard([control] { control->Click(); });
    });
    button->down_box(FL_DOWN_BOX);
    Widget = button;
    Font = TFont{"MS Sans Serif", 11, false, clBlack};
  }
  bool Passive() const override { return false; }
  String Text;
};

// ---- memo

// Read-only text, lines wrapped at the control's width (word wrap).
class MemoWidget : public Fl_Text_Display {
 public:
  explicit MemoWidget(TMemo& memo) : Fl_Text_Display(0, 0, 185, 89), FMemo(memo) {
    box(FL_FLAT_BOX);
    buffer(&FBuffer);
    wrap_mode(WRAP_AT_BOUNDS, 0);
    scrollbar_align(FL_ALIGN_RIGHT);
  }
  ~MemoWidget() override { buffer(nullptr); }
  // The lines are wrapped when the text, the size or the wrap mode is set,
  // with the font of that moment: the font goes to FLTK as soon as it is
  // set, and the lines are wrapped again in it.
  void ApplyFont(const TFont& font) {
    textfont(ui::FontIndex(font));
    textsize(font.Height);
    textcolor(ui::FlColor(font.Color));
    wrap_mode(WRAP_AT_BOUNDS, 0);
  }
  void draw() override {
    color(ui::FlColor(FMemo.Color));
    Fl_Text_Display::draw();
  }
  Fl_Text_Buffer FBuffer;

 private:
  TMemo& FMemo;
};

struct MemoImpl : TControl::Impl {
  MemoImpl(TMemo* owner, TForm* form) : TControl::Impl(owner, form) {
    Widget = new MemoWidget(*owner);
    Font = TFont{"Arial", 13, false, clBlack};
    static_cast<MemoWidget*>(Widget)->ApplyFont(Font);
  }
  bool Passive() const override { return false; }
  void FontChanged() override { static_cast<MemoWidget*>(Widget)->ApplyFont(Font); }
};

// ---- page control: draws the tabs and the page's raised frame.

struct PageImpl;
class PageWidget : public Fl_Widget {
 public:
  PageWidget(TPageControl& owner, PageImpl& impl)
      : Fl_Widget(0, 0, 289, 193), FOwner(owner), FImpl(impl) {}
  void draw() override;
  int handle(int event) override;

 private:
  TPageControl& FOwner;
  PageImpl& FImpl;
};

struct PageImpl : TControl::Impl {
  PageImpl(TPageControl* owner, TForm* form) : TControl::Impl(owner, form) {
    Widget = new PageWidget(*owner, *this);
    Font = TFont{"MS Sans Serif", 11, false, clBlack};
  }
  bool Passive() const override { return false; }
  std::vector<std::unique_ptr<TTabSheet>> Pages;
  int Active = -1;
};

void PageWidget::draw() {
  TCanvas canvas;
  canvas.SetTarget(ui::SurfaceTarget(x(), y(), w(), h()));
  canvas.BrushColor = clBtnFace;
  canvas.FillRect({0, 0, w(), h()});
  TRect frame{0, TabHeight() - 2, w(), h()};
  // The raised page frame.
  canvas.BrushColor = clBtnHighlight;
  canvas.FillRect({frame.Left, frame.Top, frame.Right - 1, frame.Top + 1});
  canvas.FillRect({frame.Left, frame.Top, frame.Left + 1, frame.Bottom - 1});
  canvas.BrushColor = clSystemColor | 21;
  canvas.FillRect({frame.Left, frame.Bottom - 1, frame.Right, frame.Bottom});
  canvas.FillRect({frame.Right - 1, frame.Top, frame.Right, frame.Bottom});
  canvas.BrushColor = clBtnShadow;
  canvas.FillRect({frame.Left + 1, frame.Bottom - 2, frame.Right - 1, frame.Bottom - 1});
  canvas.FillRect({frame.Right - 2, frame.Top + 1, frame.Right - 1, frame.Bottom - 1});
  const TFont& font = FImpl.Font;
  canvas.Font = TCanvasFont{font.Name, font.Height, clBtnText, font.Bold, false};
  for (int i = 0; i < static_cast<int>(FImpl.Pages.size()); ++i) {
    bool active = i == FImpl.Active;
    int left = i * FOwner.TabWidth + (active ? 0 : 2),
        right = (i + 1) * FOwner.TabWidth + (active ? 2 : 0);
    int top = active ? 0 : 2;
    canvas.BrushColor = clBtnFace;
    canvas.FillRect({left, top, right, TabHeight() - (active ? 0 : 2)});
    canvas.BrushColor = clBtnHighlight;
    canvas.FillRect({left, top, right - 1, top + 1});
    canvas.FillRect({left, top, left + 1, TabHeight() - 1});
    canvas.BrushColor = clSystemColor | 21;
    canvas.FillRect({right - 1, top + 1, right, TabHeight() - 2});
    canvas.BrushColor = clBtnShadow;
    canvas.FillRect({right - 2, top + 1, right - 1, TabHeight() - 2});
    const String& caption = FImpl.Pages[static_cast<size_t>(i)]->Caption;
    int tw = canvas.TextWidth(caption), th = canvas.TextHeight(caption);
    int tx = left + (right - left - tw) / 2, ty = top + (TabHeight() - 2 - top - th) / 2 + 1;
    canvas.TextOutTransparent(tx, ty, caption);
    if (active && Fl::focus() == this)
      canvas.DrawFocusRect({tx - 2, ty - 1, tx + tw + 2, ty + th + 1});
  }
}

int PageWidget::handle(int event) {
  switch (event) {
    case FL_PUSH: {
      if (Fl::event_y() - y() >= TabHeight()) return 0;
      int index = (Fl::event_x() - x()) / std::max(1, FOwner.TabWidth);
      if (index >= 0 && index < static_cast<int>(FImpl.Pages.size())) {
        if (Fl::visible_focus()) take_focus();
        FOwner.ActivePageIndex(index);
      }
      return 1;
    }
    case FL_FOCUS:
    case FL_UNFOCUS:
      redraw();
      return 1;
    case FL_KEYBOARD: {
      int count = static_cast<int>(FImpl.Pages.size());
      if (count == 0) return 0;
      if (Fl::event_key() == FL_Left)
        FOwner.ActivePageIndex((FImpl.Active + count - 1) % count);
      else if (Fl::event_key() == FL_Right)
        FOwner.ActivePageIndex((FImpl.Active + 1) % count);
      else
        return 0;
      return 1;
    }
    default:
      return Fl_Widget::handle(event);
  }
}

PageImpl& ImplOf(const std::unique_ptr<TControl::Impl>& impl) {
  return static_cast<PageImpl&>(*impl);
}

}  // namespace

// ---- TCheckBox

TCheckBox::TCheckBox(TForm* owner) : TControl(std::make_unique<CheckImpl>(this, owner)) {
  ui::AttachControl(owner, this);
}
TCheckBox::~TCheckBox() = default;
bool TCheckBox::Checked() const {
  return static_cast<Fl_Check_Button*>(FImpl->Widget)->value() != 0;
}
void TCheckBox::Checked(bool checked) {
  if (checked == Checked()) return;
  static_cast<Fl_Check_Button*>(FImpl->Widget)->value(checked ? 1 : 0);
  Click();
}
String TCheckBox::Caption() const { return static_cast<CheckImpl&>(*FImpl).Text; }
void TCheckBox::Caption(const String& text) {
  static_cast<CheckImpl&>(*FImpl).Text = text;
  FImpl->Widget->copy_label(text.c_str());
  FImpl->Widget->labelfont(ui::FontIndex(FImpl->Font));
  FImpl->Widget->labelsize(FImpl->Font.Height);
}

// ---- TMemo

TMemo::TMemo(TForm* owner) : TControl(std::make_unique<MemoImpl>(this, owner)) {
  ui::AttachControl(owner, this);
}
TMemo::~TMemo() = default;
void TMemo::Lines(const std::vector<String>& lines) {
  String text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  static_cast<MemoWidget*>(FImpl->Widget)->FBuffer.text(text.c_str());
}
String TMemo::Text() const {
  char* text = static_cast<MemoWidget*>(FImpl->Widget)->FBuffer.text();
  String result = text ? text : "";
  free(text);
  return result;
}

// ---- TPageControl

TPageControl::TPageControl(TForm* owner) : TControl(std::make_unique<PageImpl>(this, owner)) {
  ui::AttachControl(owner, this);
}
TPageControl::~TPageControl() = default;

TTabSheet& TPageControl::AddPage(const String& caption) {
  auto page = std::make_unique<TTabSheet>();
  page->Caption = caption;
  page->FOwner = this;
  ImplOf(FImpl).Pages.push_back(std::move(page));
  if (ImplOf(FImpl).Active < 0) ImplOf(FImpl).Active = 0;
  FImpl->Widget->redraw();
  return *ImplOf(FImpl).Pages.back();
}
int TPageControl::PageCount() const { return static_cast<int>(ImplOf(FImpl).Pages.size()); }
TTabSheet& TPageControl::Page(int index) {
  return *ImplOf(FImpl).Pages.at(static_cast<size_t>(index));
}
int TPageControl::ActivePageIndex() const { return ImplOf(FImpl).Active; }
void TPageControl::ActivePageIndex(int index) {
  PageImpl& impl = ImplOf(FImpl);
  if (index < 0 || index >= PageCount()) return;
  impl.Active = index;
  for (int i = 0; i < PageCount(); ++i) impl.Pages[static_cast<size_t>(i)]->Show(i == index);
  FImpl->Widget->redraw();
}
TRect TPageControl::PageRect() const {
  return {Left() + 4, Top() + TabHeight() + 2, Left() + Width() - 4, Top() + Height() - 4};
}
void TPageControl::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  for (auto& page : ImplOf(FImpl).Pages)
    for (auto& placed : page->FControls)
      page->Place(*placed.Control, placed.Left, placed.Top, placed.Width, placed.Height);
}

namespace ui {
// FLTK draws a page's controls over the page control by itself.
void PagePlaced(TPageControl&) {}
}  // namespace ui

}  // namespace qv
