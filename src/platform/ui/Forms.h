// The form library as the program uses it: the application object, forms,
// the timer, the label, the screen cursor. Built on FLTK; no FLTK type shows
// here, so a Windows build can put the real thing behind the same names.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"

namespace qv {

class TForm;

// Shift state bits of key and mouse events.
using TShiftState = std::uint32_t;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8;

// Key: a virtual-key code (letters as their capital's code); handlers may change it.
using TKeyEvent = std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

enum class TCursor { crDefault, crHourGlass };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TFormBorderStyle { bsNone, bsSizeable, bsDialog };

// The application object. One per process, created by the platform.
class TApplication : public TObject {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  String Title;
  // When false, the main form is not shown when the message loop starts.
  bool ShowMainForm = true;
  // The application's own hidden top-level window.
  HWND Handle();

  // Creates a form: constructs it, then runs its creation handler. The first
  // form created is the main form; closing it ends the message loop.
  template <typename T>
  void CreateForm(T*& reference) {
    auto form = std::make_unique<T>();
    reference = form.get();
    AdoptForm(std::move(form));
  }
  TForm* MainForm() const;

  // Posts a quit request: the loop ends when it next reads its messages;
  // forms not yet shown are never shown.
  void Terminate();
  bool Terminated() const;
  // Runs the message loop until terminated or the main form closes.
  void Run();
  // Handles the pending messages once and returns.
  void ProcessMessages();
  // The default error report: a modal box with the error's text, captioned
  // with the title.
  void ShowException(const std::exception& error);

 private:
  void AdoptForm(std::unique_ptr<TForm> form);
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

extern TApplication* Application;

// Extended window style of the application's own window (GWL_EXSTYLE).
constexpr int GWL_EXSTYLE = -20;
constexpr std::int32_t WS_EX_TOOLWINDOW = 0x80;
std::int32_t SetWindowLong(HWND window, int index, std::int32_t value);
std::int32_t GetWindowLong(HWND window, int index);

// The virtual desktop: every monitor together (SM_XVIRTUALSCREEN ...).
TRect VirtualScreenRect();

// The screen cursor of the program's windows.
class TScreen {
 public:
  TCursor Cursor() const { return FCursor; }
  void Cursor(TCursor cursor);

 private:
  TCursor FCursor = TCursor::crDefault;
};
extern TScreen* Screen;

// The system's cursor display count: the pointer is hidden while it is
// below zero. Returns the new count.
int ShowCursor(bool show);

// While a window is locked, nothing drawn in it reaches the screen; unlocking
// (window 0) presents what changed in one piece.
bool LockWindowUpdate(HWND window);

}  // namespace qv
