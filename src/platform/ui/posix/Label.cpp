/*
 * Draws a label's caption for FLTK. LabelWidget renders the form's colour, the caption in the
 * label's font and alignment, and any underline into an off-screen pixmap, then hands that pixmap
 * to a copy step: either to its own window or, with XCopyArea, into another program's window.
 * FltkLabel::PaintNow picks the route at the moment of painting. A native show is only told its
 * controls changed. A form with a target window gets the copy there. A locked window defers the
 * paint, and otherwise the widget draws straight into its shown window.
 */
#include <FL/fl_draw.H>

#include <string>
#include <vector>

#include "platform/ui/private/FormParts.h"
#include "platform/ui/private/ItemControls.h"
#include "platform/ui/private/NativeShow.h"

namespace qv {

namespace {

// The label's text with its line breaks (CR LF, lone CR or LF) as FLTK's.
std::string FltkLines(const String& text) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines += '\n';
      // Example: "a\r\nb\rc" becomes "a\nb\nc"; a CR followed by LF counts as one break because i
      // is moved past the LF.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  return lines;
}

class LabelWidget : public Fl_Widget {
 public:
  explicit LabelWidget(TLabel& label) : Fl_Widget(0, 0, 100, 20), FLabel(label) {}

  // Composed off screen and copied in one piece, so a repaint never shows
  // the background without the text.
  void draw() override {
    Compose([this](Fl_Offscreen offscreen) {
      fl_copy_offscreen(x(), y(), w(), h(), offscreen, 0, 0);
    });
  }

  // The same picture copied into another program's window.
  void DrawInto(Window target) {
    // Nothing of ours was ever made current: the drawing context is made here.
    if (!fl_gc) fl_gc = XCreateGC(fl_display, RootWindow(fl_display, fl_screen), 0, nullptr);
    Compose([&](Fl_Offscreen offscreen) {
      ui::Trapped([&] {
        XCopyArea(fl_display, offscreen, target, fl_gc, 0, 0, static_cast<unsigned>(w()),
                  static_cast<unsigned>(h()), x(), y());
        return true;
      });
    });
  }

 private:
  template <typename Copy>
  void Compose(Copy copy) {
    // A zero or negative size would give an empty pixmap, so nothing is drawn and the copy
    // callback is never run.
    if (w() <= 0 || h() <= 0) return;
    Fl_Offscreen offscreen = fl_create_offscreen(w(), h());
    fl_begin_offscreen(offscreen);
    TForm* form = FLabel.Internals().Form;
    // The background is the form's colour, or black when the label has no form.
    fl_color(ui::ColorOf(form ? form->Color() : clBlack));
    fl_rectf(0, 0, w(), h());
    const TFont& font = FLabel.Font();
    fl_font(ui::FontIndex(font), font.Height);
    fl_color(ui::ColorOf(font.Color));
    Fl_Align align = FLabel.Alignment == TAlignment::taCenter        ? FL_ALIGN_CENTER
                     : FLabel.Alignment == TAlignment::taRightJustify ? FL_ALIGN_RIGHT
                                                                       : FL_ALIGN_LEFT;
    // Only tlCenter centres the text vertically; every other layout aligns it to the top.
    align |= FLabel.Layout == TTextLayout::tlCenter ? 0 : FL_ALIGN_TOP;
    std::string lines = FltkLines(FLabel.Caption());
    // Symbols off: an "@" in a file name is text.
    fl_draw(lines.c_str(), 0, 0, w(), h(), align | FL_ALIGN_INSIDE, nullptr, 0);
    // Runs while the offscreen is still current and the font is still set, so the rules land in
    // the same picture with the same metrics.
    if (font.Underline) Underline(lines);
    fl_end_offscreen();
    // The pixmap is deleted only after the copy callback has used it.
    copy(offscreen);
    fl_delete_offscreen(offscreen);
  }

  // A line under each line of text, where fl_draw put it.
  void Underline(const std::string& lines) {
    // Starts with one empty line, so text with n breaks gives n+1 lines and an empty caption gives
    // one empty line.
    std::vector<std::string> each(1);
    for (char c : lines) {
      if (c == '\n')
        each.emplace_back();
      else
        each.back() += c;
    }
    int lineHeight = fl_height();
    int total = lineHeight * static_cast<int>(each.size());
    // Example: h 40, two lines of height 14, not tlTop: the block starts at (40 - 28) / 2 = 6.
    int top = FLabel.Layout == TTextLayout::tlTop ? 0 : (h() - total) / 2;
    for (size_t i = 0; i < each.size(); ++i) {
      int width = static_cast<int>(fl_width(each[i].c_str()) + 0.5);
      int left = FLabel.Alignment == TAlignment::taCenter        ? (w() - width) / 2
                 : FLabel.Alignment == TAlignment::taRightJustify ? w() - width
                                                                  : 0;
      // Example: top 6, line height 14, descent 3, second line (i 1): 6 + 14 + 14 - 3 = 31, and
      // the rule is drawn at 32, one pixel below the baseline.
      int baseline = top + static_cast<int>(i) * lineHeight + lineHeight - fl_descent();
      // Empty lines get no rule.
      if (width > 0) fl_xyline(left, baseline + 1, left + width - 1);
    }
  }

  TLabel& FLabel;
};

struct FltkLabel : ui::LabelImpl {
  FltkLabel(TLabel* label, TForm* form) : ui::LabelImpl(label, form) {
    Widget = new LabelWidget(*label);
  }
  void PaintNow() override {
    // A native show repaints the controls itself, so nothing is drawn here.
    if (ui::NativeShow* show = ui::NativeShowOf(Form)) {
      show->ControlsChanged();
      return;
    }
    // With a target window the picture goes into that window, and only while the widget is
    // visible.
    if (const HWND target = Form->TargetWindow()) {
      if (Widget->visible()) static_cast<LabelWidget*>(Widget)->DrawInto(target);
      return;
    }
    Fl_Window* window = Widget->window();
    // Nothing is painted until the window is shown and the widget and all its parents are visible.
    if (!window || !window->shown() || !Widget->visible_r()) return;
    // A window id of 0 never counts as locked; while this window is locked, the paint is queued
    // for the owner instead.
    if (ui::LockedWindow() != 0 && ui::LockedWindow() == fl_xid(window)) {
      ui::DeferPaint(*Owner);
      return;
    }
    // make_current sets the drawing context to this window, which draw's offscreen copy needs.
    // XFlush sends the copy out at once rather than at the next pass of the event loop.
    window->make_current();
    static_cast<LabelWidget*>(Widget)->draw();
    XFlush(fl_display);
  }
};

}  // namespace

std::unique_ptr<ui::LabelImpl> ui::NewLabel(TLabel* owner, TForm* form) {
  return std::make_unique<FltkLabel>(owner, form);
}

}  // namespace qv
