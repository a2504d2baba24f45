#include <FL/Fl_Button.H>
#include <FL/Fl_Tooltip.H>
#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>

#include "platform/ui/KeyCodes.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/private/FormParts.h"
#include "platform/ui/private/NativeShow.h"

namespace qv {

namespace {

TShiftState ShiftOf(int state) {
  TShiftState shift = 0;
  if (state & FL_SHIFT) shift |= ssShift;
  if (state & FL_ALT) shift |= ssAlt;
  if (state & FL_CTRL) shift |= ssCtrl;
  if (state & FL_BUTTON1) shift |= ssLeft;
  return shift;
}

TControl* ControlOf(Fl_Widget* widget) {
  return widget ? static_cast<TControl*>(widget->user_data()) : nullptr;
}

// The form's window: turns FLTK's events into the form library's.
class FormWindow : public Fl_Window {
 public:
  FormWindow(TForm& form) : Fl_Window(0, 0, 320, 240), FForm(form) {
    end();  // controls are added explicitly
    user_data(static_cast<TControl*>(&form));
    callback([](Fl_Widget* widget, void*) {
      // The window manager's close button: the form library's Close.
      TForm* form = ControlOf(widget) ? static_cast<TForm*>(ControlOf(widget)) : nullptr;
      if (form) form->Close();
    });
  }

  int handle(int event) override {
    switch (event) {
      case FL_KEYBOARD:
      case FL_SHORTCUT:
        // Tab moves the focus among the controls that take it.
        if (event == FL_KEYBOARD && Fl::event_key() == FL_Tab && Fl::focus() && Fl::focus() != this &&
            Fl::focus()->window() == this)
          return Fl_Window::handle(event);
        return DispatchKey() ? 1 : Fl_Window::handle(event);
      case FL_FOCUS:
      case FL_UNFOCUS:
        Fl_Window::handle(event);
        return 1;
      case FL_ENTER:
      case FL_LEAVE:
        Fl_Window::handle(event);
        return 1;
      case FL_PUSH: {
        TControl* target = ControlAt(Fl::event_x(), Fl::event_y());
        if (target && !target->Internals().Passive()) return Fl_Window::handle(event);
        if (target && !target->Enabled()) target = nullptr;
        FPressed = target ? target : &FForm;
        return 1;
      }
      case FL_RELEASE: {
        if (!FPressed) return Fl_Window::handle(event);
        TControl* pressed = FPressed;
        FPressed = nullptr;
        TControl* target = ControlAt(Fl::event_x(), Fl::event_y());
        if (!target) target = &FForm;
        if (target == pressed && pressed->Enabled()) ui::Guard([pressed] { pressed->Click(); });
        return 1;
      }
      case FL_MOVE:
      case FL_DRAG:
        TrackHover();
        // Each motion the server reported, in order; a move FLTK reports
        // without one (a focus change) is none.
        return DeliverMoves() ? Fl_Window::handle(event) : 1;
      default:
        return Fl_Window::handle(event);
    }
  }

  // FLTK repaints only the controls that asked for it. A control that lies
  // under others (the page control under its pages' controls) paints over
  // them when it repaints alone, so every visible control above a damaged
  // one and overlapping it is repainted after it, in the same pass.
  // Controls whose look follows the focus elsewhere (which button Enter
  // presses) are repainted as well once the focus has moved.
  void flush() override {
    if (Fl::focus() != FPaintedFocus) {
      FPaintedFocus = Fl::focus();
      for (int i = 0; i < children(); ++i) {
        TControl* control = ControlOf(child(i));
        if (control && child(i)->visible() && control->Internals().ShowsFocusElsewhere())
          child(i)->damage(FL_DAMAGE_ALL);
      }
    }
    for (int i = 0; i < children(); ++i) {
      Fl_Widget* lower = child(i);
      if (!lower->visible() || !lower->damage()) continue;
      for (int j = i + 1; j < children(); ++j) {
        Fl_Widget* upper = child(j);
        if (upper->visible() && upper->damage() != FL_DAMAGE_ALL && Overlap(*lower, *upper))
          upper->damage(FL_DAMAGE_ALL);
      }
    }
    Fl_Window::flush();
  }

