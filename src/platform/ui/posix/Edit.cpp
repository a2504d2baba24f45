/*
 * A single-line edit made of an FLTK input inside a sunken group. EditFrame draws the border and
 * background. EditInput, set two pixels in, holds the text and passes keys, paste and focus
 * changes through EditAccess gates and handlers before FLTK's own handling. EditImpl owns both
 * widgets: the frame is the control's widget and the input is its focus widget. Place refits the
 * input and must run after each change of size or right inset. TCustomEdit reads and writes the
 * input directly, and text changes raise OnChange through the input's callback.
 */
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>

#include "platform/ui/StdCtrls.h"
// After the form library's headers: Xlib's macros (KeyPress ...) stay out of them.
#include "platform/ui/KeyCodes.h"
#include "platform/ui/posix/FltkCanvas.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/private/ControlDefaults.h"
#include "platform/ui/private/EditAccess.h"
#include "platform/ui/private/FormParts.h"

namespace qv {

namespace {

// Only the left mouse button is reported among the buttons.
TShiftState ShiftNow() {
  TShiftState shift = 0;
  int state = Fl::event_state();
  if (state & FL_SHIFT) shift |= ssShift;
  if (state & FL_ALT) shift |= ssAlt;
  if (state & FL_CTRL) shift |= ssCtrl;
  if (state & FL_BUTTON1) shift |= ssLeft;
  return shift;
}

class EditInput : public Fl_Input {
 public:
  EditInput(TCustomEdit& edit) : Fl_Input(2, 2, 10, 10), FEdit(edit) {
    box(FL_FLAT_BOX);
    // The callback runs on every edit. The Text setter and CutToClipboard call do_callback
    // themselves, so those changes raise OnChange too.
    when(FL_WHEN_CHANGED);
    callback(
        [](Fl_Widget*, void* self) {
          auto* edit = static_cast<TCustomEdit*>(self);
          ui::RaiseEvent(edit->OnChange, edit);
        },
        &edit);
  }

  int handle(int event) override {
    switch (event) {
      case FL_KEYBOARD:
        return Key();
      case FL_PASTE:
        // A refused paste still returns 1, so the event is used up and nothing is inserted.
        if (!EditAccess::PasteAllowed(FEdit)) return 1;
        return Fl_Input::handle(event);
      case FL_FOCUS: {
        // A focus gained by a click keeps the caret where the click put it. Only a keyboard focus
        // with AutoSelect selects everything: the caret goes to the end and the mark to 0.
        bool byMouse = Fl::event() == FL_PUSH;
        int result = Fl_Input::handle(event);
        if (FEdit.AutoSelect && !byMouse) position(size(), 0);
        ui::Guard([this] { EditAccess::Enter(FEdit); });
        return result;
      }
      case FL_UNFOCUS: {
        int result = Fl_Input::handle(event);
        ui::Guard([this] { EditAccess::Exit(FEdit); });
        return result;
      }
      default:
        return Fl_Input::handle(event);
    }
  }

  void draw() override {
    const TFont& font = FEdit.Font();
    textfont(ui::FontIndex(font));
    textsize(font.Height);
    bool enabled = active_r();
    color(ui::FlColor(enabled ? clWindow : clBtnFace));
    textcolor(ui::FlColor(enabled ? clWindowText : clGrayText));
    selection_color(ui::FlColor(clHighlight));
    Fl_Input::draw();
  }

 private:
  // The order is: the KeyDown handler, Tab left to the form, Enter and Escape offered to the
  // dialog buttons, the clipboard gate, Up and Down swallowed, and then the character through
  // KeyPressed.
  int Key() {
    int fltkKey = Fl::event_key();
    TShiftState shift = ShiftNow();
    std::uint16_t key = VirtualKeyFromKeysym(static_cast<unsigned>(fltkKey));
    if (key) {
      bool ok = ui::Guard([&] { EditAccess::KeyDown(FEdit, key, shift); });
      // When Guard reports false or the handler cleared key to 0, the key is consumed and goes no
      // further.
      if (!ok || key == 0) return 1;
    }
    if (fltkKey == FL_Tab) return 0;  // the form moves the focus
    if (key == VK_RETURN || key == VK_ESCAPE) {
      if (ui::PressDialogKey(FEdit.Internals().Form, key)) return 1;
    }
    // Clipboard keys go through the gates.
    bool ctrl = shift & ssCtrl;
    // Ctrl+X and Shift+Delete both cut, so both must pass CutAllowed.
    if ((ctrl && (fltkKey == 'x' || fltkKey == 'X')) ||
        ((shift & ssShift) && fltkKey == FL_Delete)) {
      if (!EditAccess::CutAllowed(FEdit)) return 1;
      return Fl_Input::handle(FL_KEYBOARD);
    }
    if (fltkKey == FL_Up || fltkKey == FL_Down) return 1;  // a single line: nothing to move to
    char ch = 0;
    // Backspace, Enter and Escape become the control characters 8, 13 and 27, so KeyPressed sees
    // them as characters.
    if (fltkKey == FL_BackSpace)
      ch = 8;
    else if (fltkKey == FL_Enter || fltkKey == FL_KP_Enter)
      ch = 13;
    else if (fltkKey == FL_Escape)
      ch = 27;
    else if (Fl::event_length() == 1)
      ch = Fl::event_text()[0];
    if (!ch) return Fl_Input::handle(FL_KEYBOARD);
    char original = ch;
    bool ok = ui::Guard([&] { EditAccess::KeyPressed(FEdit, ch); });
    if (!ok || ch == 0) return 1;
    // Enter and Escape that survive KeyPressed are still not given to the input.
    if (ch == 13 || ch == 27) return 1;  // a single line takes neither
    // A handler that swapped in another printable character gets it typed in place of the
    // selection. For example, 'a' turned into 'A' puts 'A' at the caret, unless the edit is
    // read-only.
    if (ch != original && static_cast<unsigned char>(ch) >= 32) {
      if (readonly()) return 1;
      replace(position(), mark(), &ch, 1);
      do_callback();
      return 1;
    }
    return Fl_Input::handle(FL_KEYBOARD);
  }

