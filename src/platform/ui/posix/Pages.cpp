/*
 * Provides the FLTK memo and page control. MemoWidget shows read-only, word-wrapped text from a
 * buffer it owns. FltkMemo writes and reads that buffer and pushes font changes so the lines
 * rewrap. PageWidget paints a row of tabs, each TabWidth wide, above a raised frame, with the
 * active tab standing two pixels higher. It turns clicks on a tab and the Left and Right keys into
 * TPageControl::ActivePageIndex calls. PageImpl redraws it when a page is added or the active page
 * changes, and PageRect gives the area inside the frame where a page's controls sit.
 */
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/ui/StdCtrls.h"
// After the form library's headers: Xlib's macros stay out of them.
#include "platform/ui/posix/FltkCanvas.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/private/ControlDefaults.h"
#include "platform/ui/private/FormParts.h"
#include "platform/ui/private/ItemControls.h"
#include "platform/ui/private/PagePlacement.h"

namespace qv {

namespace {

// The tabs' height, a system metric: more pixels on a desktop of more dots
// per inch.
int TabHeight() { return ScaledToScreen(20); }

// ---- memo

// Read-only text, lines wrapped at the control's width (word wrap).
class MemoWidget : public Fl_Text_Display {
 public:
  explicit MemoWidget(TMemo& memo)
      : Fl_Text_Display(0, 0, ui::kMemoDefaults.Width, ui::kMemoDefaults.Height), FMemo(memo) {
    box(FL_FLAT_BOX);
    buffer(&FBuffer);
    wrap_mode(WRAP_AT_BOUNDS, 0);
    scrollbar_align(FL_ALIGN_RIGHT);
  }
  // FBuffer is destroyed before the Fl_Text_Display base, so it is detached here and the base's
  // teardown no longer refers to it.
  ~MemoWidget() override { buffer(nullptr); }
  // The lines are wrapped when the text, the size or the wrap mode is set,
  // with the font of that moment: the font goes to FLTK as soon as it is
  // set, and the lines are wrapped again in it.
  void ApplyFont(const TFont& font) {
    textfont(ui::FontIndex(font));
    textsize(font.Height);
    textcolor(ui::FlColor(font.Color));
    // Setting the wrap mode again is what rewraps the lines in the new font.
    wrap_mode(WRAP_AT_BOUNDS, 0);
  }
  void draw() override {
    // The background follows the memo's Color at each draw, so a colour change needs only a
    // redraw.
    color(ui::FlColor(FMemo.Color));
    Fl_Text_Display::draw();
  }
  Fl_Text_Buffer FBuffer;

 private:
  TMemo& FMemo;
};

struct FltkMemo : ui::MemoImpl {
  FltkMemo(TMemo* owner, TForm* form) : ui::MemoImpl(owner, form) {
    Widget = new MemoWidget(*owner);
    Font = ui::kMemoDefaults.Font;
    // Applied at once so that the first wrap already uses the default font.
    static_cast<MemoWidget*>(Widget)->ApplyFont(Font);
  }
  bool Passive() const override { return false; }
  void FontChanged() override { static_cast<MemoWidget*>(Widget)->ApplyFont(Font); }
  // Lines in the buffer are separated by LF alone.
  const char* LineBreak() const override { return "\n"; }
  void SetText(const String& text) override {
    static_cast<MemoWidget*>(Widget)->FBuffer.text(text.c_str());
  }
  String Text() const override {
    // text() returns a malloc'd copy that the caller frees; a null result is read as empty text.
    char* text = static_cast<MemoWidget*>(Widget)->FBuffer.text();
    String result = text ? text : "";
    free(text);
    return result;
  }
};

// ---- page control: draws the tabs and the page's raised frame.

struct PageImpl;
class PageWidget : public Fl_Widget {
 public:
  PageWidget(TPageControl& owner, PageImpl& impl)
      : Fl_Widget(0, 0, ui::kPageControlDefaults.Width, ui::kPageControlDefaults.Height),
        FOwner(owner),
        FImpl(impl) {}
  void draw() override;
  int handle(int event) override;