  static bool Overlap(const Fl_Widget& a, const Fl_Widget& b) {
    return a.x() < b.x() + b.w() && b.x() < a.x() + a.w() && a.y() < b.y() + b.h() &&
           b.y() < a.y() + a.h();
  }

  // Hands the pending pointer motions to the controls under them (or the
  // form); true when one was over a control that FLTK handles itself.
  bool DeliverMoves() {
    bool passOn = false;
    TShiftState shift = ShiftOf(Fl::event_state());
    for (const auto& motion : ui::TakePointerMotions(fl_xid(this))) {
      // A pressed control follows the pointer until release, as with a
      // captured mouse.
      TControl* target = FPressed ? FPressed : ControlAt(motion.X, motion.Y);
      if (target && !target->Internals().Passive()) {
        passOn = true;
        continue;
      }
      if (!target) target = &FForm;
      if (!target->OnMouseMove) continue;
      int x = motion.X - (target == &FForm ? 0 : target->Left());
      int y = motion.Y - (target == &FForm ? 0 : target->Top());
      ui::Guard([target, shift, x, y] { target->OnMouseMove(target, shift, x, y); });
    }
    return passOn;
  }

  // A window that appears under the pointer gets a move at the pointer's
  // place, from the loop, as on the system the program was made for.
  void MoveUnderPointer() {
    Window root, child;
    int rootX, rootY, x, y;
    unsigned mask;
    if (!XQueryPointer(fl_display, fl_xid(this), &root, &child, &rootX, &rootY, &x, &y, &mask))
      return;
    if (x < 0 || y < 0 || x >= w() || y >= h()) return;
    ui::QueuePointerMotion(fl_xid(this), x, y);
    Fl::add_timeout(0.0, DeliverQueuedMoves, this);
  }
  static void DeliverQueuedMoves(void* window) { static_cast<FormWindow*>(window)->DeliverMoves(); }
  ~FormWindow() override { Fl::remove_timeout(DeliverQueuedMoves, this); }

  // The topmost visible control under a point in client coordinates.
  TControl* ControlAt(int x, int y) {
    for (int i = children() - 1; i >= 0; --i) {
      Fl_Widget* child = this->child(i);
      if (child->visible() && x >= child->x() && x < child->x() + child->w() && y >= child->y() &&
          y < child->y() + child->h())
        return ControlOf(child);
    }
    return nullptr;
  }

  void Forget(TControl* control) {
    if (FPressed == control) FPressed = nullptr;
    if (FHovered == control) FHovered = nullptr;
  }

  // Enter presses the focused button, else the default one; Escape the
  // cancel button. False when no button took the key.
  bool PressDialogButton(std::uint16_t key) {
    if (key == VK_RETURN) {
      Fl_Widget* focus = Fl::focus();
      if (focus && focus->window() == this && dynamic_cast<Fl_Button*>(focus)) {
        focus->do_callback();
        return true;
      }
    }
    for (int i = 0; i < children(); ++i) {
      auto* button = dynamic_cast<TButton*>(ControlOf(child(i)));
      if (button && child(i)->visible() && child(i)->active() &&
          (key == VK_RETURN ? button->Default : button->Cancel)) {
        child(i)->do_callback();
        return true;
      }
    }
    return false;
  }

 private:
  bool DispatchKey() {
    std::uint16_t key = VirtualKeyFromKeysym(static_cast<unsigned>(Fl::event_key()));
    if (key == 0) return false;
    TShiftState shift = ShiftOf(Fl::event_state());
    TForm* form = &FForm;
    if (form->KeyPreview && form->OnKeyDown) {
      ui::Guard([form, &key, shift] { form->OnKeyDown(form, key, shift); });
      if (key == 0) return true;
    }
    // The key goes to the focused control: the visible control that takes
    // the focus (the picture view), else the form itself.
    TControl* focused = nullptr;
    for (int i = 0; i < children() && !focused; ++i) {
      TControl* control = ControlOf(child(i));
      if (control && child(i)->visible() && control->Internals().TakesFocus()) focused = control;
    }
    if (focused) {
      if (focused->OnKeyDown)
        ui::Guard([focused, &key, shift] { focused->OnKeyDown(focused, key, shift); });
    } else if (!form->KeyPreview && form->OnKeyDown) {
      ui::Guard([form, &key, shift] { form->OnKeyDown(form, key, shift); });
    }
    if (key == VK_RETURN || key == VK_ESCAPE) PressDialogButton(key);
    return true;
  }

