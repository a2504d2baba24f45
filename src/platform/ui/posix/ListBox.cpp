#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/ui/StdCtrls.h"
// After the form library's headers: Xlib's macros stay out of them.
#include "platform/ui/FormParts.h"
#include "platform/ui/posix/FltkCanvas.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/posix/ListKeys.h"

namespace qv {

namespace {

constexpr int kBorder = 2;
// The scroll bar's width, a system metric.
int ScrollWidth() { return ScaledToScreen(16); }

class ListWidget;

struct ListImpl : TControl::Impl {
  ListImpl(TCustomListBox* owner, TForm* form);
  bool Passive() const override { return false; }
  ListWidget* List;
  std::vector<String> Items;
  int ItemIndex = -1;
  int TopIndex = 0;
  int ItemHeight = 16;
  TListBoxStyle Style = TListBoxStyle::lbStandard;
  TCanvas Canvas;
};

class ListWidget : public Fl_Group {
 public:
  ListWidget(TCustomListBox& owner, ListImpl& impl)
      : Fl_Group(0, 0, 121, 97), FOwner(owner), FImpl(impl) {
    FScroll = new Fl_Scrollbar(0, 0, ScrollWidth(), 10);
    FScroll->type(FL_VERTICAL);
    FScroll->callback(
        [](Fl_Widget* w, void* self) {
          auto* list = static_cast<ListWidget*>(self);
          list->FImpl.TopIndex = static_cast<Fl_Scrollbar*>(w)->value();
          list->redraw();
        },
        this);
    end();
    resizable(nullptr);
    box(FL_NO_BOX);
  }

  int ClientWidth() const {
    return std::max(0, w() - 2 * kBorder - (FScroll->visible() ? ScrollWidth() : 0));
  }
  int ClientHeight() const { return std::max(0, h() - 2 * kBorder); }
  int Rows() const { return std::max(1, ClientHeight() / std::max(1, FImpl.ItemHeight)); }

  void Update() {
    int count = static_cast<int>(FImpl.Items.size());
    FImpl.ItemIndex = std::min(FImpl.ItemIndex, count - 1);
    int maxTop = std::max(0, count - Rows());
    FImpl.TopIndex = std::clamp(FImpl.TopIndex, 0, maxTop);
    if (count > Rows())
      FScroll->show();
    else
      FScroll->hide();
    FScroll->resize(x() + w() - kBorder - ScrollWidth(), y() + kBorder, ScrollWidth(),
                    ClientHeight());
    FScroll->value(FImpl.TopIndex, Rows(), 0, std::max(count, Rows()));
    FScroll->linesize(1);
    redraw();
  }

  void ScrollIntoView(int index) {
    if (index < 0) return;
    if (index < FImpl.TopIndex) FImpl.TopIndex = index;
    if (index >= FImpl.TopIndex + Rows()) FImpl.TopIndex = index - Rows() + 1;
    Update();
  }

  void draw() override {
    if (w() <= 0 || h() <= 0) return;
    Fl_Offscreen offscreen = fl_create_offscreen(w(), h());
    fl_begin_offscreen(offscreen);
    TCanvas frame;
    frame.SetTarget(ui::SurfaceTarget(0, 0, w(), h()));
    TRect outer{0, 0, w(), h()};
    frame.DrawButtonFrame(outer, true);
    bool enabled = active_r();
    frame.BrushColor = FOwner.Color;
    frame.FillRect({kBorder, kBorder, kBorder + ClientWidth(), kBorder + ClientHeight()});
    FImpl.Canvas.SetTarget(ui::SurfaceTarget(kBorder, kBorder, ClientWidth(), ClientHeight()));
    bool focused = Fl::focus() == this;
    int count = static_cast<int>(FImpl.Items.size());
    for (int i = FImpl.TopIndex; i < count && i <= FImpl.TopIndex + Rows(); ++i) {
      TRect rect = FOwner.ItemRect(i);
      TOwnerDrawState state = 0;
      if (i == FImpl.ItemIndex) state |= odSelected;
      if (!enabled) state |= odDisabled;
      if (focused && i == FImpl.ItemIndex) state |= odFocused;
      DrawItem(i, rect, state);
    }
    FImpl.Canvas.SetTarget(nullptr);
    fl_end_offscreen();
    fl_copy_offscreen(x(), y(), w(), h(), offscreen, 0, 0);
    fl_delete_offscreen(offscreen);
    if (FScroll->visible()) draw_child(*FScroll);
  }