  TCustomEdit& FEdit;
};

class EditFrame : public Fl_Group {
 public:
  EditFrame() : Fl_Group(0, 0, ui::kEditDefaults.Width, ui::kEditDefaults.Height) {
    box(FL_DOWN_BOX);
    // The group does not stretch its children itself; Place sizes the input instead.
    resizable(nullptr);
    end();
  }
  void draw() override {
    color(ui::FlColor(active_r() ? clWindow : clBtnFace));
    Fl_Group::draw();
  }
};

struct EditImpl : TControl::Impl {
  EditImpl(TCustomEdit* edit, TForm* form) : TControl::Impl(edit, form) {
    Frame = new EditFrame();
    Input = new EditInput(*edit);
    Frame->add(Input);
    Widget = Frame;
    Font = ui::kEditDefaults.Font;
  }
  bool Passive() const override { return false; }
  Fl_Widget* FocusWidget() override { return Input; }
  void Place() {
    // The input sits 2 pixels in on each side and stops RightInset short on the right. A 100x24
    // frame with an inset of 20 gives a 76x20 input; max(0, ...) keeps tiny frames from giving
    // negative sizes.
    Input->resize(Frame->x() + 2, Frame->y() + 2, std::max(0, Frame->w() - 4 - RightInset),
                  std::max(0, Frame->h() - 4));
  }
  EditFrame* Frame;
  EditInput* Input;
  int RightInset = 0;
};

// The static cast holds because every TCustomEdit constructs an EditImpl.
EditImpl& ImplOf(const std::unique_ptr<TControl::Impl>& impl) {
  return static_cast<EditImpl&>(*impl);
}

}  // namespace

TCustomEdit::TCustomEdit(TForm* owner) : TCustomEdit(owner, false) {}
TCustomEdit::TCustomEdit(TForm* owner, bool) : TControl(std::make_unique<EditImpl>(this, owner)) {
  ui::AttachControl(owner, this);
  // Fits the input to the frame's default size right away.
  ImplOf(FImpl).Place();
}
TCustomEdit::~TCustomEdit() = default;

String TCustomEdit::Text() const { return ImplOf(FImpl).Input->value(); }
void TCustomEdit::Text(const String& text) {
  EditInput* input = ImplOf(FImpl).Input;
  // Setting the same text again raises no OnChange.
  if (text == input->value()) return;
  input->value(text.c_str(), static_cast<int>(text.size()));
  input->do_callback();
}
int TCustomEdit::SelStart() const {
  EditInput* input = ImplOf(FImpl).Input;
  // The mark may lie before or after the caret, so the start is the smaller of the two.
  return std::min(input->position(), input->mark());
}
int TCustomEdit::SelLength() const {
  EditInput* input = ImplOf(FImpl).Input;
  return std::abs(input->position() - input->mark());
}
void TCustomEdit::SelectAll() {
  EditInput* input = ImplOf(FImpl).Input;
  input->position(input->size(), 0);
}
bool TCustomEdit::ReadOnly() const { return ImplOf(FImpl).Input->readonly() != 0; }
void TCustomEdit::ReadOnly(bool readOnly) { ImplOf(FImpl).Input->readonly(readOnly ? 1 : 0); }
int TCustomEdit::MaxLength() const {
  int size = ImplOf(FImpl).Input->maximum_size();
  // 32767 stands for no limit and is reported as 0; setting 0 or less restores it.
  return size >= 32767 ? 0 : size;
}
void TCustomEdit::MaxLength(int length) {
  ImplOf(FImpl).Input->maximum_size(length <= 0 ? 32767 : length);
}

void TCustomEdit::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  ImplOf(FImpl).Place();
}

void TCustomEdit::TextAreaRightInset(int pixels) {
  ImplOf(FImpl).RightInset = std::max(0, pixels);
  ImplOf(FImpl).Place();
  FImpl->Widget->redraw();
}

void TCustomEdit::AddChild(TControl& child) { ImplOf(FImpl).Frame->add(child.Internals().Widget); }

void TCustomEdit::PasteFromClipboard() {
  if (PasteAllowed()) Fl::paste(*ImplOf(FImpl).Input, 1);
}
void TCustomEdit::CutToClipboard() {
  if (!CutAllowed()) return;
  EditInput* input = ImplOf(FImpl).Input;
  // Only a selection that was copied is cut; the callback, and so OnChange, runs either way.
  if (input->copy(1)) input->cut();
  input->do_callback();
}

}  // namespace qv