  // The pointer's shape and the tooltip of the passive control under the
  // pointer (labels), which FLTK does not see.
  void TrackHover() {
    TControl* target = ControlAt(Fl::event_x(), Fl::event_y());
    if (target == FHovered) return;
    FHovered = target;
    ui::SetHoverCursor(FForm, target ? target->Cursor : TCursor::crDefault);
    if (target && target->Internals().Passive()) Fl_Tooltip::enter(target->Internals().Widget);
    else if (!target) Fl_Tooltip::exit(this);
  }

  TForm& FForm;
  const Fl_Widget* FPaintedFocus = nullptr;  // the focus at the last paint (only compared)
  TControl* FPressed = nullptr;
  TControl* FHovered = nullptr;
};

struct FormImpl : TControl::Impl {
  explicit FormImpl(TForm* form) : TControl::Impl(form, form) {
    Window = new FormWindow(*form);
    Widget = Window;
    Window->color(FL_BLACK);
    Font = TFont{"Tahoma", 11, false, clBlack};
  }
  FormWindow* Window;
  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
  TFormStyle FormStyle = TFormStyle::fsNormal;
  TColor Color = clBlack;
  std::vector<TObject*> Components;  // owned; each removes itself when freed first
  bool OwnsKeyboard = false;
  HWND Target = 0;  // another program's window the controls draw into
  void PaintNow() override {
    Window->redraw();
    Fl::flush();
  }
};

FormImpl& FormOf(TForm& form) { return static_cast<FormImpl&>(form.Internals()); }

}  // namespace

namespace ui {

std::vector<TObject*>& ComponentsOf(TForm& form) { return FormOf(form).Components; }

void AttachControl(TForm* owner, TControl* control) {
  Fl_Widget* widget = control->Internals().Widget;
  widget->user_data(control);
  FormImpl& form = FormOf(*owner);
  form.Window->add(widget);
  AttachComponent(owner, control);
}

bool PressDialogKey(TForm* form, std::uint16_t key) {
  return form && FormOf(*form).Window->PressDialogButton(key);
}

void DetachControl(TControl* control) {
  TForm* owner = control->Internals().Form;
  if (!owner || owner == control) return;
  DetachComponent(owner, control);
  FormImpl& form = FormOf(*owner);
  form.Window->Forget(control);
  form.Window->remove(control->Internals().Widget);
}

}  // namespace ui

// ---- TForm

TForm::TForm() : TControl(std::make_unique<FormImpl>(this)) { ui::RegisterForm(this); }

TForm::~TForm() {
  if (ui::NativeShowOf(this)) ui::HideNatively(*this);
  ui::FreeComponents(*this);
  if (FormOf(*this).OwnsKeyboard) Hide();
  ui::UnregisterForm(this);
}

TFormBorderStyle TForm::BorderStyle() const {
  return FormOf(const_cast<TForm&>(*this)).BorderStyle;
}
void TForm::BorderStyle(TFormBorderStyle style) { FormOf(*this).BorderStyle = style; }
TFormStyle TForm::FormStyle() const { return FormOf(const_cast<TForm&>(*this)).FormStyle; }
void TForm::FormStyle(TFormStyle style) { FormOf(*this).FormStyle = style; }
TColor TForm::Color() const { return FormOf(const_cast<TForm&>(*this)).Color; }
void TForm::Color(TColor color) {
  FormOf(*this).Color = color;
  FormOf(*this).Window->color(ui::ColorOf(color));
  FormOf(*this).Window->redraw();
}
HWND TForm::Handle() {
  FormWindow* window = FormOf(*this).Window;
  return window->shown() ? static_cast<HWND>(fl_xid(window)) : 0;
}

HWND TForm::TargetWindow() const { return FormOf(const_cast<TForm&>(*this)).Target; }
void TForm::TargetWindow(HWND window) {
  FormOf(*this).Target = window;
  ui::NoteForeignWindow(window);
}

bool TForm::Visible() const {
  if (ui::NativeShowOf(this)) return true;
  FormWindow* window = FormOf(const_cast<TForm&>(*this)).Window;
  return window->shown() && window->visible();
}
void TForm::Show() {
  FormImpl& impl = FormOf(*this);
  FormWindow* window = impl.Window;
  // The show's window: borderless and on top of everything, panels
  // included. An override-redirect window is placed by no window manager
  // and gets no task-bar entry; it takes the keyboard itself.
  bool showWindow =
      impl.BorderStyle == TFormBorderStyle::bsNone && impl.FormStyle == TFormStyle::fsStayOnTop;
  // On a desktop of another display system the show is that system's.
  if (showWindow && ui::NativeShowChosen()) {
    if (ui::NativeShowOf(this)) return;
    ui::ShowNatively(*this);
    ui::RaiseEvent(OnShow, this);
    return;
  }
  Display* display = ui::OpenDisplay();
  if (window->shown() && window->visible()) {
    // Already on the screen: only brought to the front, as the form
    // library does; OnShow runs when a form becomes visible.
    window->show();
    return;
  }
  if (!window->shown()) {
    window->copy_label(Caption.c_str());
    if (impl.BorderStyle == TFormBorderStyle::bsNone) window->border(0);
    if (impl.BorderStyle == TFormBorderStyle::bsDialog)
      window->size_range(window->w(), window->h(), window->w(), window->h());
    if (showWindow) window->set_override();
  }
  const int left = window->x(), top = window->y(), width = window->w(), height = window->h();
  window->show();
  Window xid = fl_xid(window);
  // FLTK pulls a new window onto the monitor it overlaps most; a borderless
  // form (the show's, over every monitor) stays exactly where it was put.
  if (impl.BorderStyle == TFormBorderStyle::bsNone)
    XMoveResizeWindow(display, xid, left, top, static_cast<unsigned>(std::max(1, width)),
                      static_cast<unsigned>(std::max(1, height)));
  ui::SetWindowClass(xid);
  ui::SetWindowTitle(xid, Caption);
  // No task-bar entry of its own while the application's window is a tool
  // window, as with the forms of an application on the system it was made for.
  std::vector<std::string> states;
  if (Application && (GetWindowLong(Application->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) {
    states.push_back("_NET_WM_STATE_SKIP_TASKBAR");
    states.push_back("_NET_WM_STATE_SKIP_PAGER");
  }
  if (impl.FormStyle == TFormStyle::fsStayOnTop) states.push_back("_NET_WM_STATE_ABOVE");
  ui::SetNetWmState(xid, states);
  // The process's id last: whoever finds the window by it (a compositor's
  // rules, a test) finds its class and title already there.
  ui::SetWindowPid(xid);
  XFlush(display);

  // Keys go to the window once it is on the screen.
  if (ui::WaitUntilViewable(display, xid)) {
    ui::FocusWindow(display, xid);
    if (showWindow) {
      XGrabKeyboard(display, xid, True, GrabModeAsync, GrabModeAsync, CurrentTime);
      impl.OwnsKeyboard = true;
      ui::SetKeyboardOwner(this);
    }
  }
  Fl::focus(window);
  ui::ApplyCursor(*this);
  window->MoveUnderPointer();
  ui::RaiseEvent(OnShow, this);
}

void TForm::Hide() {
  if (ui::NativeShowOf(this)) {
    ui::HideNatively(*this);
    return;
  }
  FormImpl& impl = FormOf(*this);
  if (impl.OwnsKeyboard && fl_display) {
    XUngrabKeyboard(fl_display, CurrentTime);
    impl.OwnsKeyboard = false;
    ui::SetKeyboardOwner(nullptr);
  }
  impl.Window->hide();
  if (fl_display) XFlush(fl_display);
}

}  // namespace qv