 private:
  TPageControl& FOwner;
  PageImpl& FImpl;
};

struct PageImpl : ui::PageControlImpl {
  PageImpl(TPageControl* owner, TForm* form) : ui::PageControlImpl(owner, form) {
    Widget = new PageWidget(*owner, *this);
    Font = ui::kPageControlDefaults.Font;
  }
  bool Passive() const override { return false; }
  void PageAdding(const TTabSheet&) override { Widget->redraw(); }
  void ActiveChanged() override { Widget->redraw(); }
};

void PageWidget::draw() {
  TCanvas canvas;
  canvas.SetTarget(ui::SurfaceTarget(x(), y(), w(), h()));
  canvas.BrushColor = clBtnFace;
  canvas.FillRect({0, 0, w(), h()});
  // The frame begins two pixels above the tabs' bottom, so the active tab, filled down to
  // TabHeight, covers the frame's top edge and joins the page.
  TRect frame{0, TabHeight() - 2, w(), h()};
  // The raised page frame.
  canvas.BrushColor = clBtnHighlight;
  // Highlight on the top and left edges. The clSystemColor | 21 colour goes on the outer bottom
  // and right, with the shadow one pixel inside those.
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
  for (int i = 0; i < static_cast<int>(FImpl.Sheets.size()); ++i) {
    bool active = i == FImpl.Active;
    // Inactive tabs sit 2 pixels lower and 2 narrower on the left, and the active one reaches 2
    // further right. E.g. TabWidth 60, tab 1: active spans 60 to 122, inactive 62 to 120.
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
    const String& caption = FImpl.Sheets[static_cast<size_t>(i)]->Caption;
    int tw = canvas.TextWidth(caption), th = canvas.TextHeight(caption);
    // The caption is centred in the tab: e.g. left 60, right 122, text width 40 gives tx = 60 + 11
    // = 71.
    int tx = left + (right - left - tw) / 2, ty = top + (TabHeight() - 2 - top - th) / 2 + 1;
    canvas.TextOutTransparent(tx, ty, caption);
    // The focus rectangle goes only around the active tab's caption, and only while the control
    // has the focus.
    if (active && Fl::focus() == this)
      canvas.DrawFocusRect({tx - 2, ty - 1, tx + tw + 2, ty + th + 1});
  }
}

int PageWidget::handle(int event) {
  if (ui::RedrawOnFocusChange(*this, event)) return 1;
  switch (event) {
    case FL_PUSH: {
      // Clicks below the tab row return 0, so this widget does not take them.
      if (Fl::event_y() - y() >= TabHeight()) return 0;
      // Tab index from the x offset, with a zero TabWidth treated as 1. A click right of the last
      // tab is consumed without a change.
      int index = (Fl::event_x() - x()) / std::max(1, FOwner.TabWidth);
      if (index >= 0 && index < static_cast<int>(FImpl.Sheets.size())) {
        if (Fl::visible_focus()) take_focus();
        FOwner.ActivePageIndex(index);
      }
      return 1;
    }
    case FL_KEYBOARD: {
      int count = static_cast<int>(FImpl.Sheets.size());
      // With no pages the keys are not handled here.
      if (count == 0) return 0;
      // Left and Right wrap around: with 3 pages, Left from page 0 gives (0 + 2) % 3 = 2.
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

}  // namespace

std::unique_ptr<ui::PageControlImpl> ui::NewPageControl(TPageControl* owner, TForm* form) {
  return std::make_unique<PageImpl>(owner, form);
}
std::unique_ptr<ui::MemoImpl> ui::NewMemo(TMemo* owner, TForm* form) {
  return std::make_unique<FltkMemo>(owner, form);
}

// ---- TPageControl

TRect TPageControl::PageRect() const {
  // The page area sits 4 pixels in from the left, right and bottom, and 2 pixels below the tabs.
  return {Left() + 4, Top() + TabHeight() + 2, Left() + Width() - 4, Top() + Height() - 4};
}

namespace ui {
// FLTK draws a page's controls over the page control by itself.
void PagePlaced(TPageControl&) {}
}  // namespace ui

}  // namespace qv