  void DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    TCanvas& canvas = FImpl.Canvas;
    const TFont& font = FImpl.Font;
    canvas.Font = TCanvasFont{font.Name, font.Height, clWindowText, font.Bold, false};
    bool selected = state & odSelected;
    canvas.BrushColor = selected ? clHighlight : FOwner.Color;
    canvas.Font.Color = selected ? clHighlightText : clWindowText;
    if (FImpl.Style == TListBoxStyle::lbOwnerDrawFixed && FOwner.OnDrawItem) {
      ui::Guard([&] { FOwner.OnDrawItem(&FOwner, index, rect, state); });
    } else {
      if (state & odDisabled) canvas.Font.Color = clGrayText;
      canvas.FillRect(rect);
      const String& text = FImpl.Items[static_cast<size_t>(index)];
      canvas.TextOut(rect.Left + 2,
                     rect.Top + (rect.Bottom - rect.Top - canvas.TextHeight(text)) / 2, text);
    }
    if (state & odFocused) ui::Guard([&] { canvas.DrawFocusRect(rect); });
  }

  int handle(int event) override {
    switch (event) {
      case FL_PUSH: {
        if (FScroll->visible() && Fl::event_inside(FScroll)) return Fl_Group::handle(event);
        if (Fl::visible_focus()) take_focus();
        int row = (Fl::event_y() - y() - kBorder) / std::max(1, FImpl.ItemHeight) + FImpl.TopIndex;
        if (row >= 0 && row < static_cast<int>(FImpl.Items.size())) {
          Select(row);
          if (Fl::event_clicks() > 0 && FOwner.OnDblClick) {
            Fl::event_clicks(0);
            ui::Guard([this] { FOwner.OnDblClick(&FOwner); });
          }
        }
        return 1;
      }
      case FL_MOUSEWHEEL:
        FImpl.TopIndex += Fl::event_dy() * 3;
        Update();
        return 1;
      case FL_FOCUS:
      case FL_UNFOCUS:
        redraw();
        return 1;
      case FL_KEYBOARD: {
        const int count = static_cast<int>(FImpl.Items.size());
        const auto index = ui::ListKeyTarget(Fl::event_key(), FImpl.ItemIndex, count, Rows());
        if (!index) return Fl_Group::handle(event);
        if (count > 0) Select(*index);
        return 1;
      }
      default:
        return Fl_Group::handle(event);
    }
  }

  void Select(int index) {
    bool changed = index != FImpl.ItemIndex;
    FImpl.ItemIndex = index;
    ScrollIntoView(index);
    if (changed) ui::Guard([this] { FOwner.Click(); });
  }

  void resize(int x, int y, int w, int h) override {
    Fl_Widget::resize(x, y, w, h);
    Update();
  }

 private:
  TCustomListBox& FOwner;
  ListImpl& FImpl;
  Fl_Scrollbar* FScroll;
};

ListImpl::ListImpl(TCustomListBox* owner, TForm* form) : TControl::Impl(owner, form) {
  List = new ListWidget(*owner, *this);
  Widget = List;
  Font = TFont{"MS Sans Serif", 11, false, clBlack};
}

ListImpl& ImplOf(const std::unique_ptr<TControl::Impl>& impl) {
  return static_cast<ListImpl&>(*impl);
}

}  // namespace

TCustomListBox::TCustomListBox(TForm* owner) : TControl(std::make_unique<ListImpl>(this, owner)) {
  ui::AttachControl(owner, this);
}
TCustomListBox::~TCustomListBox() = default;

TListBoxStyle TCustomListBox::Style() const { return ImplOf(FImpl).Style; }
void TCustomListBox::Style(TListBoxStyle style) {
  ImplOf(FImpl).Style = style;
  FImpl->Widget->redraw();
}
int TCustomListBox::ItemHeight() const { return ImplOf(FImpl).ItemHeight; }
void TCustomListBox::ItemHeight(int height) {
  ImplOf(FImpl).ItemHeight = std::max(1, height);
  ImplOf(FImpl).List->Update();
}
std::vector<String>& TCustomListBox::Items() { return ImplOf(FImpl).Items; }
void TCustomListBox::ItemsChanged() { ImplOf(FImpl).List->Update(); }
int TCustomListBox::ItemIndex() const { return ImplOf(FImpl).ItemIndex; }
void TCustomListBox::ItemIndex(int index) {
  ListImpl& impl = ImplOf(FImpl);
  impl.ItemIndex = index >= 0 && index < static_cast<int>(impl.Items.size()) ? index : -1;
  impl.List->ScrollIntoView(impl.ItemIndex);
}
int TCustomListBox::TopIndex() const { return ImplOf(FImpl).TopIndex; }
void TCustomListBox::TopIndex(int index) {
  ImplOf(FImpl).TopIndex = index;
  ImplOf(FImpl).List->Update();
}
TCanvas& TCustomListBox::Canvas() { return ImplOf(FImpl).Canvas; }

TRect TCustomListBox::ItemRect(int index) const {
  const ListImpl& impl = ImplOf(FImpl);
  int top = (index - impl.TopIndex) * impl.ItemHeight;
  return {0, top, impl.List->ClientWidth(), top + impl.ItemHeight};
}

}  // namespace qv
