#include "platform/ui/private/MessageDialog.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/private/NativeShow.h"

namespace qv::ui {

namespace {

struct ButtonChoice {
  const char* Label;
  int Answer;
};

// The buttons of a button set, and the answer of Escape (0 = Escape does
// nothing): Cancel where there is one, OK when it stands alone.
std::vector<ButtonChoice> ButtonsOf(std::uint32_t flags, int& escapeAnswer) {
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
      escapeAnswer = IDCANCEL;
      return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_YESNO:
      escapeAnswer = 0;
      return {{"&Yes", IDYES}, {"&No", IDNO}};
    default:
      escapeAnswer = IDOK;
      return {{"OK", IDOK}};
  }
}

const char* IconOf(std::uint32_t flags, Fl_Color& color) {
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      color = FL_RED;
      return "X";
    case MB_ICONQUESTION:
      color = FL_BLUE;
      return "?";
    case MB_ICONWARNING:
      color = FL_DARK_YELLOW;
      return "!";
    case MB_ICONINFORMATION:
      color = FL_BLUE;
      return "i";
    default:
      return nullptr;
  }
}

// The message text, drawn as it is: no "@" symbols, no "&" shortcuts.
class TextBox : public Fl_Widget {
 public:
  TextBox(int x, int y, int w, int h, std::string text)
      : Fl_Widget(x, y, w, h), FText(std::move(text)) {}
  void draw() override {
    fl_font(FL_HELVETICA, 14);
    fl_color(FL_FOREGROUND_COLOR);
    fl_draw(FText.c_str(), x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_WRAP | FL_ALIGN_INSIDE,
            nullptr, 0);
  }

 private:
  std::string FText;
};

class DialogWindow : public Fl_Double_Window {
 public:
  DialogWindow(int w, int h, int escapeAnswer)
      : Fl_Double_Window(w, h), FEscapeAnswer(escapeAnswer) {}
  int Answer = 0;
  std::vector<std::pair<Fl_Button*, int>> Buttons;

  int handle(int event) override {
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
      int key = Fl::event_key();
      if (key == FL_Enter || key == FL_KP_Enter) {
        // Enter presses the focused button, as on Windows.
        for (auto& [button, answer] : Buttons)
          if (Fl::focus() == button) return Finish(answer);
        return Finish(Buttons.front().second);
      }
      if (key == FL_Escape) return FEscapeAnswer ? Finish(FEscapeAnswer) : 1;
    }
    return Fl_Double_Window::handle(event);
  }

  int Finish(int answer) {
    Answer = answer;
    hide();
    return 1;
  }
  int EscapeAnswer() const { return FEscapeAnswer; }

 private:
  int FEscapeAnswer;
};

}  // namespace

int ShowMessageDialog(HWND owner, const String& text, const String& caption, std::uint32_t flags) {
  int escapeAnswer = 0;
  std::vector<ButtonChoice> choices = ButtonsOf(flags, escapeAnswer);
  // Over a show of another display system no box of ours could be seen.
  if (NativeShowChosen()) {
    ReportBelowNativeShow(text);
    return escapeAnswer ? escapeAnswer : choices.back().Answer;
  }
  Display* display = DisplayOrNull();
  if (!display) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return escapeAnswer ? escapeAnswer : choices.back().Answer;
  }

  // Size from the text, wrapped at a readable width.
  fl_font(FL_HELVETICA, 14);
  int textW = 440, textH = 0;
  fl_measure(text.c_str(), textW, textH, 0);
  if (textW < 200) textW = 200;
  if (textH < 40) textH = 40;
  Fl_Color iconColor = FL_BLACK;
  const char* icon = IconOf(flags, iconColor);
  const int margin = 16, iconSize = icon ? 44 : 0, buttonW = 90, buttonH = 28;
  int width = margin + iconSize + (icon ? margin : 0) + textW + margin;
  int buttonsW = static_cast<int>(choices.size()) * (buttonW + 8) - 8;
  if (width < buttonsW + 2 * margin) width = buttonsW + 2 * margin;
  int height = margin + std::max(textH, iconSize) + margin + buttonH + margin;

  DialogWindow window(width, height, escapeAnswer);
  window.copy_label(caption.c_str());
  if (icon) {
    auto* box = new Fl_Box(margin, margin, iconSize, iconSize, icon);
    box->box(FL_OVAL_BOX);
    box->color(FL_WHITE);
    box->labelfont(FL_HELVETICA_BOLD);
    box->labelsize(28);
    box->labelcolor(iconColor);
  }
  new TextBox(margin + iconSize + (icon ? margin : 0), margin, textW, std::max(textH, iconSize),
              text);
  int bx = (width - buttonsW) / 2, by = height - margin - buttonH;
  for (const auto& choice : choices) {
    auto* button = new Fl_Button(bx, by, buttonW, buttonH, choice.Label);
    button->callback(
        [](Fl_Widget* widget, void* answer) {
          static_cast<DialogWindow*>(widget->window())
              ->Finish(static_cast<int>(reinterpret_cast<std::intptr_t>(answer)));
        },
        reinterpret_cast<void*>(static_cast<std::intptr_t>(choice.Answer)));
    window.Buttons.emplace_back(button, choice.Answer);
    bx += buttonW + 8;
  }
  window.end();
  // The window manager's close button answers as Escape; without an
  // Escape answer (Yes and No) the box stays.
  window.callback([](Fl_Widget* widget, void*) {
    auto* dialog = static_cast<DialogWindow*>(widget);
    if (dialog->EscapeAnswer()) dialog->Finish(dialog->EscapeAnswer());
  });
  // A box that leaves the input to the other windows (MB_NOFOCUS) only
  // stays above them; any other box is modal and takes the keyboard.
  const bool takesInput = (flags & MB_NOFOCUS) == 0;
  if (takesInput)
    window.set_modal();
  else
    window.set_non_modal();
  window.hotspot(&window);

  std::optional<KeyboardGrabPause> pause;
  if (takesInput) pause.emplace();
  window.show();
  Window xid = fl_xid(&window);
  SetWindowPid(xid);
  if (owner != 0) Trapped([&] { return XSetTransientForHint(display, xid, owner) != 0; });
  // Above the show's window, which covers the screen.
  SetNetWmState(xid, {"_NET_WM_STATE_ABOVE"});
  XRaiseWindow(display, xid);
  XFlush(display);
  WaitUntilViewable(display, xid);
  if (takesInput) {
    FocusWindow(display, xid);
    window.Buttons.front().first->take_focus();
  } else {
    // The pointer goes through the box except over its buttons: moves and
    // clicks reach the window beneath (the box opens under the pointer).
    std::vector<XRectangle> buttons;
    for (const auto& [button, answer] : window.Buttons)
      buttons.push_back({static_cast<short>(button->x()), static_cast<short>(button->y()),
                         static_cast<unsigned short>(button->w()),
                         static_cast<unsigned short>(button->h())});
    int eventBase = 0, errorBase = 0;
    if (XShapeQueryExtension(display, &eventBase, &errorBase))
      XShapeCombineRectangles(display, xid, ShapeInput, 0, 0, buttons.data(),
                              static_cast<int>(buttons.size()), ShapeSet, Unsorted);
    XFlush(display);
  }
  // A request to end the program ends the box too, as the system's box
  // ends on its thread's quit message.
  while (window.shown() && !QuitRequested()) Fl::wait();
  window.hide();
  XSync(display, False);  // the box is gone from the screen when the call returns
  return window.Answer ? window.Answer : (escapeAnswer ? escapeAnswer : choices.back().Answer);
}

}  // namespace qv::ui
